#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// A line of a cell: data shown as it is when given a QString (a name, a figure, a note), one of
// the program's texts when given a UiText (u"Estimate", UiText(label)).
class CellText : public UiText {
public:
    CellText() = default;
    CellText(QString data) : UiText(asIs(std::move(data))) {}
    CellText(UiText text) : UiText(std::move(text)) {}
    template <qsizetype N>
    CellText(const char16_t (&english)[N]) : UiText(english)
    {}

    // What the line shows in the current language.
    operator QString() const { return shown(); }
    friend bool operator==(const CellText& cell, const QString& shown) { return cell.shown() == shown; }
};

// A status pill: a label in the colours of its tone, with an optional dot before it.
struct TableBadge {
    UiText label;
    BadgeTone tone = BadgeTone::neutral;
    bool dot = false;
};

// A picture before a cell's text: the image at `url`, loaded through the platform's image loader
// and clipped to a circle (or to a rounded square of `radius`). While it loads, when it fails and
// when there is no URL, the fallback takes its place: the initials of `initialsOf` on their tint
// (as AvatarInitials draws them), or `fallbackIcon` centred on the brand tint.
struct TablePicture {
    int size = 32;
    QString url;
    std::optional<qreal> radius;
    QString initialsOf;
    std::optional<AppIcon> fallbackIcon;

    // A round avatar of a name: its picture when `url` loads, else its initials.
    static TablePicture avatar(QString name, int size, QString url = {})
    {
        TablePicture p;
        p.size = size;
        p.url = std::move(url);
        p.initialsOf = std::move(name);
        return p;
    }
};

// A tickable box at the start of a cell. A click on it (or Space on the focused row) calls
// `onToggle` with the new state, and never the row's own action; a disabled box ignores both.
struct TableCheck {
    bool ticked = false;
    bool enabled = true;
    std::function<void(bool ticked)> onToggle;
};

// What one cell of an AppTable shows, painted by the table's delegate (no widget per cell). Every
// text is plain text; each line is data or a text to translate by its type (CellText). From left to right: the
// checkbox, the picture, the icon, then a column of up to three lines (the text, `secondary`, `tertiary`) with the
// trailing icon after the text and the badge under the lines; or, with `badgeTone`, a pill in place of the text.
struct TableCell {
    CellText text;
    // Default: body text recoloured ink.
    std::optional<TextStyle> style;
    // A second and third line under the text; default: the small muted caption style.
    CellText secondary;
    std::optional<TextStyle> secondaryStyle;
    CellText tertiary;
    std::optional<TextStyle> tertiaryStyle;
    // An icon before the text.
    std::optional<AppIcon> icon;
    QColor iconColor;
    // A small icon right after the text on its line (a mark such as a warning shield).
    std::optional<AppIcon> trailingIcon;
    QColor trailingIconColor;
    // A status pill in place of the text.
    std::optional<BadgeTone> badgeTone;
    bool badgeDot = false;
    // A status pill under the text's lines, 2 below them.
    std::optional<TableBadge> badgeBelow;
    std::optional<TablePicture> picture;
    std::optional<TableCheck> check;
    // Paints anything else into the cell box; wins over the fields above.
    std::function<void(QPainter&, const QRect&)> paint;
    // What assistive technology reads of a cell that `paint` draws.
    CellText spoken;

    static TableCell plain(CellText text) { return TableCell{std::move(text)}; }
    static TableCell styled(CellText text, TextStyle style)
    {
        TableCell c{std::move(text)};
        c.style = style;
        return c;
    }
    static TableCell badge(UiText label, BadgeTone tone, bool dot = false)
    {
        TableCell c{CellText(std::move(label))};
        c.badgeTone = tone;
        c.badgeDot = dot;
        return c;
    }
    static TableCell checkbox(bool ticked, bool enabled, std::function<void(bool)> onToggle)
    {
        TableCell c;
        c.check = TableCheck{ticked, enabled, std::move(onToggle)};
        return c;
    }
};

// The most the cells of one column hold. A column that gives it promises that none of its cells
// is taller; when every column gives one, all rows are equally high, as the tallest shape needs,
// and the table builds no cell to measure it (a long list's first paint stays cheap).
struct TableCellShape {
    // Lines of text: the first in `style` (body when none), the others in the caption style.
    int lines = 1;
    std::optional<TextStyle> style;
    // The side of a picture or the presence of a checkbox before the text.
    int picture = 0;
    bool check = false;
    // A pill in place of the text, or under the lines.
    bool badge = false;
    bool badgeBelow = false;
};
