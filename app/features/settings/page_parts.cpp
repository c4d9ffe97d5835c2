/*
 * Creates the margin-free column and the literal-text label from which the settings screens are
 * put together.
 */
#include "features/settings/page_parts.h"

#include "ui/fields/field_style.h"
#include "ui/tokens/app_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace settings {

QWidget* columnBody(QWidget* parent, QVBoxLayout*& layout, int spacing)
{
    auto* body = new QWidget(parent);
    layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return body;
}

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    applyTextStyle(label, style);
    // QLabel's default format detects markup by itself; with this one, "<b>" in the text appears
    // as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

}  // namespace settings
