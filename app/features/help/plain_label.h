#pragma once

#include <QString>

class QLabel;
class QWidget;
struct TextStyle;

namespace help {

// A label for text from the service or the user: plain text, never markup, never translated.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent, bool wrap = true);

}  // namespace help
