#include "features/transactions/transactions_model.h"

#include "core/worker_pool.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/demo_store.h"
#include "state/tx_meta_store.h"

#include <QStringMatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>

namespace transactions {

const QList<DatePreset>& datePresets()
{
    static const QList<DatePreset> presets{DatePreset::allTime,    DatePreset::today,     DatePreset::last7Days,
                                           DatePreset::last30Days, DatePreset::thisMonth, DatePreset::customRange};
    return presets;
}

UiText datePresetLabel(DatePreset preset)
{
    switch (preset) {
    case DatePreset::allTime: return u"All time";
    case DatePreset::today: return u"Today";
    case DatePreset::last7Days: return u"Last 7 days";
    case DatePreset::last30Days: return u"Last 30 days";
    case DatePreset::thisMonth: return u"This month";
    case DatePreset::customRange: return u"Custom range";
    }
    return u"All time";
}

bool HubFilters::hasFilters() const
{
    return !query.isEmpty() || direction != DirFilter::all || type || method || preset != DatePreset::allTime;
}

std::optional<DateRange> presetRange(const HubFilters& filters, QDate today)
{
    switch (filters.preset) {
    case DatePreset::allTime: return std::nullopt;
    case DatePreset::today: return DateRange{today, today};
    case DatePreset::last7Days: return DateRange{today.addDays(-6), today};
    case DatePreset::last30Days: return DateRange{today.addDays(-29), today};
    case DatePreset::thisMonth: return DateRange{QDate(today.year(), today.month(), 1), today};
    case DatePreset::customRange: return filters.customRange;
    }
    return std::nullopt;
}

void applyPickedRange(HubFilters& filters, const std::optional<DateRange>& picked)
{
    if (picked) {
        filters.customRange = picked;
        filters.preset = DatePreset::customRange;
    } else if (!filters.customRange) {
        filters.preset = DatePreset::allTime;
    }
}

namespace {

// Appends `text` lower-cased, as QString::toLower would write it; plain ASCII without a copy.
void appendLower(std::u16string& out, QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QString lower = text.toString().toLower();
            out.append(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
            return;
        }
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
}

}  // namespace

HubSource::Parties::Parties(QList<PartyPtr> parties) : list(std::move(parties)), at(list.size())
{
    facts.reserve(size_t(list.size()));
    texts.reserve(size_t(list.size()) * 24);
    for (const PartyPtr& party : std::as_const(list)) {
        if (at.insert(party->id, qsizetype(facts.size())) != qsizetype(facts.size()))
            continue;
        PartyFacts read{party.get(), texts.size(), 0};
        appendLower(texts, party->name);
        texts.push_back(u' ');
        appendLower(texts, party->phone);
        read.textSize = texts.size() - read.textAt;
        facts.push_back(read);
    }
}

bool HubSource::Parties::sameRecords(const QList<PartyPtr>& parties) const
{
    // A reload keeps the parties the service sent unchanged: the same records in a list of its own.
    return parties.size() == list.size() &&
        (parties.constData() == list.constData() || std::equal(parties.cbegin(), parties.cend(), list.cbegin()));
}

HubSource::HubSource(std::shared_ptr<const EntryOrder> order, const QList<PartyPtr>& parties,
                     QList<PaymentPtr> payments, const HubSource* earlier)
    : order_(std::move(order)), payments_(std::move(payments))
{
    if (earlier && earlier->parties_->sameRecords(parties))
        parties_ = earlier->parties_;
    else
        parties_ = std::make_shared<const Parties>(parties);
    // Entries not yet saved take their mode from a linked payment: the store's first for each.
    for (const PaymentPtr& payment : std::as_const(payments_)) {
        if (payment->ledgerEntryId && !paymentOfEntry_.contains(*payment->ledgerEntryId))
            paymentOfEntry_.insert(*payment->ledgerEntryId, payment.get());
    }
}

std::shared_ptr<const HubSource> HubSource::of(const DemoStore& store)
{
    return std::make_shared<const HubSource>(store.entryOrder(), store.parties(), store.payments());
}

const QList<HubRow>& HubSource::rows() const
{
    return order_->newestFirst();
}

const HubSource::PartyFacts* HubSource::partyOf(const LedgerEntry& entry) const
{
    const qsizetype at = parties_->at.find(entry.partyId);
    return at < 0 ? nullptr : &parties_->facts[size_t(at)];
}

const DemoPayment* HubSource::paymentOf(const LedgerEntry& entry) const
{
    return paymentOfEntry_.value(entry.id);
}

HubSource::Details HubSource::detailsOf(const LedgerEntry& entry) const
{
    Details details;
    if (entry.raw.isEmpty()) {
        details.unsaved = TxMetaStore::ofUnsaved(entry, paymentOf(entry));
        details.category = details.unsaved->category;
    } else {
        details.fields = &entry.raw.fields();
        details.category = details.fields->category;
    }
    return details;
}

HubEntry HubSource::entryOf(HubRow row) const
{
    const LedgerEntry& entry = *row;
    HubEntry read;
    read.entry = row;
    const PartyFacts* facts = partyOf(entry);
    const Party* party = facts ? facts->party : nullptr;
    const Details details = detailsOf(entry);
    read.category = details.category;
    read.mode = details.mode();
    read.itemCount = read.category == TxCategory::itemized ? int(details.lines().size()) : 0;
    read.note = noteOf(entry);
    if (party)
        read.partyName = party->name;
    read.supplier = party && party->kind == PartyKind::supplier;
    // directionLabel's rule on the party found above: its own lookup scans every party.
    if (read.supplier)
        read.directionLabel = entry.increases ? QStringLiteral("Purchase") : QStringLiteral("Payment");
    else
        read.directionLabel = entry.increases ? QStringLiteral("You Gave") : QStringLiteral("You Got");
    read.day = entry.date.date();
    read.got = isGotEntry(entry);
    return read;
}

QStringView HubSource::partyText(const PartyFacts* facts) const
{
    static const char16_t none = u' ';
    return facts ? QStringView(parties_->texts.data() + facts->textAt, qsizetype(facts->textSize))
                 : QStringView(&none, 1);
}

void HubSource::appendSearchText(const LedgerEntry& entry, const Details& details, std::u16string& into) const
{
    const QStringView party = partyText(partyOf(entry));
    into.append(reinterpret_cast<const char16_t*>(party.utf16()), size_t(party.size()));
    appendEntryText(entry, details, into);
}

void HubSource::appendEntryText(const LedgerEntry& entry, const Details& details, std::u16string& into) const
{
    const char16_t blank = u' ';
    into.push_back(blank);
    // noteOf, without a copy of the usual note.
    if (isItemizedTransaction(entry))
        appendLower(into, savedExtraNote(entry));
    else
        appendLower(into, entry.note);
    into.push_back(blank);
    appendLower(into, details.reference());
    into.push_back(blank);
    appendLower(into, details.mode());
    for (const TxLine& line : details.lines()) {
        into.push_back(blank);
        appendLower(into, line.name);
    }
}

void HubSource::appendSearchText(const HubEntry& row, QString& into) const
{
    std::u16string text;
    appendSearchText(*row.entry, detailsOf(*row.entry), text);
    into.append(QStringView(text));
}

namespace {

// Where a query meets rows' search texts, each the party's part (its lower-cased name and phone,
// or a blank without a party) and then the entry's part, which starts with a blank. A party's part
// is read once a pass: whether the query lies within it, and at which of the query's blanks the
// query may run on from the part's end into the entry's part. A party's entries then read only
// their own part.
class QueryByParty {
public:
    // A query past this length is looked for in the whole text of each row.
    static constexpr qsizetype kLongest = 63;

    QueryByParty(QStringView needle, qsizetype parties) : needle_(needle), known_(size_t(parties) + 1) {}

    // `party` is the party's place, or -1 without one; `partyText` gives its part.
    template <typename PartyText>
    bool matches(qsizetype party, PartyText partyTextOf, QStringView entryText, const QStringMatcher& matcher)
    {
        Known& known = known_[party < 0 ? known_.size() - 1 : size_t(party)];
        if (!known.read) {
            const QStringView partyText = partyTextOf();
            known.read = true;
            known.inside = matcher.indexIn(partyText) >= 0;
            for (qsizetype k = 1; k < needle_.size() && k <= partyText.size(); ++k) {
                if (needle_[k] == QLatin1Char(' ') && partyText.endsWith(needle_.first(k)))
                    known.runsOn |= quint64(1) << k;
            }
        }
        if (known.inside || matcher.indexIn(entryText) >= 0)
            return true;
        for (quint64 ends = known.runsOn; ends; ends &= ends - 1) {
            if (entryText.startsWith(needle_.sliced(std::countr_zero(ends))))
                return true;
        }
        return false;
    }

private:
    struct Known {
        bool read = false;
        bool inside = false;
        quint64 runsOn = 0;  // bit k: the part ends with the query's first k characters, a blank next
    };
    QStringView needle_;
    std::vector<Known> known_;  // by party, then one for no party
};

}  // namespace

HubView HubSource::passOver(qsizetype from, qsizetype to, const HubFilters& filters,
                            const std::optional<DateRange>& range, const QString& needle) const
{
    HubView view;
    // One skip table for the rows, not one search set up per row; one text for every row's.
    const QStringMatcher matcher(needle);
    std::u16string searched;
    searched.reserve(256);
    std::optional<QueryByParty> byParty;
    if (needle.size() <= QueryByParty::kLongest)
        byParty.emplace(needle, qsizetype(parties_->facts.size()));
    const QList<HubRow>& rows = this->rows();
    // The entries lie apart in memory: those a few rows ahead are asked for meanwhile, so that
    // their reads overlap instead of following one another.
    constexpr qsizetype kAhead = 8;
    for (qsizetype at = from; at < to; ++at) {
        if (at + kAhead < to)
            __builtin_prefetch(rows[at + kAhead]);
        const LedgerEntry& entry = *rows[at];
        const Details details = detailsOf(entry);
        if (filters.type && details.category != *filters.type)
            continue;
        if (filters.method && details.mode() != *filters.method)
            continue;
        if (range) {
            const QDate day = entry.date.date();
            if (day < range->start || day > range->end)
                continue;
        }
        if (!needle.isEmpty()) {
            searched.clear();
            const PartyFacts* party = partyOf(entry);
            bool found = false;
            if (byParty) {
                appendEntryText(entry, details, searched);
                found = byParty->matches(
                    party ? party - parties_->facts.data() : -1, [this, party] { return partyText(party); },
                    QStringView(searched), matcher);
            } else {
                appendSearchText(entry, details, searched);
                found = matcher.indexIn(QStringView(searched)) >= 0;
            }
            if (!found)
                continue;
        }
        const Money amount = Money::fromRupees(entry.amount);
        const bool got = isGotEntry(entry);
        if (got) {
            ++view.gotCount;
            view.gotSum += amount;
        } else {
            ++view.gaveCount;
            view.gaveSum += amount;
        }
        if (filters.direction == DirFilter::all || got == (filters.direction == DirFilter::got))
            view.rows.append(rows[at]);
    }
    return view;
}

namespace {

// A large shop's filter passes over this many rows in each part.
constexpr qsizetype kRowsPerPart = 20000;

}  // namespace

HubView hubView(const HubSource& source, const HubFilters& filters, QDate today)
{
    const std::optional<DateRange> range = presetRange(filters, today);
    const QString needle = filters.query.trimmed().toLower();
    const QList<HubRow>& rows = source.rows();
    if (needle.isEmpty() && !filters.type && !filters.method && !range) {
        // No filter but perhaps the direction: the order's totals, and without a direction its rows.
        HubView view;
        const EntryTotals& totals = source.order().totals();
        view.gotCount = totals.gotCount;
        view.gaveCount = totals.gaveCount;
        view.gotSum = totals.gotSum;
        view.gaveSum = totals.gaveSum;
        if (filters.direction == DirFilter::all) {
            view.rows = rows;
            return view;
        }
        for (HubRow row : rows) {
            if (isGotEntry(*row) == (filters.direction == DirFilter::got))
                view.rows.append(row);
        }
        return view;
    }
    // A large shop's rows are passed over in parts side by side: every row reads its record, far
    // apart from the next in memory. The parts join in order.
    const qsizetype parts = std::clamp<qsizetype>(rows.size() / kRowsPerPart, 1, QThread::idealThreadCount());
    std::vector<QFuture<HubView>> aside;
    for (qsizetype part = 1; part < parts; ++part) {
        aside.push_back(QtConcurrent::run(
            workerPool(),
            [&source, &filters, &range, &needle, from = rows.size() * part / parts,
             to = rows.size() * (part + 1) / parts] { return source.passOver(from, to, filters, range, needle); }));
    }
    HubView view = source.passOver(0, rows.size() / parts, filters, range, needle);
    for (QFuture<HubView>& part : aside) {
        HubView read = part.takeResult();
        view.gotCount += read.gotCount;
        view.gaveCount += read.gaveCount;
        view.gotSum += read.gotSum;
        view.gaveSum += read.gaveSum;
        view.rows.append(std::move(read.rows));
    }
    return view;
}

QString partyCellCaption(const HubEntry& row)
{
    if (row.category == TxCategory::itemized) {
        const QString items =
            UiText::counted(row.itemCount, QStringLiteral("%1 item"), QStringLiteral("%1 items")).shown();
        return row.note.isEmpty() ? items : items + QStringLiteral(" · ") + row.note;
    }
    return row.note.isEmpty() ? trText(QStringLiteral("No note")) : row.note;
}

}  // namespace transactions
