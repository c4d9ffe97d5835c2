/*
 * Chooses singular or plural by language; unlisted codes follow English.
 */
#include "i18n/plural.h"

bool isSingularCount(const QString& languageCode, qint64 n)
{
    if (languageCode == QLatin1String("hi"))
        return n == 0 || n == 1;
    return n == 1;
}
