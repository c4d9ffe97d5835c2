/*
 * Puts a text style's font and colour on stock widgets and builds labels that show their text
 * literally.
 */
#include "ui/fields/field_style.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

void applyTextStyle(QWidget* widget, const TextStyle& style)
{
    widget->setFont(style.font());
    applyTextColor(widget, style.color);
}

void applyTextColor(QWidget* widget, const QColor& color)
{
    // Labels draw with WindowText and line edits with Text, so both are set; covering the three
    // groups keeps the colour when the window is inactive or the widget disabled.
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

QLabel* plainTextLabel(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

QLabel* wrappedTextLabel(const QString& text, const TextStyle& style)
{
    QLabel* label = plainTextLabel(text, style);
    label->setWordWrap(true);
    return label;
}
