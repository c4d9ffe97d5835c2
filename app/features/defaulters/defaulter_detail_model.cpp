/*
 * Pure functions that turn a report's status, severity and extras into what its detail view shows:
 * tones, labels, dot counts, summary rows and permitted actions. They keep no state, so each
 * result depends on the arguments alone, with the store read for the party and its balance. Status
 * and severity are matched as exact, case-sensitive words, and an unknown word falls through to a
 * default and raises no error.
 */
#include "features/defaulters/defaulter_detail_model.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/tokens/format.h"

namespace defaulters {

BadgeTone detailStatusTone(const QString& status)
{
    if (status == QLatin1String("Legal"))
        return BadgeTone::warning;
    return status == QLatin1String("Settled") ? BadgeTone::success : BadgeTone::danger;
}

UiText detailHeaderLabel(const QString& status)
{
    if (status == QLatin1String("Active"))
        return u"Active defaulter";
    if (status == QLatin1String("Legal"))
        return u"Legal action";
    if (status == QLatin1String("Settled"))
        return u"Resolved";
    return u"Active";
}

BadgeTone detailSeverityTone(const QString& severity)
{
    if (severity == QLatin1String("Critical") || severity == QLatin1String("High"))
        return BadgeTone::danger;
    return severity == QLatin1String("Medium") ? BadgeTone::warning : BadgeTone::success;
}

int filledRiskDots(const QString& severity)
{
    if (severity == QLatin1String("Critical") || severity == QLatin1String("High"))
        return 3;
    return severity == QLatin1String("Medium") ? 2 : 1;
}

QList<ReportFact> reportFacts(const DemoStore& store, const DemoDefaulter& report, const DefaulterExtras& extras)
{
    // The lookup may give null, so the phone row tests the pointer before reading it and still
    // appears, with a fallback text.
    const PartyPtr party = store.partyFor(report.partyId);
    QList<ReportFact> facts;
    facts.append({AppIcon("phone"), trKey(QStringLiteral("Phone")),
                  party && !party->phone.isEmpty() ? party->phone : trText(QStringLiteral("Not available"))});
    facts.append({AppIcon("calendar_today"), trKey(QStringLiteral("Declared on")), formatDate(report.declaredAt)});
    if (extras.settledAt)
        facts.append({AppIcon("check_circle"), trKey(QStringLiteral("Settled on")), formatDate(*extras.settledAt)});
    facts.append({AppIcon("notifications"), trKey(QStringLiteral("Reminders sent")),
                  QString::number(extras.reminderTimes.size())});
    facts.append({AppIcon("account_balance_wallet"), trKey(QStringLiteral("Current ledger balance")),
                  formatMoney(store.balanceFor(report.partyId))});
    if (!report.notes.isEmpty())
        facts.append({AppIcon("notes"), trKey(QStringLiteral("Notes")), report.notes});
    return facts;
}

PrimaryActionSet primaryActions(const QString& status)
{
    PrimaryActionSet set;
    // Settled gives reopen alone, Active gives resolve and legal, and Legal or an unknown word
    // gives resolve alone; remove keeps its default.
    set.reopen = status == QLatin1String("Settled");
    set.resolve = !set.reopen;
    set.legal = status == QLatin1String("Active");
    return set;
}

std::optional<int> evidencePositionNow(const QStringList& fresh, int clicked, const QString& file)
{
    // The clicked position is tried first because a name can occur twice: for [a, b, a] and a
    // click at 2, searching alone would give 0. The bounds test guards against a list that has
    // become shorter.
    if (clicked >= 0 && clicked < fresh.size() && fresh[clicked] == file)
        return clicked;
    const qsizetype at = fresh.indexOf(file);
    return at >= 0 ? std::optional<int>(int(at)) : std::nullopt;
}

}  // namespace defaulters
