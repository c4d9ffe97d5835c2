#pragma once

#include "material_icon_table.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

class QPainter;

// The two styles of the icon font that the application ships.
enum class IconStyle { regular, outlined };

namespace icon_detail {

inline constexpr std::size_t kNoEntry = std::size(kMaterialIconTable);

// An index rather than a pointer: g++ 12 under -fsanitize=null cannot compare a pointer into the
// table with null while compiling, and the literal names are checked while compiling.
constexpr std::size_t indexOf(std::string_view name)
{
    const auto* first = std::begin(kMaterialIconTable);
    const auto* it = std::lower_bound(first, std::end(kMaterialIconTable), name,
                                      [](const MaterialIconEntry& e, std::string_view n) { return e.name < n; });
    const auto index = static_cast<std::size_t>(it - first);
    return index < kNoEntry && kMaterialIconTable[index].name == name ? index : kNoEntry;
}

constexpr const MaterialIconEntry* lookup(std::string_view name)
{
    const std::size_t index = indexOf(name);
    return index < kNoEntry ? &kMaterialIconTable[index] : nullptr;
}

constexpr bool drawable(const MaterialIconEntry& entry, IconStyle style)
{
    return style == IconStyle::outlined ? entry.inOutlined : entry.inRegular;
}

// Not constexpr: reaching them in a constant evaluation is the compile error.
inline void noGlyphWithThisName() {}
inline void fontOfThisStyleLacksTheGlyph() {}

}  // namespace icon_detail

// A glyph of the Material icon font, named by its glyph name. A literal name is checked while
// compiling (`AppIcon("receipt_long")`), also that the style's font draws it; names that arrive as
// text at run time go through `named`, which refuses them the same way.
class AppIcon {
public:
    consteval AppIcon(const char* name, IconStyle style = IconStyle::regular)
        : codepoint_(checked(name, style)), style_(style)
    {}

    static std::optional<AppIcon> named(QStringView name, IconStyle style = IconStyle::regular);

    constexpr char16_t codepoint() const { return codepoint_; }
    constexpr IconStyle style() const { return style_; }
    constexpr bool operator==(const AppIcon&) const = default;

    QString text() const { return QString(QChar(codepoint_)); }

private:
    constexpr AppIcon(char16_t cp, IconStyle style) : codepoint_(cp), style_(style) {}

    static consteval char16_t checked(const char* name, IconStyle style)
    {
        const std::size_t index = icon_detail::indexOf(name);
        if (index == icon_detail::kNoEntry) {
            icon_detail::noGlyphWithThisName();
            return 0;
        }
        if (!icon_detail::drawable(kMaterialIconTable[index], style))
            icon_detail::fontOfThisStyleLacksTheGlyph();
        return kMaterialIconTable[index].codepoint;
    }

    char16_t codepoint_;
    IconStyle style_;
};

namespace icons {

// Registers the two icon fonts with the font database (idempotent); false when one failed to load.
bool ensureLoaded();

// The font of a style at a pixel size: no fallback to other fonts, so a missing glyph never shows
// as some other font's character.
QFont font(IconStyle style, qreal pixelSize);

// Whether the shipped font of the icon's style has its glyph.
bool hasGlyph(const AppIcon& icon);

// Draws the glyph centred in `box` at `pixelSize` in `color`.
void paint(QPainter& painter, const QRectF& box, const AppIcon& icon, qreal pixelSize, const QColor& color);

// A QIcon for stock widgets and actions.
QIcon toQIcon(const AppIcon& icon, const QColor& color);

}  // namespace icons
