/*
 * Builds a label that is set to plain text before it gets its text, so markup shows as typed
 * characters.
 */
#include "features/help/plain_label.h"

#include "ui/fields/field_style.h"

#include <QLabel>

namespace help {

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    applyTextStyle(label, style);
    label->setText(text);
    return label;
}

}  // namespace help
