/*
 * Waits for a page's first paint, then works through a list of fonts, drawing a sample in each
 * into an off-screen image so that later text finds its faces and glyphs ready. The event filter
 * catches the paint and queues start(), which builds the fonts, samples and canvas and sets a
 * zero-interval timer going; warmNext() handles one font per tick and deletes the object after the
 * last. The object is a child of the page, so the page's destruction ends the work at any stage.
 */
#include "ui/font_warmup.h"

#include "i18n/i18n.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_text.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

// The type scale as it is, then its sizes in every weight the screens give them, then the icons.
QList<QFont> fontsToWarm()
{
    QList<QFont> fonts;
    const auto add = [&fonts](const QFont& font) {
        // The scale and the grid of sizes and weights can yield equal fonts; a repeat would cost a
        // turn for nothing.
        if (!fonts.contains(font))
            fonts.append(font);
    };
    const std::array scale{AppText::body(),      AppText::bodyStrong(), AppText::caption(),   AppText::label(),
                           AppText::overline(),  AppText::panelTitle(), AppText::pageTitle(), AppText::sectionTitle(),
                           AppText::bodyLarge(), AppText::kpi(),        AppText::badge(),     AppText::hint(),
                           AppText::keycap(),    AppText::display(),    AppText::hero()};
    for (const TextStyle& style : scale)
        add(style.font());
    // Buttons and fields take sizes between the steps of the scale.
    constexpr std::array sizes{9.5, 10.5, 11.5, 12.0, 12.5, 13.0, 13.5, 14.0, 15.0, 16.0, 22.0, 24.0};
    constexpr std::array weights{400, 500, 600, 700};
    // At most 12 sizes times 4 weights, 48 fonts, less those the scale already gave.
    for (const qreal size : sizes) {
        for (const int weight : weights)
            add(AppText::body().withSize(size).withWeight(weight).font());
    }
    constexpr std::array iconSizes{14, 16, 18, 20, 21, 24};
    for (const IconStyle style : {IconStyle::regular, IconStyle::outlined}) {
        for (const int size : iconSizes)
            add(icons::font(style, size));
    }
    return fonts;
}

class FontWarmup final : public QObject {
public:
    explicit FontWarmup(QWidget* page) : QObject(page), page_(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == page_ && event->type() == QEvent::Paint) {
            // Only the first paint counts: a second one would queue start() again.
            page_->removeEventFilter(this);
            // After the frame: the page shows first.
            QTimer::singleShot(0, this, [this] { start(); });
        }
        // False lets the page handle the event, this paint included.
        return false;
    }

private:
    void start()
    {
        fonts_ = fontsToWarm();
        const QString latin = QStringLiteral("Mintora 0123456789 \u20b9,.:-/%() ABCDEFGHIJKLMNOPQRSTUVWXYZ "
                                             "abcdefghijklmnopqrstuvwxyz");
        samples_ = {latin};
        // The Devanagari face is shaped for its own script only where the screens show it.
        if (I18n::instance().code() != QLatin1String("en"))
            samples_.append(QStringLiteral("\u0916\u093e\u0924\u093e \u0917\u094d\u0930\u093e\u0939\u0915 "
                                           "\u092d\u0941\u0917\u0924\u093e\u0928 \u0967\u0968\u0969"));
        icons_ = AppIcon("dashboard").text() + AppIcon("arrow_forward").text() + AppIcon("chevron_right").text();
        canvas_ = QImage(1200, 40, QImage::Format_ARGB32_Premultiplied);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { warmNext(); });
        timer_.start();
    }

    void warmNext()
    {
        if (next_ >= fonts_.size()) {
            timer_.stop();
            // Deferred because this runs inside the timeout of timer_, a member that an immediate
            // delete would destroy in mid-signal.
            deleteLater();
            return;
        }
        const QFont& font = fonts_.at(next_++);
        QPainter painter(&canvas_);
        painter.setFont(font);
        // icons::font() sets NoFontMerging, which here selects the icon glyphs over the text
        // samples.
        const bool icon = font.styleStrategy() & QFont::NoFontMerging;
        for (const QString& sample : icon ? QStringList{icons_} : samples_)
            painter.drawText(QPointF(0, 30), sample);
    }

    QPointer<QWidget> page_;
    QList<QFont> fonts_;
    QStringList samples_;
    QString icons_;
    QImage canvas_;
    QTimer timer_;
    qsizetype next_ = 0;
};

}  // namespace

void warmFontsAfterFirstPaint(QWidget* page)
{
    if (page)
        new FontWarmup(page);
}
