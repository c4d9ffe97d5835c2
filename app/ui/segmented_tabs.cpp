/*
 * Builds a row of painted segments over a bordered track and keeps one of them, or none, marked as
 * chosen. setSegments() replaces the segment widgets with new ones, while setChosenIndex() only
 * restyles those there are. A tap goes to segmentTapped() with the segment's position and does not
 * move the chosen mark itself: that waits for a new value or new options. widgets_ follows the
 * order of segments_, so an index means the same segment in both.
 */
#include "ui/segmented_tabs.h"

#include "ui/accessibility.h"
#include "ui/animated_color.h"
#include "ui/bordered_box.h"
#include "ui/focus_rule.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <utility>

namespace {

constexpr int kHeight = 28;
constexpr int kInset = 12;
constexpr int kIcon = 14;
constexpr int kGap = 6;

// Holds its own copy of the segment, so a new label, icon or count needs a new widget; the choice
// and the language change in place.
class SegmentWidget final : public Interactive {
public:
    // One of many, as Qt's radio buttons read.
    SegmentWidget(SegmentedTabsBase::Segment segment, QWidget* parent)
        : Interactive(parent, accessibility::Role::radio),
          segment_(std::move(segment)),
          fill_(this, AppDurations::control),
          border_(this, AppDurations::control)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        kit::onLanguageChanged(this, [this] { refresh(); });
        refresh();
    }

    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        accessibility::setChecked(this, chosen);
        onStateChanged();
    }

    QString countText() const { return segment_.count ? QString::number(*segment_.count) : QString(); }

    // With an icon, a label 50.4 wide and a count 8 wide: 24 + 50.4 + 20 + 14 = 108.4, rounded up
    // to 109. paintEvent() steps through the same widths from the left, so the two must change
    // together.
    QSize sizeHint() const override
    {
        qreal w = 2 * kInset + QFontMetricsF(labelFont()).horizontalAdvance(shown_);
        if (segment_.icon)
            w += kIcon + kGap;
        if (segment_.count)
            w += kGap + QFontMetricsF(countFont()).horizontalAdvance(countText());
        return QSize(int(std::ceil(w)), kHeight);
    }

protected:
    void onStateChanged() override
    {
        QColor fill = Qt::transparent;
        if (chosen_)
            fill = AppColors::surface;
        else if (hovered())
            fill = QColor(255, 255, 255, int(0.6 * 255));
        // The focus takes the border before the choice does; the fill goes on showing whether a
        // focused segment is chosen.
        QColor border = Qt::transparent;
        if (focused())
            border = AppColors::brand;
        else if (chosen_)
            border = AppColors::border;
        fill_.setTarget(fill);
        border_.setTarget(border);
        // A chosen label is set in weight 600 instead of 500, so the size hint changes with the
        // choice.
        updateGeometry();
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(border_.current().alpha() ? QPen(border_.current(), 1) : Qt::NoPen);
        p.setBrush(fill_.current());
        // Half a pixel inwards, so the 1 px border runs through pixel centres and stays inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::brSm, AppRadius::brSm);
        qreal x = kInset;
        if (segment_.icon) {
            icons::paint(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), *segment_.icon, kIcon,
                         chosen_ ? AppColors::brand : AppColors::muted);
            x += kIcon + kGap;
        }
        const QFont font = labelFont();
        p.setFont(font);
        p.setPen(chosen_ ? AppColors::ink : AppColors::muted);
        const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(shown_);
        // The extra pixel keeps rounding from clipping the last letter.
        p.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   shown_);
        x += labelWidth;
        if (segment_.count) {
            x += kGap;
            p.setFont(countFont());
            p.setPen(chosen_ ? AppColors::brand : AppColors::faint);
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       countText());
        }
    }

private:
    // The translated label is kept in shown_, so that measuring, painting and the accessible name
    // use the same text.
    void refresh()
    {
        shown_ = segment_.label.shown();
        setSemanticLabel(shown_);
        updateGeometry();
        update();
    }
    QFont labelFont() const { return AppText::label().withWeight(chosen_ ? 600 : 500).font(); }
    static QFont countFont() { return AppText::caption().withWeight(600).font(); }

    SegmentedTabsBase::Segment segment_;
    QString shown_;
    bool chosen_ = false;
    AnimatedColor fill_;
    AnimatedColor border_;
};

}  // namespace

SegmentedTabsBase::SegmentedTabsBase(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(3, 3, 3, 3);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Interactive* SegmentedTabsBase::segmentWidget(int index) const
{
    return index >= 0 && index < widgets_.size() ? widgets_[index] : nullptr;
}

QString SegmentedTabsBase::countText(int index) const
{
    // The cast holds because setSegments() puts nothing but SegmentWidgets in widgets_; an index
    // out of range gives null and so an empty text.
    auto* w = static_cast<SegmentWidget*>(segmentWidget(index));
    return w ? w->countText() : QString();
}

void SegmentedTabsBase::setSegments(const QList<Segment>& segments, int chosen)
{
    // The old widgets stay alive until the end of this method, so the focus can be read from them
    // and moved before they are hidden.
    const QList<Interactive*> old = std::exchange(widgets_, {});
    qsizetype focusAt = -1;
    bool focusLook = false;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (old[i]->hasFocus()) {
            focusAt = i;
            focusLook = old[i]->focused();
        }
    }
    segments_ = segments;
    for (int i = 0; i < segments_.size(); ++i) {
        auto* w = new SegmentWidget(segments_[i], this);
        w->setOnTap([this, i] { segmentTapped(i); });
        row_->addWidget(w);
        widgets_.append(w);
    }
    focus_rule::keepInPlace(this);
    setChosenIndex(chosen);
    // A rebuild (new counts after a choice) keeps the keyboard on the segment it was on, with its
    // look, rather than letting the going one hand it to whatever comes next.
    if (focusAt >= 0 && focusAt < widgets_.size() && isVisible()) {
        // A child added to a visible parent starts hidden, and a hidden widget cannot take the
        // focus at once.
        widgets_[focusAt]->show();
        widgets_[focusAt]->setFocus(focusLook ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    }
    // Later: the owner may rebuild the options from inside a segment's own tap.
    for (Interactive* w : old) {
        row_->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
}

// Goes through the whole row, so the former choice is cleared in the same pass; -1 matches no
// segment and clears them all.
void SegmentedTabsBase::setChosenIndex(int chosen)
{
    chosen_ = chosen;
    for (int i = 0; i < widgets_.size(); ++i)
        static_cast<SegmentWidget*>(widgets_[i])->setChosen(i == chosen_);
}

void SegmentedTabsBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBorderedBox(p, rect(), AppColors::surfaceMuted, AppColors::border, AppRadius::br);
}
