#include "state/reload_page.h"

#include "api/api_client.h"
#include "state/earlier_records.h"
#include "state/json_values.h"
#include "state/record_sharing.h"

#include <QJsonArray>
#include <QScopeGuard>

#include <algorithm>
#include <type_traits>

namespace reload {
namespace {

// Keeps a record only the first time its id comes in its list. An id the last reload read is
// known by its place there, one bit each: a set of every id of a large list costs more than
// reading the list. Other ids are kept by their text.
class FirstTimes {
public:
    FirstTimes(ListBuild& build, const EarlierRecords* earlier) : build_(build), earlier_(earlier)
    {
        if (earlier_ && build_.metEarlier.empty())
            build_.metEarlier.resize(size_t(earlier_->size()));
    }

    // `earlierPlace`: where the id was among the earlier records (-1: nowhere).
    bool isNew(const QString& id, qsizetype earlierPlace) const
    {
        if (id.isEmpty())
            return true;
        return earlierPlace >= 0 ? !build_.metEarlier[size_t(earlierPlace)] : !build_.ids.contains(id);
    }
    // `id` is best the record's own text: the list's ids are then no copies of their own.
    void add(const QString& id, qsizetype earlierPlace)
    {
        if (id.isEmpty())
            return;
        if (earlierPlace >= 0)
            build_.metEarlier[size_t(earlierPlace)] = true;
        else
            build_.ids.insert(id);
    }

private:
    ListBuild& build_;
    const EarlierRecords* earlier_;
};

// Reads a record of a kind the last reload's records are not kept for into its page.
void readOther(int list, const RecordView& o, PageRecords& into)
{
    switch (list) {
    case billList: into.bills.append(std::make_shared<DemoBill>(readBill(o, false))); break;
    case estimates: into.bills.append(std::make_shared<DemoBill>(readBill(o, true))); break;
    case productList: into.products.append(std::make_shared<Product>(readProduct(o))); break;
    case reminderList: into.reminders.append(std::make_shared<DemoReminder>(readReminder(o))); break;
    case defaulterList: into.defaulters.append(std::make_shared<DemoDefaulter>(readDefaulter(o))); break;
    case paymentList: into.payments.append(std::make_shared<DemoPayment>(readPayment(o))); break;
    case movementList: into.movements.append(readMovement(o)); break;
    default: break;
    }
}

// A page's records as read, before it is known whether their ids came on the pages before it:
// each with its id and its place among the earlier records (-1: none).
struct ReadRecords {
    PageRecords records;
    std::vector<QString> ids;
    std::vector<qsizetype> places;
};

// Reads a record into `into` with no regard to the pages before it. `place` is where the next
// record is looked for among the earlier ones.
void readAside(int list, const RecordView& o, ReadRecords& into, const EarlierRecords* earlier, bool mayTake,
               EarlierRecords::Place& place)
{
    QString id = o.id();
    const bool earlierKind = list == customers || list == suppliers || list == transactions;
    const qsizetype at = earlierKind && earlier && !id.isEmpty() ? earlier->placeOf(id, &place) : -1;
    PageRecords& records = into.records;
    switch (list) {
    case customers:
    case suppliers: {
        const PartyKind kind = list == customers ? PartyKind::customer : PartyKind::supplier;
        PartyPtr taken = mayTake && at >= 0 ? earlier->partyAt(at, o.json().text()) : nullptr;
        records.parties.append(taken ? std::move(taken) : std::make_shared<Party>(readParty(o, kind)));
        id = records.parties.constLast()->id;  // the set then holds the record's own text
        break;
    }
    case transactions: {
        EntryPtr taken = mayTake && at >= 0 ? earlier->entryAt(at, o) : nullptr;
        records.entries.append(taken ? std::move(taken) : std::make_shared<LedgerEntry>(readEntry(o)));
        id = records.entries.constLast()->id;
        break;
    }
    default: readOther(list, o, records); break;
    }
    into.ids.push_back(std::move(id));
    into.places.push_back(at);
}

// The records of `from` at the positions `keep` says, of the one kind a page brings.
PageRecords kept(PageRecords from, const std::vector<char>& keep)
{
    const auto only = [&keep](auto& list) {
        std::remove_reference_t<decltype(list)> held;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (keep[size_t(i)])
                held.append(std::move(list[i]));
        }
        list = std::move(held);
    };
    only(from.parties);
    only(from.entries);
    only(from.bills);
    only(from.products);
    only(from.reminders);
    only(from.defaulters);
    only(from.payments);
    only(from.movements);
    return from;
}

// Puts records read aside in their list: each only the first time its id comes there, on a page
// before or earlier on its own.
void appendFirstTimes(ReadRecords records, int list, ListBuild& build, const EarlierRecords* earlier, qint64 pages)
{
    FirstTimes firstTimes(build, earlier);
    std::vector<char> keep(records.ids.size(), 1);
    bool dropped = false;
    for (size_t i = 0; i < records.ids.size(); ++i) {
        if (firstTimes.isNew(records.ids[i], records.places[i])) {
            firstTimes.add(records.ids[i], records.places[i]);
        } else {
            keep[i] = 0;
            dropped = true;
        }
    }
    build.append(list, dropped ? kept(std::move(records.records), keep) : std::move(records.records), pages);
}

}  // namespace

void ListBuild::append(int list, PageRecords page, qint64 pages)
{
    if (!sized && pages > 1) {
        // The first page's size is the service's page size.
        const qsizetype perPage = page.parties.size() + page.entries.size() + page.bills.size() + page.products.size() +
            page.reminders.size() + page.defaulters.size() + page.payments.size() + page.movements.size();
        const qsizetype size = qsizetype(std::min<qint64>(pages, maxPages)) * perPage;
        switch (list) {
        case customers:
        case suppliers: records.parties.reserve(size); break;
        case transactions:
            records.entries.reserve(size);
            if (ordersEntries)
                entryKeys.reserve(size_t(size));
            break;
        case billList:
        case estimates: records.bills.reserve(size); break;
        case productList: records.products.reserve(size); break;
        case reminderList: records.reminders.reserve(size); break;
        case defaulterList: records.defaulters.reserve(size); break;
        case paymentList: records.payments.reserve(size); break;
        case movementList: records.movements.reserve(size); break;
        default: break;
        }
    }
    sized = true;
    if (ordersEntries) {
        qsizetype at = records.entries.size();
        for (const EntryPtr& entry : std::as_const(page.entries)) {
            entryKeys.push_back(EntryOrder::keyOf(*entry, at++));
            entryTotals.count(*entry);
        }
    }
    records.parties.append(std::move(page.parties));
    records.entries.append(std::move(page.entries));
    records.bills.append(std::move(page.bills));
    records.products.append(std::move(page.products));
    records.reminders.append(std::move(page.reminders));
    records.defaulters.append(std::move(page.defaulters));
    records.payments.append(std::move(page.payments));
    records.movements.append(std::move(page.movements));
}

PageLook lookAtPage(const QByteArray& body, int list)
{
    const QLatin1StringView key(kLists[size_t(list)].key);
    PageLook look;
    look.places.reserve(kPageLimit);
    try {
        look.info = readListPageInfo(body, key, &look.places);
    } catch (const json::FormatError&) {
        // A malformed record before the faulty element makes the whole page unreadable.
        look.info = readListPage(body, key, [](const RecordView&) {});
    }
    return look;
}

struct WaitingPage {
    QByteArray body;
    ListPageInfo info;
    ReadRecords records;
    bool readable = false;
    std::exception_ptr failure;
};

ListBuild::ListBuild(int maxPages) : maxPages(maxPages) {}

ListBuild::~ListBuild() = default;

PageTurn ListBuild::handOut(qsizetype count)
{
    const PageTurn turn{pagesHanded++, recordsHanded};
    recordsHanded += count;
    return turn;
}

PageRead readPageWithQt(const QByteArray& body, int list, ListBuild& build, const EarlierRecords* earlier)
{
    // In the list's turn of pages whatever happens here: the pages after it come next.
    const auto done = qScopeGuard([&build] { ++build.pagesDone; });
    const bool mayTake = earlier && earlier->datesHold();
    const QJsonObject envelope = ApiClient::readEnvelope(200, body);
    const QJsonObject data = json::object(envelope.value(QLatin1String("data")), QStringLiteral("data"));
    const QString key = QLatin1String(kLists[size_t(list)].key);
    const QJsonArray items = json::list(data, key);
    PageRead read;
    ReadRecords records;  // a page that fails here fails the whole reload
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            throw json::FormatError(key);
        readAside(list, RecordView(item.toObject()), records, earlier, mayTake, build.earlierPlace);
    }
    read.info.readable = true;
    read.info.count = items.size();
    read.info.pages = pagesOf(data.value(QLatin1String("pagination")), envelope.value(QLatin1String("pagination")));
    appendFirstTimes(std::move(records), list, build, earlier, read.info.pages);
    return read;
}

namespace {

// Puts a page read aside in its list, in its turn (the build's lock held); how it failed, if it did.
std::exception_ptr putInList(WaitingPage& page, int list, ListBuild& build, const EarlierRecords* earlier)
{
    if (page.failure || !page.readable) {
        // The window thread's quick look accepted it: the client's own rules report it, as for
        // any page the fast parser refuses, or read it if they accept it after all.
        const int turn = build.pagesDone;
        try {
            if (page.failure)
                std::rethrow_exception(page.failure);
            readPageWithQt(page.body, list, build, earlier);
        } catch (...) {
            if (build.pagesDone == turn)  // failed before readPageWithQt took its turn
                ++build.pagesDone;
            return std::current_exception();
        }
        return nullptr;
    }
    appendFirstTimes(std::move(page.records), list, build, earlier, page.info.pages);
    ++build.pagesDone;
    return nullptr;
}

}  // namespace

PageRead readPage(const QByteArray& body, const std::vector<RecordPlace>& places, ListPageInfo info, int list,
                  std::shared_ptr<ListBuild> build, std::shared_ptr<const EarlierRecords> given, PageTurn turn)
{
    const EarlierRecords* earlier = given.get();
    // Once a page: the zone setting does not change in the middle of one.
    const bool mayTake = earlier && earlier->datesHold();
    // Read beside the list's other pages: the page's records are looked for among the earlier ones
    // where the records before it end.
    auto page = std::make_unique<WaitingPage>();
    page->body = body;
    page->info = info;
    try {
        page->records.ids.reserve(places.size());
        page->records.places.reserve(places.size());
        EarlierRecords::Place place{turn.recordsBefore};
        page->readable = readListRecords(body, places, [&](const RecordView& record) {
            readAside(list, record, page->records, earlier, mayTake, place);
        });
        if (page->readable)
            ownTextsWhenFew(page->records.records.parties, places.size());  // entries hold texts of their own
    } catch (...) {
        page->failure = std::current_exception();
    }

    PageRead read;
    const std::lock_guard locked(build->lock);
    if (build->pagesDone != turn.page) {
        build->waiting.emplace(turn.page, std::move(page));
        return read;
    }
    read.failure = putInList(*page, list, *build, earlier);
    if (!read.failure)
        read.info = info;
    // The pages read meanwhile that waited for this one.
    for (auto next = build->waiting.find(build->pagesDone); next != build->waiting.end();
         next = build->waiting.find(build->pagesDone)) {
        const std::unique_ptr<WaitingPage> waited = std::move(next->second);
        build->waiting.erase(next);
        if (std::exception_ptr failed = putInList(*waited, list, *build, earlier); failed && !build->failure) {
            build->failure = failed;
            build->failed = true;
        }
    }
    return read;
}

}  // namespace reload
