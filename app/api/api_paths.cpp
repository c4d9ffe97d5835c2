#include "api/api_paths.h"

#include "core/state_error.h"

#include <QUrl>

QString encodePathSegment(const QString& segment)
{
    // toPercentEncoding keeps A-Z a-z 0-9 - . _ ~ by itself; the rest of the kept set is named here.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!*'()"));
}

QString recordPath(const QString& collection, const QString& id, const QString& suffix)
{
    if (id.isEmpty())
        throw StateError(QStringLiteral("This record is not saved yet."));
    QString path = collection;
    while (path.endsWith(u'/'))
        path.chop(1);
    path += u'/' + encodePathSegment(id);
    if (!suffix.isEmpty()) {
        if (!suffix.startsWith(u'/'))
            path += u'/';
        path += suffix;
    }
    return path;
}
