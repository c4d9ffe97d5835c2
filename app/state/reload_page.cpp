#include "state/reload_page.h"

#include "api/api_client.h"
#include "state/earlier_records.h"
#include "state/json_values.h"
#include "state/record_sharing.h"

#include <QJsonArray>

#include <algorithm>
#include <type_traits>

namespace reload {
namespace {

// Keeps a record only the first time its id comes in its list. An id the last reload read is
// known by its place there, one bit each: a set of every id of a large list costs more than
// reading the list. Other ids are kept by their text. The ids a page added are taken back when
// the page is not read after all.
class FirstTimes {
public:
    FirstTimes(ListBuild& build, const EarlierRecords* earlier) : build_(build), earlier_(earlier)
    {
        if (earlier_ && build_.metEarlier.empty())
            build_.metEarlier.resize(size_t(earlier_->size()));
    }

    // Where the id was among the earlier records (-1: nowhere), for isNew and add.
    qsizetype placeOf(const QString& id) const
    {
        return earlier_ && !id.isEmpty() ? earlier_->placeOf(id, &build_.earlierPlace) : -1;
    }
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
        if (earlierPlace >= 0) {
            build_.metEarlier[size_t(earlierPlace)] = true;
            addedPlaces_.append(earlierPlace);
        } else {
            build_.ids.insert(id);
            added_.append(id);
        }
    }

    void takeBack()
    {
        for (const QString& id : std::as_const(added_))
            build_.ids.remove(id);
        for (const qsizetype place : std::as_const(addedPlaces_))
            build_.metEarlier[size_t(place)] = false;
        added_.clear();
        addedPlaces_.clear();
    }

private:
    ListBuild& build_;
    const EarlierRecords* earlier_;
    QList<QString> added_;
    QList<qsizetype> addedPlaces_;
};

// Reads a record into its page, unless its id came before in its list. A party or entry the
// last reload read is taken as it is when `mayTake` and the service sent it unchanged.
void readInto(int list, const RecordView& o, FirstTimes& firstTimes, PageRecords& into, const EarlierRecords* earlier,
              bool mayTake)
{
    const QString id = o.id();
    const bool earlierKind = list == customers || list == suppliers || list == transactions;
    const qsizetype place = earlierKind ? firstTimes.placeOf(id) : -1;
    if (!firstTimes.isNew(id, place))
        return;
    switch (list) {
    case customers:
    case suppliers: {
        const PartyKind kind = list == customers ? PartyKind::customer : PartyKind::supplier;
        PartyPtr taken = mayTake && place >= 0 ? earlier->partyAt(place, o.json().text()) : nullptr;
        into.parties.append(taken ? std::move(taken) : std::make_shared<Party>(readParty(o, kind)));
        firstTimes.add(into.parties.constLast()->id, place);
        return;
    }
    case transactions: {
        EntryPtr taken = mayTake && place >= 0 ? earlier->entryAt(place, o) : nullptr;
        into.entries.append(taken ? std::move(taken) : std::make_shared<LedgerEntry>(readEntry(o)));
        firstTimes.add(into.entries.constLast()->id, place);
        return;
    }
    case billList: into.bills.append(std::make_shared<DemoBill>(readBill(o, false))); break;
    case estimates: into.bills.append(std::make_shared<DemoBill>(readBill(o, true))); break;
    case productList: into.products.append(std::make_shared<Product>(readProduct(o))); break;
    case reminderList: into.reminders.append(std::make_shared<DemoReminder>(readReminder(o))); break;
    case defaulterList: into.defaulters.append(std::make_shared<DemoDefaulter>(readDefaulter(o))); break;
    case paymentList: into.payments.append(std::make_shared<DemoPayment>(readPayment(o))); break;
    case movementList: into.movements.append(readMovement(o)); break;
    default: break;
    }
    firstTimes.add(id, -1);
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
        case transactions: records.entries.reserve(size); break;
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

PageRead readPageWithQt(const QByteArray& body, int list, ListBuild& build, const EarlierRecords* earlier)
{
    const bool mayTake = earlier && earlier->datesHold();
    const QJsonObject envelope = ApiClient::readEnvelope(200, body);
    const QJsonObject data = json::object(envelope.value(QLatin1String("data")), QStringLiteral("data"));
    const QString key = QLatin1String(kLists[size_t(list)].key);
    const QJsonArray items = json::list(data, key);
    PageRead read;
    PageRecords page;
    FirstTimes firstTimes(build, earlier);  // a page that fails here fails the whole reload
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            throw json::FormatError(key);
        readInto(list, RecordView(item.toObject()), firstTimes, page, earlier, mayTake);
    }
    read.info.readable = true;
    read.info.count = items.size();
    read.info.pages = pagesOf(data.value(QLatin1String("pagination")), envelope.value(QLatin1String("pagination")));
    build.append(list, std::move(page), read.info.pages);
    return read;
}

PageRead readPage(const QByteArray& body, const std::vector<RecordPlace>& places, ListPageInfo info, int list,
                  std::shared_ptr<ListBuild> build, std::shared_ptr<const EarlierRecords> given)
{
    PageRead read;
    const std::lock_guard locked(build->lock);
    const EarlierRecords* earlier = given.get();
    FirstTimes firstTimes(*build, earlier);
    // Once a page: the zone setting does not change in the middle of one.
    const bool mayTake = earlier && earlier->datesHold();
    try {
        PageRecords page;
        if (readListRecords(body, places,
                            [&](const RecordView& record) { readInto(list, record, firstTimes, page, earlier, mayTake); })) {
            ownTextsWhenFew(page.parties, places.size());  // entries hold texts of their own
            read.info = info;
            build->append(list, std::move(page), info.pages);
        } else {
            // The window thread's quick look accepted it: the client's own rules report it, as for
            // any page the fast parser refuses, or read it if they accept it after all.
            firstTimes.takeBack();
            read = readPageWithQt(body, list, *build, earlier);
        }
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

}  // namespace reload
