/*
 * Builds the path of one record: the id is checked and percent-encoded as a single segment, then
 * joined between collection and suffix.
 */
#include "api/api_paths.h"

#include "core/state_error.h"

#include <QUrl>

bool isPathSegment(const QString& segment)
{
    return !segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String("..");
}

QString encodePathSegment(const QString& segment)
{
    if (!isPathSegment(segment))
        throw StateError(QStringLiteral("This record is not saved yet."));
    // toPercentEncoding keeps A-Z a-z 0-9 - . _ ~ by itself; the rest of the kept set is named here.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!*'()"));
}

QString recordPath(const QString& collection, const QString& id, const QString& suffix)
{
    const QString segment = encodePathSegment(id);
    QString path = collection;
    // With "/parties/", "a/b" and "statement" the result is "/parties/a%2Fb/statement".
    while (path.endsWith(u'/'))
        path.chop(1);
    path += u'/' + segment;
    if (!suffix.isEmpty()) {
        if (!suffix.startsWith(u'/'))
            path += u'/';
        // The suffix goes in unencoded, so its own slashes still separate segments.
        path += suffix;
    }
    return path;
}
