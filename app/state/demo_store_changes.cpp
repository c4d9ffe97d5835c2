// The store's change pipeline: one change at a time, the saved record put in place, then a
// reload.
#include "state/demo_store.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/large_shop.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "core/state_error.h"
#include "core/worker_pool.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/defaulter_meta.h"
#include "state/json_values.h"
#include "state/product_meta.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"
#include "state/saved_in_place.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <utility>

namespace {

template <typename Ptr>
void removeId(QList<Ptr>& list, const QString& id)
{
    list.removeIf([&](const Ptr& record) { return record->id == id; });
}

// The list without the records of either id, then the saved one, made in one pass over a list
// of the right size: a large shop's hundred thousand entries are read once, and copied once (the
// list is mostly shared with the screens, so it is copied whatever is done). The list it
// replaces is let go of on a worker, in case it held the last references.
template <typename Ptr>
QList<Ptr> withSaved(const QList<Ptr>& list, const QString& oldId, const QString& newId, Ptr saved)
{
    QList<Ptr> next;
    next.reserve(list.size() + 1);
    for (const Ptr& record : list) {
        if (record->id != oldId && record->id != newId)
            next.append(record);
    }
    next.append(std::move(saved));
    return next;
}

template <typename Ptr, typename Saved>
void replaceIds(QList<Ptr>& list, const QString& oldId, const QString& newId, Saved saved)
{
    letGoAside(std::exchange(list, withSaved(list, oldId, newId, Ptr(std::move(saved)))));
}

}  // namespace

bool DemoStore::current(quint64 mutationGeneration) const
{
    return mutationGeneration == mutationGeneration_ && !disposed_;
}

QCoro::Task<> DemoStore::mutate(std::function<QCoro::Task<>()> action)
{
    if (disposed_)
        throw StateError(QStringLiteral("This workspace is closed."));
    if (saving_)
        throw StateError(QStringLiteral("Another change is still being saved."));
    auto self = shared_from_this();
    const quint64 generation = mutationGeneration_;
    saving_ = true;
    error_.reset();
    lostChangeError_.reset();
    reloadAfterChangeFailure_ = nullptr;
    notifyBusy();

    std::exception_ptr failure;
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // The action may have put its record in place, or changed one: the next notice says so.
    ++contentGeneration_;
    if (failure) {
        if (current(generation))
            error_ = storeErrorText(failure);
        if (current(generation) && answerLost(failure)) {
            // The service may have carried the change out: show what it holds, so that the user
            // checks before repeating it. The failure stays the error to show.
            auto reload = reloadStoreQuietly(self);
            co_await std::move(reload);
            if (current(generation)) {
                error_ = storeErrorText(failure);
                lostChangeError_ = error_;
            }
        }
    } else if (current(generation)) {
        // The reload notifies as it starts, with the saved record already in its list: the
        // screens show it then, not only once the whole shop is read again.
        std::exception_ptr reloadFailure;
        try {
            auto reload = refresh();
            co_await std::move(reload);
        } catch (...) {
            reloadFailure = std::current_exception();
        }
        if (reloadFailure && current(generation)) {
            // One sentence with the reason in its place, so it reads right in every language.
            error_ = trText(QStringLiteral("Saved on the server. Refresh failed: %1"))
                         .arg(trText(storeErrorText(reloadFailure)));
            reloadAfterChangeFailure_ = reloadFailure;
        }
    }
    if (current(generation)) {
        saving_ = false;
        notifyBusy();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DemoStore::changeFound()
{
    // Only that error: one a reload made since stays.
    if (!lostChangeError_ || error_ != lostChangeError_ || disposed_)
        return;
    lostChangeError_.reset();
    error_.reset();
    notifyBusy();
}

QCoro::Task<QJsonObject> DemoStore::save(QString path, QString id, QJsonObject body, QString version,
                                         std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    const quint64 generation = mutationGeneration_;
    ApiClient& api = ApiClient::instance();
    const bool update = json::isRemoteId(id);
    const QString target = update ? recordPath(path, id) : path;
    // An update is keyed too: sent again after a lost answer, it must not meet its own new version.
    const ChangeIntent::Send send = intent->send(body, update ? version : QString());
    auto request = update ? api.put(target, send.body, send.tags) : api.post(target, send.body, send.tags);
    QJsonValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    intent->finish(failure);
    stall_watch::noteEvent("save answered");
    if (failure && update && !send.tags.ifMatch.isEmpty() && versionConflict(failure)) {
        auto reload = reloadStoreQuietly(self);
        co_await std::move(reload);
        throw RecordChanged(path, generation == mutationGeneration_ ? versionOf(id) : QString());
    }
    if (failure)
        std::rethrow_exception(failure);
    const QJsonObject data = json::map(answer);
    if (generation != mutationGeneration_)
        co_return data;

    static const QHash<QString, QString> keys{
        {QStringLiteral("/customers"), QStringLiteral("customer")},
        {QStringLiteral("/suppliers"), QStringLiteral("supplier")},
        {QStringLiteral("/transactions"), QStringLiteral("transaction")},
        {QStringLiteral("/bills"), QStringLiteral("bill")},
        {QStringLiteral("/estimates"), QStringLiteral("estimate")},
        {QStringLiteral("/products"), QStringLiteral("product")},
        {QStringLiteral("/defaulters"), QStringLiteral("defaulter")},
        {QStringLiteral("/payments"), QStringLiteral("payment")},
        {QStringLiteral("/reminders"), QStringLiteral("reminder")},
    };
    const QJsonObject record = json::map(data.value(keys.value(path)));
    const QString newId = json::id(record);
    if (newId.isEmpty())
        throw StateError(QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
    if (path != QLatin1String("/transactions") || !large_shop::readsAside(entries_.size())) {
        swapSaved(path, id, newId, record);
        co_return data;
    }
    // A large shop's list with the saved entry in its place is made on a worker, with its order
    // when the store keeps one: the pass reads every entry, tens of milliseconds that would hold the
    // window's thread.
    EntryPtr saved = std::make_shared<LedgerEntry>(readEntry(record));  // one that cannot be read changes nothing
    QList<EntryPtr> from = entries_;
    QFuture<EntriesWithSaved> placing =
        QtConcurrent::run(workerPool(), [from, id, newId, saved, order = entryOrderIfMade()] {
            return entriesWithSaved(from, id, newId, saved, order);
        });
    EntriesWithSaved placed = co_await placing;
    if (generation == mutationGeneration_ && entries_.constData() == from.constData() &&
        entries_.size() == from.size()) {
        letGoAside(std::exchange(partyFacts_, nullptr));
        letGoAside(std::exchange(partyIndex_, nullptr));
        letGoAside(std::exchange(entries_, std::move(placed.entries)));
        keepEntryOrder(std::move(placed.order));
    } else if (generation == mutationGeneration_) {
        swapSaved(path, id, newId, record);  // a reload came meanwhile: in the list as it is now
    }
    stall_watch::noteEvent("saved entry placed");
    letGoAside(std::move(placed));
    letGoAside(std::move(from));
    co_return data;
}

void DemoStore::swapSaved(const QString& path, const QString& oldId, const QString& newId, const QJsonObject& record)
{
    const stall_watch::Scope watched("saved record in place");
    // Read first: a record that cannot be read leaves the lists as they were.
    const auto swap = [&](auto& list, auto saved) {
        letGoAside(std::exchange(partyFacts_, nullptr));
        letGoAside(std::exchange(partyIndex_, nullptr));
        replaceIds(list, oldId, newId, std::move(saved));
    };
    if (path == QLatin1String("/customers") || path == QLatin1String("/suppliers")) {
        const PartyKind kind = path == QLatin1String("/customers") ? PartyKind::customer : PartyKind::supplier;
        swap(parties_, std::make_shared<Party>(readParty(record, kind)));
    } else if (path == QLatin1String("/transactions")) {
        swap(entries_, std::make_shared<LedgerEntry>(readEntry(record)));
    } else if (path == QLatin1String("/bills") || path == QLatin1String("/estimates")) {
        swap(bills_, std::make_shared<DemoBill>(readBill(record, path == QLatin1String("/estimates"))));
    } else if (path == QLatin1String("/products")) {
        swap(products_, std::make_shared<Product>(readProduct(record)));
        ProductMeta::instance().hydrate(products_);
    } else if (path == QLatin1String("/defaulters")) {
        swap(defaulters_, std::make_shared<DemoDefaulter>(readDefaulter(record)));
        QList<QJsonObject> raws;
        for (const DefaulterPtr& defaulter : defaulters_)
            raws.append(defaulter->raw);
        DefaulterMeta::instance().hydrate(raws);
    } else if (path == QLatin1String("/payments")) {
        swap(payments_, std::make_shared<DemoPayment>(readPayment(record)));
    } else if (path == QLatin1String("/reminders")) {
        swap(reminders_, std::make_shared<DemoReminder>(readReminder(record)));
    }
}

QString DemoStore::versionOf(const QString& id) const
{
    std::optional<QString> found;
    const auto find = [&](const auto& list) {
        for (const auto& record : list) {
            if (!found && record->id == id)
                found = recordVersion(record->raw);
        }
    };
    find(parties_);
    find(entries_);
    find(bills_);
    find(products_);
    find(payments_);
    find(reminders_);
    return found.value_or(QString());
}

QCoro::Task<QJsonValue> DemoStore::deleteRemote(QString path, QString id)
{
    auto self = shared_from_this();
    const quint64 generation = mutationGeneration_;
    auto request = ApiClient::instance().delete_(path);
    const QJsonValue data = co_await std::move(request);
    if (generation == mutationGeneration_)
        dropEverywhere(id);
    co_return data;
}

void DemoStore::dropEverywhere(const QString& id)
{
    partyFacts_.reset();
    partyIndex_.reset();
    removeId(parties_, id);
    removeId(entries_, id);
    removeId(bills_, id);
    removeId(products_, id);
    removeId(defaulters_, id);
    removeId(payments_, id);
    removeId(reminders_, id);
    movements_.removeIf([&](const StockMovement& movement) { return movement.productId == id; });
}
