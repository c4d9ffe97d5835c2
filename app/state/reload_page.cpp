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

// Keeps a record only the first time its id comes in its list. The ids a page added are taken
// back when the page is not read after all.
class FirstTimes {
public:
    explicit FirstTimes(QSet<QString>& seen) : seen_(seen) {}

    bool isNew(const QString& id) const { return id.isEmpty() || !seen_.contains(id); }
    // `id` is best the record's own text: the list's ids are then no copies of their own.
    void add(const QString& id)
    {
        if (id.isEmpty())
            return;
        seen_.insert(id);
        added_.append(id);
    }

    void takeBack()
    {
        for (const QString& id : std::as_const(added_))
            seen_.remove(id);
        added_.clear();
    }

private:
    QSet<QString>& seen_;
    QList<QString> added_;
};

// The party or entry of the last reload when the service sent it exactly as then (`earlier` null
// when none may be taken), else one read now.
template <typename Record, typename Read>
std::shared_ptr<Record> readOrTaken(const RecordView& o, const QString& id, const EarlierRecords* earlier,
                                    EarlierRecords::Place& place, Read read)
{
    std::shared_ptr<Record> record;
    if (earlier) {
        if constexpr (std::is_same_v<Record, Party>)
            record = earlier->sameParty(id, o.json().text(), &place);
        else
            record = earlier->sameEntry(id, o, &place);
    }
    return record ? record : std::make_shared<Record>(read());
}

// Reads a record into its page, unless its id came before in its list.
void readInto(int list, const RecordView& o, FirstTimes& firstTimes, PageRecords& into, const EarlierRecords* earlier,
              EarlierRecords::Place& place)
{
    const QString id = o.id();
    if (!firstTimes.isNew(id))
        return;
    switch (list) {
    case customers:
    case suppliers: {
        const PartyKind kind = list == customers ? PartyKind::customer : PartyKind::supplier;
        into.parties.append(readOrTaken<Party>(o, id, earlier, place, [&] { return readParty(o, kind); }));
        firstTimes.add(into.parties.constLast()->id);
        return;
    }
    case transactions:
        into.entries.append(readOrTaken<LedgerEntry>(o, id, earlier, place, [&] { return readEntry(o); }));
        firstTimes.add(into.entries.constLast()->id);
        return;
    case billList: into.bills.append(std::make_shared<DemoBill>(readBill(o, false))); break;
    case estimates: into.bills.append(std::make_shared<DemoBill>(readBill(o, true))); break;
    case productList: into.products.append(std::make_shared<Product>(readProduct(o))); break;
    case reminderList: into.reminders.append(std::make_shared<DemoReminder>(readReminder(o))); break;
    case defaulterList: into.defaulters.append(std::make_shared<DemoDefaulter>(readDefaulter(o))); break;
    case paymentList: into.payments.append(std::make_shared<DemoPayment>(readPayment(o))); break;
    case movementList: into.movements.append(readMovement(o)); break;
    default: break;
    }
    firstTimes.add(id);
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
    const QJsonObject envelope = ApiClient::readEnvelope(200, body);
    const QJsonObject data = json::object(envelope.value(QLatin1String("data")), QStringLiteral("data"));
    const QString key = QLatin1String(kLists[size_t(list)].key);
    const QJsonArray items = json::list(data, key);
    PageRead read;
    PageRecords page;
    FirstTimes firstTimes(build.ids);  // a page that fails here fails the whole reload
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            throw json::FormatError(key);
        readInto(list, RecordView(item.toObject()), firstTimes, page, earlier, build.earlierPlace);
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
    FirstTimes firstTimes(build->ids);
    // Once a page: the zone setting does not change in the middle of one.
    const EarlierRecords* earlier = given && given->datesHold() ? given.get() : nullptr;
    try {
        PageRecords page;
        if (readListRecords(body, places,
                            [&](const RecordView& record) { readInto(list, record, firstTimes, page, earlier, build->earlierPlace); })) {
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
