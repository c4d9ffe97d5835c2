/*
 * Matches file names against allowed extensions, once as patterns for the dialog and once as a
 * check on a name.
 */
#include "platform/file_picker.h"

namespace platform {

QString fileNameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions) {
        for (const QString& spelled : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + spelled;
            // An extension without letters is spelled the same in both cases and gives one
            // pattern.
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return patterns.join(QLatin1Char(' '));
}

bool hasAllowedExtension(const QString& fileName, const QStringList& extensions)
{
    if (extensions.isEmpty())
        return true;
    for (const QString& extension : extensions) {
        // The dot is part of the match: with "jpg", "a.Jpg" passes and "ajpg" does not.
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace platform
