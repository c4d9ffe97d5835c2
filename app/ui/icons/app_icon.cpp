/*
 * Loads the two icon fonts, resolves icon names that arrive at run time, and draws glyphs as text.
 * Everything that needs a family goes through fonts(), which loads both files on first use, so a
 * QGuiApplication must exist by then. icons::paint() is the one place that draws: widgets call it
 * directly, and a QIcon reaches it through GlyphIconEngine.
 */
#include "ui/icons/app_icon.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

Q_LOGGING_CATEGORY(lcIcons, "mintora.ui.icons")

namespace {

struct LoadedFonts {
    QString regular;
    QString outlined;
};

// Returns an empty family on failure, which ensureLoaded() tests for.
QString loadFamily(const QString& resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcIcons) << "icon font failed to load:" << resource;
        return {};
    }
    return families.first();
}

const LoadedFonts& fonts()
{
    // A function-local static is set up once, so a failed load is logged but not tried again.
    static const LoadedFonts loaded{loadFamily(QStringLiteral(":/fonts/material-icons.ttf")),
                                    loadFamily(QStringLiteral(":/fonts/material-icons-outlined.ttf"))};
    return loaded;
}

// Paints the glyph at every size the icon is asked for, so it stays sharp on any scale.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(AppIcon icon, QColor color) : icon_(icon), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = color_;
        // Only the disabled mode differs: it scales the colour's own alpha, so an opaque icon
        // drops to 45 %.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.45);
        icons::paint(*painter, rect, icon_, qMin(rect.width(), rect.height()), c);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's content is undefined until filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(icon_, color_); }

private:
    AppIcon icon_;
    QColor color_;
};

}  // namespace

std::optional<AppIcon> AppIcon::named(QStringView name, IconStyle style)
{
    // Kept in a local because the string view passed to lookup() points into it.
    const QByteArray latin = name.toLatin1();
    const MaterialIconEntry* entry = icon_detail::lookup(std::string_view(latin.constData(), size_t(latin.size())));
    // An unknown name and a glyph missing from this style end alike, in a warning and nullopt.
    if (!entry || !icon_detail::drawable(*entry, style)) {
        qCWarning(lcIcons) << "no icon glyph named" << name << "in this style";
        return std::nullopt;
    }
    return AppIcon(entry->codepoint, style);
}

namespace icons {

bool ensureLoaded()
{
    return !fonts().regular.isEmpty() && !fonts().outlined.isEmpty();
}

QFont font(IconStyle style, qreal pixelSize)
{
    const LoadedFonts& f = fonts();
    QFont font(style == IconStyle::outlined ? f.outlined : f.regular);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    // QFont takes whole pixel sizes above zero, so 13.5 becomes 14 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

bool hasGlyph(const AppIcon& icon)
{
    // Without the family, Qt could match another font and answer for that one.
    if (!ensureLoaded())
        return false;
    const QRawFont raw = QRawFont::fromFont(font(icon.style(), 24));
    return raw.isValid() && raw.supportsCharacter(uint(icon.codepoint()));
}

void paint(QPainter& painter, const QRectF& box, const AppIcon& icon, qreal pixelSize, const QColor& color)
{
    // Font and pen are put back, so a caller can go on painting with its own.
    painter.save();
    painter.setFont(font(icon.style(), pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, icon.text());
    painter.restore();
}

QIcon toQIcon(const AppIcon& icon, const QColor& color)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(icon, color));
}

}  // namespace icons
