#pragma once

#include <QString>

class QWidget;

namespace kit {

// A tooltip that shows `text` exactly as given: Qt would read "<b>" in a plain string as markup,
// and a name such as "<Ravi>" must show as typed.
QString plainToolTip(const QString& text);

// Where a text is cut with an ellipsis, its whole text as the tooltip; where it fits again, the
// tooltip this put there goes (one set by the caller stays).
void tipWhenCut(QWidget* widget, const QString& full, bool cut);

}  // namespace kit
