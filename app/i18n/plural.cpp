#include "i18n/plural.h"

#include "i18n/i18n.h"

bool isSingularCount(const QString& languageCode, qint64 n)
{
    if (languageCode == QLatin1String("hi"))
        return n == 0 || n == 1;
    return n == 1;
}

QString trCount(qint64 n, const QString& one, const QString& other)
{
    const I18n& i18n = I18n::instance();
    const QString& form = isSingularCount(i18n.code(), n) ? one : other;
    QString shown = i18n.tr(form);
    const QLatin1String note(" [many]");
    if (shown == form && shown.endsWith(note))  // no row: the English, which has one form
        shown.chop(note.size());
    return shown.arg(n);
}
