#pragma once

#include <QString>

namespace kit {

// A tooltip that shows `text` exactly as given: Qt would read "<b>" in a plain string as markup,
// and a name such as "<Ravi>" must show as typed.
QString plainToolTip(const QString& text);

}  // namespace kit
