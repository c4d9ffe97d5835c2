/*
 * Builds tooltips by escaping the text inside a rich text paragraph, and puts them on widgets
 * whose text is cut.
 */
#include "ui/plain_text.h"

#include <QWidget>

namespace kit {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void tipWhenCut(QWidget* widget, const QString& full, bool cut)
{
    const QString tip = plainToolTip(full);
    // Skips an unchanged tip, since a caller may run this on every paint.
    if (cut && widget->toolTip() != tip)
        widget->setToolTip(tip);
    else if (!cut && !widget->toolTip().isEmpty() && widget->toolTip() == tip)
        widget->setToolTip(QString());
}

}  // namespace kit
