#pragma once

class QLabel;
class QString;
class QVBoxLayout;
class QWidget;
struct TextStyle;

// Small building blocks the settings screens share.
namespace settings {

// A widget with a vertical layout without margins, handed back through `layout`.
QWidget* columnBody(QWidget* parent, QVBoxLayout*& layout, int spacing = 0);
// A wrapping label for text from the account or the service: plain text, shown as given.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent);

}  // namespace settings
