/*
 * Works out date ranges for report periods, gathers the ledger entries of a range into totals, and
 * writes the result as CSV. One rule, gotRule, decides whether an entry is money got or given; the
 * store lookup and PartyIndex both go through it, so totals and CSV columns agree when they are
 * given the same parties. buildReport filters the entries, sorts them, adds them up per party and
 * finally orders the parties by name. The overloads taking a DemoStore only fetch its lists and
 * pass them on.
 */
#include "features/reports/report_data.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_facts.h"
#include "state/party_store.h"
#include "ui/tokens/format.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kDeletedParty = QStringLiteral("Deleted party");

QDateTime startOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// The end is the last whole second of the day; the range checks add one second to it, so the
// fraction after 23:59:59 still counts.
QDateTime endOf(const QDate& day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

// A payment is judged by its direction alone, whatever the party's kind, and any direction but
// "Received" counts as given. For other entries the same increase is got from a supplier but given
// to a customer; a null party is treated like a customer.
bool gotRule(const LedgerEntry& entry, const Party* party)
{
    if (entry.raw.value(QLatin1String("source")).toString() == QLatin1String("payment"))
        return entry.raw.value(QLatin1String("direction")).toString() == QLatin1String("Received");
    if (party && party->kind == PartyKind::supplier)
        return entry.increases;
    return !entry.increases;
}

// A text field of the CSV: an apostrophe before text a spreadsheet would run as a formula (blanks
// first count, a no-break space too), quotes doubled, the whole quoted.
QString csvText(const QString& text)
{
    // Compiled once and reused for each field. Without the Unicode option \s would match ASCII
    // blanks only, and a no-break space before the sign would slip past.
    static const QRegularExpression formula(QStringLiteral("^\\s*[=+\\-@\\t\\r]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // The guard goes in before the quoting, so the apostrophe ends up inside the quotes: =A1
    // becomes "'=A1". A harmless note such as -5 paid gets one too.
    QString guarded = formula.match(text).hasMatch() ? QStringLiteral("'") + text : text;
    guarded.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + guarded + QLatin1Char('"');
}

}  // namespace

UiText reportPeriodLabel(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::weekly: return u"Weekly";
    case ReportPeriod::monthly: return u"Monthly";
    case ReportPeriod::yearly: return u"Yearly";
    case ReportPeriod::custom: return u"Custom";
    }
    return {};
}

UiText reportTypeLabel(ReportType type)
{
    switch (type) {
    case ReportType::all: return u"All entries";
    case ReportType::got: return u"You got";
    case ReportType::gave: return u"You gave";
    }
    return {};
}

ReportRange ReportRange::of(ReportPeriod period, const QDateTime& anchor, const std::optional<ReportRange>& custom)
{
    const QDate day = anchor.date();
    switch (period) {
    case ReportPeriod::weekly: {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Thursday goes back 1 - 4 = -3
        // days and a Sunday 6.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {startOf(monday), endOf(monday.addDays(6))};
    }
    case ReportPeriod::yearly: return {startOf(QDate(day.year(), 1, 1)), endOf(QDate(day.year(), 12, 31))};
    case ReportPeriod::custom:
        if (custom)
            return *custom;
        [[fallthrough]];
    case ReportPeriod::monthly: {
        const QDate first(day.year(), day.month(), 1);
        // Going to the next month's first day and back one finds the last day whatever the month's
        // length: February 2024 goes to 1 March and back to 29 February.
        return {startOf(first), endOf(first.addMonths(1).addDays(-1))};
    }
    }
    return {};
}

int ReportRange::days() const
{
    return int(from.date().daysTo(to.date())) + 1;
}

bool ReportRange::contains(const QDateTime& at) const
{
    // Tested as a half-open span: with an end of 23:59:59, anything before the following midnight
    // is inside.
    return at >= from && at < to.addSecs(1);
}

bool entryIsGot(const DemoStore& store, const LedgerEntry& entry)
{
    const PartyPtr party = store.partyFor(entry.partyId);
    return gotRule(entry, party.get());
}

PartyIndex::PartyIndex(const DemoStore& store) : PartyIndex(store.ledgerSource()) {}

PartyIndex::PartyIndex(LedgerSource ledger) : ledger_(std::move(ledger))
{
    // Built here, so that copies handed to other threads share it rather than each building one.
    if (!ledger_.partyIndex)
        ledger_.partyIndex = indexPartyIds(ledger_.parties);
}

QString PartyIndex::nameOf(const QString& id) const
{
    const PartyPtr found = party(id);
    return found ? found->name : kDeletedParty;
}

bool PartyIndex::isGot(const LedgerEntry& entry) const
{
    return gotRule(entry, party(entry.partyId).get());
}

ReportResult buildReport(const DemoStore& store, const std::optional<QString>& partyId, const ReportRange& range,
                         ReportType type)
{
    return buildReport(store.ledgerSource(), partyId, range, type);
}

ReportResult buildReport(const LedgerSource& ledger, const std::optional<QString>& partyId, const ReportRange& range,
                         ReportType type)
{
    const PartyIndex index(ledger);
    // Keeps the got decision with the entry, so the filter and the totals below use the same
    // answer and the party is looked up once.
    struct Kept {
        EntryPtr entry;
        bool got;
    };
    QList<Kept> kept;
    // contains() as instants, its ends read once: local times compared one by one would each ask
    // the zone database.
    const qint64 from = range.from.toMSecsSinceEpoch(), end = range.to.addSecs(1).toMSecsSinceEpoch();
    const auto inRange = [&](const QDateTime& at) {
        const qint64 instant = at.toMSecsSinceEpoch();
        // An invalid date has no defined instant, so it is left out before its number is trusted.
        return at.isValid() && instant >= from && instant < end;
    };
    for (const EntryPtr& entry : PartyStore::ledgerEntries(ledger)) {
        if (partyId && entry->partyId != *partyId)
            continue;
        if (!inRange(entry->date))
            continue;
        const bool got = index.isGot(*entry);
        if ((type == ReportType::got && !got) || (type == ReportType::gave && got))
            continue;
        kept.append({entry, got});
    }
    // The stable sort leaves entries of the same instant in the order the ledger gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return instantOrder(a.entry->date) > instantOrder(b.entry->date);
    });

    ReportResult result;
    // Maps a party's id to its position in result.parties. A position stays right while the list
    // grows, where a pointer could be left behind by an append; the sort at the end makes the
    // positions stale, and they are not used after it.
    QHash<QString, qsizetype> activityOf;
    for (const Kept& k : kept) {
        result.entries.append(k.entry);
        auto slot = activityOf.find(k.entry->partyId);
        if (slot == activityOf.end()) {
            // The size is read before the append, so it is the position the new activity is about
            // to take.
            slot = activityOf.insert(k.entry->partyId, result.parties.size());
            result.parties.append(PartyActivity{k.entry->partyId});
        }
        PartyActivity& activity = result.parties[*slot];
        const Money amount = Money::fromRupees(k.entry->amount);
        ++activity.count;
        if (k.got) {
            activity.got += amount;
            result.gotTotal += amount;
            ++result.gotCount;
        } else {
            activity.gave += amount;
            result.gaveTotal += amount;
            ++result.gaveCount;
        }
    }

    // The lower-cased names are made once per party instead of in each comparison. Deleted parties
    // share one name and, the sort being stable, keep the order in which their entries first
    // appeared.
    QHash<QString, QString> sortName;
    for (const PartyActivity& activity : result.parties)
        sortName.insert(activity.partyId, index.nameOf(activity.partyId).toLower());
    std::stable_sort(result.parties.begin(), result.parties.end(), [&](const PartyActivity& a, const PartyActivity& b) {
        return sortName.value(a.partyId) < sortName.value(b.partyId);
    });
    return result;
}

QString reportCsv(const DemoStore& store, const ReportResult& result)
{
    return reportCsv(PartyIndex(store), result);
}

QString reportCsv(const PartyIndex& index, const ReportResult& result)
{
    QString csv = QStringLiteral("Date,Party,Type,Note,You got,You gave\n");
    for (const EntryPtr& entry : result.entries) {
        // The amount goes into one of the last two columns and the other stays empty, so a got
        // line ends in a comma and a gave line has two commas before its amount.
        const bool got = index.isGot(*entry);
        const QString amount = plainAmount(entry->amount);
        csv += formatIso(entry->date) + QLatin1Char(',') + csvText(index.nameOf(entry->partyId)) + QLatin1Char(',') +
            (got ? QStringLiteral("You got") : QStringLiteral("You gave")) + QLatin1Char(',') + csvText(entry->note) +
            QLatin1Char(',') + (got ? amount : QString()) + QLatin1Char(',') + (got ? QString() : amount) +
            QLatin1Char('\n');
    }
    return csv;
}

QString formatIso(const QDateTime& at)
{
    // The pattern is fixed and does not follow the user's locale; an invalid date gives an empty
    // string.
    return at.date().toString(QStringLiteral("yyyy-MM-dd"));
}
