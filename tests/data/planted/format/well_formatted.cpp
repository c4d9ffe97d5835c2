// Written in the code's style: tools/check-format passes it.
#include <QString>

namespace planted {

struct Row {
    int id = 0;
    QString name;
};

QString describe(const Row& row)
{
    if (row.id <= 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2").arg(row.id).arg(row.name);
}

}  // namespace planted
