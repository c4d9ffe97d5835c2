// The store's reload: every list read page by page, side by side, parsed into a snapshot that
// replaces the content at once. How a page becomes records is reload_page's; how the records
// share memory, record_sharing's.
#include "state/demo_store.h"

#include "api/api_client.h"
#include "core/free_memory.h"
#include "core/stall_watch.h"
#include "core/state_error.h"
#include "core/when_all.h"
#include "core/worker_pool.h"
#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "state/earlier_records.h"
#include "state/entry_order.h"
#include "state/json_values.h"
#include "state/ledger_source.h"
#include "state/list_page.h"
#include "state/party_facts.h"
#include "state/product_meta.h"
#include "state/record_memory.h"
#include "state/record_sharing.h"
#include "state/reload_page.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

using namespace reload;

// A list's records, in one list of each kind: the record threads append each page in its
// turn, so the window's thread never grows a list of a hundred thousand records.
struct ReloadedList {
    PageRecords records;
    // Of a list whose entries are all read anew: each entry's place in the order, and their totals.
    std::vector<EntryOrder::Key> entryKeys;
    EntryTotals entryTotals;
};

namespace {

bool present(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

QJsonValue firstPresent(const QJsonObject& a, const char* keyA, const QJsonObject& b, const char* keyB)
{
    const QJsonValue value = a.value(QLatin1String(keyA));
    return present(value) ? value : b.value(QLatin1String(keyB));
}

// The pages of a list asked for at a time once its page count is known.
constexpr int kPagesAhead = 6;

// One list page's answer: its body, or the service's refusal (status 403) of the list.
struct ListAnswer {
    QByteArray body;
    std::optional<QString> refusal;
};

QCoro::Task<ListAnswer> listPage(QString path, int page)
{
    const ApiQuery query{{QStringLiteral("page"), QString::number(page)},
                         {QStringLiteral("limit"), QString::number(kPageLimit)}};
    ListAnswer answer;
    try {
        auto request = ApiClient::instance().getRaw(path, query);
        answer.body = co_await std::move(request);
    } catch (const ApiException& error) {
        if (error.status() != 403)
            throw;
        answer.refusal = error.message();
    }
    co_return answer;
}

// A single object asked for beside the lists: its failure is kept as a value until the lists end.
struct ObjectAnswer {
    QJsonValue body;
    std::exception_ptr failure;

    QJsonValue take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(body);
    }
};

QCoro::Task<ObjectAnswer> objectAnswer(QString path)
{
    ObjectAnswer answer;
    try {
        auto request = ApiClient::instance().get(std::move(path));
        answer.body = co_await std::move(request);
    } catch (...) {
        answer.failure = std::current_exception();
    }
    co_return answer;
}

// Waits for a request already sent, whatever its outcome.
QCoro::Task<> settled(QCoro::Task<ListAnswer> request)
{
    try {
        co_await std::move(request);
    } catch (...) {}
}

// One thread builds the pages' records, each page put in its list in its turn (see
// reload_page.h), and the records of each reload come from its pool of memory, which the records
// of the shop they replace have given back to. Kept to the end: a build may still run at exit.
QThreadPool& recordThread()
{
    static QThreadPool* const pool = [] {
        keepRecordMemory();
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// A list read without the last reload's records (a first load reads every record) has most of its
// pages built by these threads beside the record thread: one thread fell ever further behind a
// large shop's pages, which then waited to be built after the last had come. The threads end soon
// after, and with them what they kept of the values they read (see shared_values.h), so a save's
// reload, built on the record thread alone, holds as much as before.
QThreadPool& moreRecordThreads()
{
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;  // kept to the end, as the record thread
        // Three beside it on eight cores: two still left the pages of a 300,000-entry list waiting.
        threads->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2 - 1, 0, 4));
        threads->setExpiryTimeout(1000);
        return threads;
    }();
    return *pool;
}

// The pool that builds a page of a list: the record thread for the pages of a list read against
// the last reload's records, and for a third of the others.
QThreadPool& buildingPool(bool earlier, int page)
{
    QThreadPool& more = moreRecordThreads();
    if (earlier || more.maxThreadCount() == 0 || page % (more.maxThreadCount() + 1) == 0)
        return recordThread();
    return more;
}

// A thread beside the record thread, for the part of making a snapshot that need not wait for
// the rest: a thread of its own, as the shared pool may be busy with a screen's reads.
QThreadPool& besideRecordThread()
{
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;  // kept to the end, as the record thread
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// What a reload makes of its parties alone, on the thread beside the record thread as soon as both
// party lists are read: the entries' list, much the longest, is still coming then.
struct PartiesMade {
    QList<PartyPtr> parties;  // the customers, then the suppliers
    qsizetype customerCount = 0;
    std::shared_ptr<PartyFacts> facts;  // without the ledger yet
    std::shared_ptr<const QHash<QString, qsizetype>> index;
};

class PartiesAhead {
public:
    // On the window's thread, as each party list ends read.
    void listRead(int list, QList<PartyPtr> parties)
    {
        (list == customers ? customers_ : suppliers_) = std::move(parties);
        if (++listsRead_ < 2)
            return;
        made_ = QtConcurrent::run(&besideRecordThread(),
                                  [customers = std::move(customers_), suppliers = std::move(suppliers_)]() mutable {
                                      PartiesMade made;
                                      made.customerCount = customers.size();
                                      made.parties = std::move(customers);
                                      made.parties.append(std::move(suppliers));
                                      made.facts = PartyFacts::ofParties(made.parties);
                                      made.index = indexPartyIds(made.parties);
                                      return made;
                                  });
    }

    // Waits for what was made: only once both lists were read.
    PartiesMade take() { return made_.takeResult(); }

private:
    QList<PartyPtr> customers_;
    QList<PartyPtr> suppliers_;
    int listsRead_ = 0;
    QFuture<PartiesMade> made_;
};

// Reads a party list and hands its parties over to `ahead` once it is read.
QCoro::Task<ReloadedList> partiesNoted(QCoro::Task<ReloadedList> reading, int list, std::shared_ptr<PartiesAhead> ahead)
{
    ReloadedList read = co_await std::move(reading);
    ahead->listRead(list, std::move(read.records.parties));
    co_return read;
}

}  // namespace

struct DemoStore::Fetched {
    std::vector<ReloadedList> lists;
    // What the lists were read against: held until the snapshot is made, so that a record taken
    // from it is held elsewhere too for as long as the snapshot is being made (see record_sharing.h).
    std::vector<std::shared_ptr<const EarlierRecords>> earlier;
    std::shared_ptr<PartiesAhead> partiesAhead;
    // The order of the entries the store held as the reload began, for the new entries' to follow.
    std::shared_ptr<const EntryOrder> earlierOrder;
    QJsonObject profile;
    QJsonObject categories;
};

// Everything a reload read, parsed before any of it replaces the store's content.
struct DemoStore::Snapshot {
    QList<PartyPtr> parties;
    QList<EntryPtr> entries;
    QList<BillPtr> bills;
    QList<ProductPtr> products;
    QStringList categories;
    QList<StockMovement> movements;
    QList<ReminderPtr> reminders;
    QList<DefaulterPtr> defaulters;
    QList<PaymentPtr> payments;
    QHash<QString, ProductExtras> productExtras;
    QHash<QString, DefaulterExtras> defaulterExtras;
    I18n::DynamicNames dynamicNames;
    std::vector<std::shared_ptr<const EarlierRecords>> earlierRecords;
    std::shared_ptr<const PartyFacts> partyFacts;
    std::shared_ptr<const QHash<QString, qsizetype>> partyIndex;
    std::shared_ptr<const EntryOrder> entryOrder;
    QString businessName, ownerName, phone, state, email, gstin, address, termsAndConditions;
};

struct DemoStore::SnapshotRead {
    std::optional<Snapshot> snapshot;
    std::exception_ptr failure;
};

QCoro::Task<> DemoStore::refresh()
{
    if (disposed_)
        co_return;
    auto self = shared_from_this();
    const quint64 generation = ++refreshGeneration_;
    forbiddenMessages_.clear();
    forbiddenPathsInOrder_.clear();
    loading_ = true;
    error_.reset();
    notifyBusy();

    std::exception_ptr failure;
    std::optional<Snapshot> snapshot;
    try {
        auto fetching = fetchAll(generation);
        Fetched fetched = co_await std::move(fetching);
        if (generation != refreshGeneration_)
            co_return;  // superseded: the newer reload owns the content and `loading`
        stall_watch::noteEvent("reload lists read");
        // On a worker; its failure comes back as a value (QFuture keeps only its own exception type).
        QFuture<SnapshotRead> reading = QtConcurrent::run(&recordThread(), [fetched = std::move(fetched)]() mutable {
            SnapshotRead read;
            try {
                read.snapshot = readSnapshot(std::move(fetched));
            } catch (...) {
                read.failure = std::current_exception();
            }
            return read;
        });
        SnapshotRead read = co_await reading;
        stall_watch::noteEvent("reload snapshot made");
        if (read.failure)
            std::rethrow_exception(read.failure);
        snapshot = std::move(read.snapshot);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (generation == refreshGeneration_) {
            error_ = storeErrorText(failure);
            loading_ = false;
            notifyBusy();
        }
        std::rethrow_exception(failure);
    }
    apply(std::move(*snapshot));
    loading_ = false;
    ProductMeta::instance().notifyListeners();
    DefaulterMeta::instance().notifyListeners();
    notifyListeners();
    stall_watch::noteEvent("reload applied");
}

QStringList DemoStore::forbiddenMessagesInOrder() const
{
    QStringList messages;
    for (const QString& path : forbiddenPathsInOrder_)
        messages.append(forbiddenMessages_.value(path));
    return messages;
}

QCoro::Task<DemoStore::Fetched> DemoStore::fetchAll(quint64 generation)
{
    auto self = shared_from_this();
    Fetched fetched;
    fetched.earlier = earlierRecords_;
    fetched.earlier.resize(kLists.size());  // none before the first reload
    fetched.partiesAhead = std::make_shared<PartiesAhead>();
    fetched.earlierOrder = entryOrder_;
    std::vector<QCoro::Task<ReloadedList>> reads;
    reads.reserve(kLists.size());
    for (int list = 0; list < int(kLists.size()); ++list) {
        auto reading = all(list, generation, fetched.earlier[size_t(list)]);
        if (list == customers || list == suppliers)
            reads.push_back(partiesNoted(std::move(reading), list, fetched.partiesAhead));
        else
            reads.push_back(std::move(reading));
    }
    auto reading = whenAll(std::move(reads));
    // The profile and the categories are asked for beside the lists, and both are awaited whatever
    // the lists do. A failure counts in the order they were once read one after another: the
    // lists', then the profile's, then the categories'.
    const QString profilePath = QStringLiteral("/profile");
    auto profile = objectAnswer(profilePath);
    const QString categoriesPath = QStringLiteral("/products/categories");
    auto categories = objectAnswer(categoriesPath);
    std::exception_ptr listsFailure;
    try {
        fetched.lists = co_await std::move(reading);
    } catch (...) {
        listsFailure = std::current_exception();
    }
    ObjectAnswer profileAnswer = co_await std::move(profile);
    ObjectAnswer categoriesAnswer = co_await std::move(categories);
    if (listsFailure)
        std::rethrow_exception(listsFailure);

    fetched.profile = json::object(profileAnswer.take(), QStringLiteral("data"));
    bool categoriesRefused = false;
    try {
        fetched.categories = json::object(categoriesAnswer.take(), QStringLiteral("data"));
    } catch (const ApiException& error) {
        if (error.status() != 403)
            throw;
        categoriesRefused = true;
    }
    if (categoriesRefused)
        fetched.categories = QJsonObject();
    co_return fetched;
}

QCoro::Task<ReloadedList> DemoStore::all(int list, quint64 generation, std::shared_ptr<const EarlierRecords> earlier)
{
    auto self = shared_from_this();
    const QString path = QLatin1String(kLists[size_t(list)].path);
    ReloadedList result;
    // A record on two pages (the list changed between them) is held once.
    auto build = std::make_shared<ListBuild>(maxListPages_);
    // Every entry is read anew: their order is read as their pages are put in the list.
    build->ordersEntries = list == transactions && !earlier;
    // Requests and building go on side by side: the next pages are asked for as soon as a page's
    // answer says they follow, a few at a time once the list's page count is known (one page at a
    // time, each waiting for the last's answer, waited as long for the window's thread to turn as
    // for the service), and the record threads build the pages meanwhile.
    std::deque<QCoro::Task<ListAnswer>> asked;  // the pages after the last one read, in order
    asked.push_back(listPage(path, 1));
    int askedUpTo = 1;
    std::deque<QFuture<PageRead>> building;  // in page order
    // A page's own failure, or one of a page that waited for it.
    const auto takeBuilt = [&build](const PageRead& built) {
        if (built.failure)
            std::rethrow_exception(built.failure);
        if (build->failed) {
            const std::lock_guard locked(build->lock);
            std::rethrow_exception(build->failure);
        }
    };
    std::exception_ptr failure;
    try {
        for (int page = 1; !asked.empty(); ++page) {
            QCoro::Task<ListAnswer> request = std::move(asked.front());
            asked.pop_front();
            ListAnswer answer = co_await std::move(request);
            stall_watch::noteEventOnce("first list page");
            if (answer.refusal) {
                if (generation == refreshGeneration_) {
                    forbiddenMessages_.insert(path, *answer.refusal);
                    forbiddenPathsInOrder_.append(path);
                }
                break;
            }
            while (!building.empty() && building.front().isFinished()) {
                // Out of the queue first: a failure must not leave a taken future to be awaited.
                QFuture<PageRead> done = building.front();
                building.pop_front();
                takeBuilt(done.takeResult());
            }

            // Whether another page follows is read here by a walk over the page that does not build
            // its records, so the pages asked for are the ones read when each page is read whole
            // before the next. The walk notes where each record is written, and the record
            // threads read them from there. A page whose records turn out malformed there is read
            // the Qt way there, in its place among the pages.
            PageLook look = lookAtPage(answer.body, list);
            ListPageInfo info = look.info;
            PageRead readHere;
            if (!info.readable) {
                // The client's own rules read it here, after the pages before it (its build).
                while (!building.empty()) {
                    QFuture<PageRead> done = building.front();
                    building.pop_front();
                    takeBuilt(co_await done);
                }
                build->handOut(0);
                const std::lock_guard locked(build->lock);
                readHere = readPageWithQt(answer.body, list, *build, earlier.get());
                info = readHere.info;
            }
            const bool last = info.pages >= 1 ? page >= info.pages : info.count < kShortPage;
            if (last)
                stall_watch::noteEvent("list last page");
            // Bounded: a page count of 10^9, or full pages without end, would be read without limit.
            if (info.pages > maxListPages_ || (!last && page >= maxListPages_))
                throw StateError(QStringLiteral("A list from the service is longer than Mintora can hold."));
            // Up to the page count where the page gives one (within the bound), else the next page.
            const int until = last ? page
                : info.pages >= 1  ? int(std::min<qint64>(info.pages, maxListPages_))
                                   : page + 1;
            while (askedUpTo < until && askedUpTo < page + kPagesAhead)
                asked.push_back(listPage(path, ++askedUpTo));
            if (!readHere.info.readable) {
                const PageTurn turn = build->handOut(info.count);
                building.push_back(QtConcurrent::run(&buildingPool(earlier != nullptr, turn.page), readPage,
                                                     std::move(answer.body), std::move(look.places), info, list, build,
                                                     earlier, turn));
            }
            if (last)
                break;
        }
        // Pages asked for ahead that the list no longer has (it became shorter meanwhile, or was
        // refused) are let go of unread.
        while (!asked.empty()) {
            QCoro::Task<> waiting = settled(std::move(asked.front()));
            asked.pop_front();
            co_await std::move(waiting);
        }
        while (!building.empty()) {
            QFuture<PageRead> done = building.front();
            building.pop_front();
            takeBuilt(co_await done);
        }
        {
            const std::lock_guard locked(build->lock);
            result.records = std::move(build->records);
            result.entryKeys = std::move(build->entryKeys);
            result.entryTotals = build->entryTotals;
        }
        // The ids of a large list take a while to let go of (tens of milliseconds).
        recordThread().start([ids = std::move(build)]() mutable { ids.reset(); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing of this list may outlive it: a page may be building, a request running.
        for (QFuture<PageRead>& done : building)
            co_await done;  // failures come back as values
        while (!asked.empty()) {
            QCoro::Task<> waiting = settled(std::move(asked.front()));
            asked.pop_front();
            co_await std::move(waiting);
        }
        std::rethrow_exception(failure);
    }
    co_return result;
}

DemoStore::Snapshot DemoStore::readSnapshot(Fetched fetched)
{
    Snapshot s;
    std::vector<PageRecords> lists;
    lists.reserve(fetched.lists.size());
    for (ReloadedList& list : fetched.lists)
        lists.push_back(std::move(list.records));
    std::vector<EntryOrder::Key> entryKeys = std::move(fetched.lists[transactions].entryKeys);
    // A list read whole is taken as it is: copying a hundred thousand records' pointers into a
    // new list costs fresh memory as well as the time.
    const auto take = [](auto& into, auto& from) {
        if (into.isEmpty())
            into = std::move(from);
        else
            into.append(std::move(from));
    };
    // Made while the entries were still coming.
    PartiesMade parties = fetched.partiesAhead->take();
    s.parties = std::move(parties.parties);
    const qsizetype customerCount = parties.customerCount;
    for (int list = 0; list < int(lists.size()); ++list) {
        PageRecords& read = lists[size_t(list)];
        if (list == defaulterList)
            continue;  // after the categories, as the extras need them in this order
        take(s.entries, read.entries);
        take(s.bills, read.bills);
        take(s.products, read.products);
        take(s.reminders, read.reminders);
        take(s.payments, read.payments);
        take(s.movements, read.movements);
    }
    shareIds({s.parties, s.entries, s.bills, s.payments, s.reminders, s.defaulters});
    // Here, off the window's thread: the party lists read it at their first build.
    // After shareIds, which changes only records nothing else holds: these hold them all. Made
    // beside the facts below, as copying a large shop's pointers costs about as much; nothing
    // changes the lists meanwhile.
    QFuture<std::vector<std::shared_ptr<const EarlierRecords>>> earlier = QtConcurrent::run(
        &besideRecordThread(),
        [&parties = std::as_const(s.parties), &entries = std::as_const(s.entries), customerCount] {
            std::vector<std::shared_ptr<const EarlierRecords>> made(kLists.size());
            made[customers] = std::make_shared<const EarlierRecords>(parties.first(customerCount), QList<EntryPtr>());
            made[suppliers] = std::make_shared<const EarlierRecords>(parties.sliced(customerCount), QList<EntryPtr>());
            made[transactions] = std::make_shared<const EarlierRecords>(QList<PartyPtr>(), entries);
            return made;
        });
    // The entries newest first, for the lists that show every entry: beside the rest, on a pool
    // thread (a first load orders every entry; a save's reload brings the last order up to date).
    QFuture<std::shared_ptr<const EntryOrder>> ordered = QtConcurrent::run(
        workerPool(),
        [earlierOrder = fetched.earlierOrder, entries = s.entries, keys = std::move(entryKeys),
         totals = fetched.lists[transactions].entryTotals]() mutable {
            if (earlierOrder) {
                if (std::shared_ptr<const EntryOrder> updated = EntryOrder::updated(*earlierOrder, entries))
                    return updated;
            }
            // Only the list of entries brings entries: the keys are theirs when there is one for each.
            if (keys.size() == size_t(entries.size()))
                return EntryOrder::of(std::move(entries), std::move(keys), totals);
            return EntryOrder::of(std::move(entries));
        });
    // It reads `s`: awaited on a failure here too (once its result is taken, it is no longer valid).
    const auto awaited = qScopeGuard([&] {
        if (earlier.isValid())
            earlier.waitForFinished();
    });
    s.partyFacts = PartyFacts::withLedger(std::move(parties.facts), s.parties, s.entries, s.payments);
    s.partyIndex = std::move(parties.index);
    s.productExtras = ProductMeta::read(s.products);

    QHash<QString, QString>& hindi = s.dynamicNames[QStringLiteral("hi")];
    QHash<QString, QString>& marathi = s.dynamicNames[QStringLiteral("mr")];
    const QString categoriesKey = QStringLiteral("categories");
    for (const QJsonValue& element : json::list(fetched.categories, categoriesKey)) {
        if (!element.isObject())
            throw json::FormatError(categoriesKey);
        const QJsonObject category = element.toObject();
        const QString name = json::str(category.value(QLatin1String("name")));
        s.categories.append(name);
        hindi.insert(name, json::str(category.value(QLatin1String("nameHi"))));
        marathi.insert(name, json::str(category.value(QLatin1String("nameMr"))));
    }

    s.defaulters = std::move(lists[defaulterList].defaulters);
    QList<QJsonObject> reports;
    reports.reserve(s.defaulters.size());
    for (const DefaulterPtr& defaulter : s.defaulters)
        reports.append(defaulter->raw.object());
    s.defaulterExtras = DefaulterMeta::read(reports);

    const QJsonObject business = json::map(fetched.profile.value(QLatin1String("business")));
    const QJsonObject user = json::map(fetched.profile.value(QLatin1String("user")));
    const QJsonObject gst = json::map(business.value(QLatin1String("gst")));
    s.businessName = json::str(firstPresent(business, "name", business, "businessName"));
    s.state = json::str(json::map(business.value(QLatin1String("address"))).value(QLatin1String("state")));
    s.email = json::str(firstPresent(business, "email", user, "email"));
    s.gstin = gst.value(QLatin1String("enabled")) == QJsonValue(false) ? QString()
                                                                       : json::str(gst.value(QLatin1String("gstin")));
    s.address = json::address(business.value(QLatin1String("address")));
    s.termsAndConditions = json::str(business.value(QLatin1String("termsAndConditions")));
    s.ownerName = json::str(user.value(QLatin1String("name")));
    s.phone = json::str(firstPresent(business, "phone", user, "phone"));
    s.earlierRecords = earlier.takeResult();
    s.entryOrder = ordered.takeResult();
    return s;
}

void DemoStore::apply(Snapshot s)
{
    const stall_watch::Scope watched("store apply");
    // First: new category names translate every screen again, over the lists as they were (at
    // the first load, none); the notice after the lists changed rebuilds the screens once more.
    I18n::instance().setDynamicNames(std::move(s.dynamicNames));
    ++contentGeneration_;
    // One step with no wait and nothing that can fail: no listener ever sees half the lists.
    // The lists are refilled in place, so references that screens hold stay valid.
    auto retired = std::make_shared<Snapshot>();
    retired->parties = std::exchange(parties_, std::move(s.parties));
    retired->entries = std::exchange(entries_, std::move(s.entries));
    retired->bills = std::exchange(bills_, std::move(s.bills));
    retired->products = std::exchange(products_, std::move(s.products));
    categories_ = std::move(s.categories);
    retired->movements = std::exchange(movements_, std::move(s.movements));
    retired->reminders = std::exchange(reminders_, std::move(s.reminders));
    retired->defaulters = std::exchange(defaulters_, std::move(s.defaulters));
    retired->payments = std::exchange(payments_, std::move(s.payments));
    retired->earlierRecords = std::exchange(earlierRecords_, std::move(s.earlierRecords));
    retired->partyFacts = std::exchange(partyFacts_, std::move(s.partyFacts));
    retired->partyIndex = std::exchange(partyIndex_, std::move(s.partyIndex));
    retired->entryOrder = std::exchange(entryOrder_, std::move(s.entryOrder));
    // Letting go of a large shop's records takes a while: a worker does it, off the window's
    // thread. Records a screen still holds stay alive; the lists' last references go there.
    recordThread().start([retired = std::move(retired)]() mutable {
        retired.reset();
        // What the reload needed beside the records (pages of text, indexes over every id) lies
        // freed between them now.
        giveBackFreeMemorySoon();
    });
    ProductMeta::instance().replaceQuietly(std::move(s.productExtras));
    DefaulterMeta::instance().replaceQuietly(std::move(s.defaulterExtras));
    businessName_ = s.businessName;
    ownerName_ = s.ownerName;
    phone_ = s.phone;
    state_ = s.state;
    email_ = s.email;
    gstin_ = s.gstin;
    address_ = s.address;
    termsAndConditions_ = s.termsAndConditions;
}
