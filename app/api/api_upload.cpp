#include "api/api_upload.h"

QString ApiUpload::contentType() const
{
    // A name without "." is its own "extension", which matches nothing below.
    const QString extension = fileName.mid(fileName.lastIndexOf(u'.') + 1).toLower();
    if (extension == u"jpg" || extension == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    if (extension == u"pdf")
        return QStringLiteral("application/pdf");
    return QStringLiteral("application/octet-stream");
}
