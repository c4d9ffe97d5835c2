#pragma once

#include "ui/tokens/app_text.h"

#include <QColor>

class QLabel;
class QString;
class QWidget;

// Font and text colour of a style of the type scale on a stock widget (labels, line edits).
void applyTextStyle(QWidget* widget, const TextStyle& style);
void applyTextColor(QWidget* widget, const QColor& color);
// A label for text from the service or the user in `style`: plain text, never markup, never
// translated.
QLabel* plainTextLabel(const QString& text, const TextStyle& style);
// The same, wrapping at word boundaries.
QLabel* wrappedTextLabel(const QString& text, const TextStyle& style);

// Sizes of the kit's fields in logical pixels.
namespace FieldMetrics {
inline constexpr int boxHeight = 38;  // FieldBox
inline constexpr int searchHeight = 36;  // AppSearchField
inline constexpr int paddingX = 12;  // content padding, both sides
inline constexpr int paddingY = 11;  // content padding, top and bottom
inline constexpr int slot = 36;  // prefix and suffix slots, at least
inline constexpr int labelGap = 6;  // label to field
inline constexpr int helperGap = 5;  // field to help or error line
inline constexpr qreal entryTextSize = 13.5;  // text inside an entry
}  // namespace FieldMetrics
