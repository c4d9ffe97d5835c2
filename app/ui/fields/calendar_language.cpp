#include "ui/fields/calendar_language.h"

#include "i18n/i18n.h"
#include "ui/calendar_names.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QToolButton>

namespace {

// The weekday headings come from the language's own locale, whose short names are the tables'
// (a test holds them together); English keeps the application's default locale.
QLocale localeFor(const QString& code)
{
    if (code == QLatin1String("hi"))
        return QLocale(QLocale::Hindi, QLocale::India);
    if (code == QLatin1String("mr"))
        return QLocale(QLocale::Marathi, QLocale::India);
    return QLocale();
}

// The calendar writes its month and year from its locale whenever the page changes; these are
// put back from the tables, with the year in Latin digits (Marathi's locale writes Devanagari).
void nameMonthAndYear(QCalendarWidget* calendar)
{
    if (auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))) {
        month->setText(trText(calendar_names::month(calendar->monthShown())));
        if (QMenu* menu = month->menu()) {
            const QList<QAction*> actions = menu->actions();
            for (int i = 0; i < actions.size() && i < 12; ++i)
                actions[i]->setText(trText(calendar_names::month(i + 1)));
        }
    }
    if (auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
        year->setText(QString::number(calendar->yearShown()));
}

}  // namespace

void followLanguage(QCalendarWidget* calendar)
{
    if (!calendar)
        return;
    // The year's edit box keeps Latin digits in every language.
    if (auto* yearEdit = calendar->findChild<QAbstractSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        yearEdit->setLocale(QLocale::c());
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [calendar](int, int) { nameMonthAndYear(calendar); });
    retranslate(calendar, [calendar] {
        calendar->setLocale(localeFor(I18n::instance().code()));
        nameMonthAndYear(calendar);
    });
}
