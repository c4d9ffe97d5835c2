#include "ui/logo_mark.h"

#include <QImageReader>
#include <QPixmapCache>

QPixmap logoMarkPixmap()
{
    const QString key = QStringLiteral("mintora.logoMark");
    QPixmap mark;
    if (QPixmapCache::find(key, &mark))
        return mark;
    // The format is named, not guessed: guessing first loads every image format plug-in to ask
    // whether it reads PNG, which cost milliseconds before the first frame.
    QImageReader reader(QStringLiteral(":/assets/img/logo_mark.png"), "png");
    reader.setAutoDetectImageFormat(false);
    mark = QPixmap::fromImage(reader.read());
    if (!mark.isNull())
        QPixmapCache::insert(key, mark);
    return mark;
}
