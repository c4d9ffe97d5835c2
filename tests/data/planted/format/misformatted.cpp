// Not in the code's style (an opening brace on the function's line, a pointer bound to the name,
// a missing space): tools/check-format finds all three.
#include <QString>

namespace planted {

QString describe(int id) {
    return QString::number(id);
}

QString first(const QString *names)
{
    return names[0]+QString();
}

}  // namespace planted
