#pragma once

#include "ui/icons/app_icon.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// What one cell of an AppTable shows, painted by the table's delegate (no widget per cell). Every
// text is plain text.
struct TableCell {
    QString text;
    // Default: body text recoloured ink.
    std::optional<TextStyle> style;
    // A smaller muted line under the text.
    QString secondary;
    // An icon before the text.
    std::optional<AppIcon> icon;
    QColor iconColor;
    // A status pill in place of the text.
    std::optional<BadgeTone> badgeTone;
    bool badgeDot = false;
    // An initials avatar of this diameter before the text (the text's initials and tint).
    int avatar = 0;
    // Pass the text through the translations (captions the screen wrote, not names from users).
    bool translate = false;
    // Paints anything else into the cell box; wins over the fields above.
    std::function<void(QPainter&, const QRect&)> paint;

    static TableCell plain(QString text) { return TableCell{std::move(text)}; }
    static TableCell styled(QString text, TextStyle style)
    {
        TableCell c{std::move(text)};
        c.style = style;
        return c;
    }
    static TableCell badge(QString label, BadgeTone tone, bool dot = false)
    {
        TableCell c{std::move(label)};
        c.badgeTone = tone;
        c.badgeDot = dot;
        c.translate = true;
        return c;
    }
};
