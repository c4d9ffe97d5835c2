// The store's reload: every list read page by page, side by side, parsed into a snapshot that
// replaces the content at once.
#include "state/demo_store.h"

#include "api/api_client.h"
#include "core/state_error.h"
#include "core/when_all.h"
#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "state/json_values.h"
#include "state/product_meta.h"

#include <QJsonArray>
#include <QSet>

#include <array>
#include <utility>

namespace {

struct ListSource {
    const char* path;
    const char* key;
};

// The order of the fetched lists below follows this table.
constexpr std::array<ListSource, 10> kLists{{
    {"/customers", "customers"},
    {"/suppliers", "suppliers"},
    {"/transactions", "transactions"},
    {"/bills", "bills"},
    {"/estimates", "estimates"},
    {"/products", "products"},
    {"/reminders", "reminders"},
    {"/defaulters", "defaulters"},
    {"/payments", "payments"},
    {"/products/stock-report", "movements"},
}};
enum ListIndex { customers, suppliers, transactions, billList, estimates, productList, reminderList, defaulterList,
                 paymentList, movementList };

constexpr int kPageSize = 100;

bool present(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

QJsonValue firstPresent(const QJsonObject& a, const char* keyA, const QJsonObject& b, const char* keyB)
{
    const QJsonValue value = a.value(QLatin1String(keyA));
    return present(value) ? value : b.value(QLatin1String(keyB));
}

template <typename Ptr>
void addStored(QHash<QString, QJsonObject>& stored, const QList<Ptr>& list)
{
    for (const Ptr& record : list) {
        if (!record->raw.isEmpty())
            stored.insert(record->id, record->raw);
    }
}

// The record as the store already holds it when the service sent it unchanged: the reload then
// shares that object instead of keeping a second, freshly parsed copy until the old one goes.
QJsonObject heldIfUnchanged(const QHash<QString, QJsonObject>& held, const QJsonObject& fresh)
{
    const auto it = held.constFind(json::id(fresh));
    return it != held.cend() && *it == fresh ? *it : fresh;
}

}  // namespace

struct DemoStore::Fetched {
    std::vector<QList<QJsonObject>> lists;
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
    QString businessName, ownerName, phone, state, email, gstin, address, termsAndConditions;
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
    notifyListeners();

    std::exception_ptr failure;
    std::optional<Snapshot> snapshot;
    try {
        auto fetching = fetchAll(generation);
        const Fetched fetched = co_await std::move(fetching);
        if (generation != refreshGeneration_)
            co_return;  // superseded: the newer reload owns the content and `loading`
        snapshot = readSnapshot(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (generation == refreshGeneration_) {
            error_ = storeErrorText(failure);
            loading_ = false;
            notifyListeners();
        }
        std::rethrow_exception(failure);
    }
    apply(std::move(*snapshot));
    loading_ = false;
    ProductMeta::instance().notifyListeners();
    DefaulterMeta::instance().notifyListeners();
    notifyListeners();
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
    const auto held = std::make_shared<const StoredRecords>(storedRecords());
    std::vector<QCoro::Task<QList<QJsonObject>>> reads;
    reads.reserve(kLists.size());
    for (const ListSource& source : kLists)
        reads.push_back(all(QLatin1String(source.path), QLatin1String(source.key), generation, held));
    Fetched fetched;
    auto reading = whenAll(std::move(reads));
    fetched.lists = co_await std::move(reading);

    ApiClient& api = ApiClient::instance();
    const QString profilePath = QStringLiteral("/profile");
    auto profile = api.get(profilePath);
    fetched.profile = json::object(co_await std::move(profile), QStringLiteral("data"));
    bool categoriesRefused = false;
    try {
        const QString categoriesPath = QStringLiteral("/products/categories");
        auto categories = api.get(categoriesPath);
        fetched.categories = json::object(co_await std::move(categories), QStringLiteral("data"));
    } catch (const ApiException& error) {
        if (error.status() != 403)
            throw;
        categoriesRefused = true;
    }
    if (categoriesRefused)
        fetched.categories = QJsonObject();
    co_return fetched;
}

DemoStore::StoredRecords DemoStore::storedRecords() const
{
    StoredRecords stored;
    stored.reserve(parties_.size() + entries_.size() + bills_.size() + products_.size() + reminders_.size()
                   + defaulters_.size() + payments_.size());
    addStored(stored, parties_);
    addStored(stored, entries_);
    addStored(stored, bills_);
    addStored(stored, products_);
    addStored(stored, reminders_);
    addStored(stored, defaulters_);
    addStored(stored, payments_);
    return stored;
}

QCoro::Task<QList<QJsonObject>> DemoStore::all(QString path, QString key, quint64 generation,
                                               std::shared_ptr<const StoredRecords> held)
{
    auto self = shared_from_this();
    QList<QJsonObject> result;
    QSet<QString> seen;  // a record on two pages (the list changed between them) is held once
    for (int page = 1;; ++page) {
        const ApiQuery query{{QStringLiteral("page"), QString::number(page)},
                             {QStringLiteral("limit"), QString::number(kPageSize)}};
        QJsonObject envelope;
        std::optional<QString> refusal;
        try {
            auto request = ApiClient::instance().getEnvelope(path, query);
            envelope = co_await std::move(request);
        } catch (const ApiException& error) {
            if (error.status() != 403)
                throw;
            refusal = error.message();
        }
        if (refusal) {
            if (generation == refreshGeneration_) {
                forbiddenMessages_.insert(path, *refusal);
                forbiddenPathsInOrder_.append(path);
            }
            break;
        }

        // A page whose data or element is not an object fails the reload: read as empty, it would
        // empty the list, or add a record without id or name.
        const QJsonObject data = json::object(envelope.value(QLatin1String("data")), QStringLiteral("data"));
        const QJsonArray items = json::list(data, key);
        for (const QJsonValue& item : items) {
            if (!item.isObject())
                throw json::FormatError(key);
            const QJsonObject record = item.toObject();
            const QString id = json::id(record);
            if (!id.isEmpty()) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
            }
            result.append(heldIfUnchanged(*held, record));
        }

        const QJsonObject pagination = json::map(firstPresent(data, "pagination", envelope, "pagination"));
        const qint64 pages = json::whole(json::num(firstPresent(pagination, "pages", pagination, "totalPages")));
        const bool last = pages >= 1 ? page >= pages : items.size() < kPageSize;
        // Bounded: a page count of 10^9, or full pages without end, would be read without limit.
        if (pages > maxListPages_ || (!last && page >= maxListPages_))
            throw StateError(QStringLiteral("A list from the service is longer than Mintora can hold."));
        if (last)
            break;
    }
    co_return result;
}

DemoStore::Snapshot DemoStore::readSnapshot(const Fetched& fetched)
{
    Snapshot s;
    const auto& lists = fetched.lists;
    for (const QJsonObject& o : lists[customers])
        s.parties.append(std::make_shared<Party>(readParty(o, PartyKind::customer)));
    for (const QJsonObject& o : lists[suppliers])
        s.parties.append(std::make_shared<Party>(readParty(o, PartyKind::supplier)));
    for (const QJsonObject& o : lists[transactions])
        s.entries.append(std::make_shared<LedgerEntry>(readEntry(o)));
    for (const QJsonObject& o : lists[billList])
        s.bills.append(std::make_shared<DemoBill>(readBill(o, false)));
    for (const QJsonObject& o : lists[estimates])
        s.bills.append(std::make_shared<DemoBill>(readBill(o, true)));
    for (const QJsonObject& o : lists[productList])
        s.products.append(std::make_shared<Product>(readProduct(o)));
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

    s.defaulterExtras = DefaulterMeta::read(lists[defaulterList]);
    for (const QJsonObject& o : lists[reminderList])
        s.reminders.append(std::make_shared<DemoReminder>(readReminder(o)));
    for (const QJsonObject& o : lists[defaulterList])
        s.defaulters.append(std::make_shared<DemoDefaulter>(readDefaulter(o)));
    for (const QJsonObject& o : lists[paymentList])
        s.payments.append(std::make_shared<DemoPayment>(readPayment(o)));
    for (const QJsonObject& o : lists[movementList])
        s.movements.append(readMovement(o));

    const QJsonObject business = json::map(fetched.profile.value(QLatin1String("business")));
    const QJsonObject user = json::map(fetched.profile.value(QLatin1String("user")));
    const QJsonObject gst = json::map(business.value(QLatin1String("gst")));
    s.businessName = json::str(firstPresent(business, "name", business, "businessName"));
    s.state = json::str(json::map(business.value(QLatin1String("address"))).value(QLatin1String("state")));
    s.email = json::str(firstPresent(business, "email", user, "email"));
    s.gstin = gst.value(QLatin1String("enabled")) == QJsonValue(false)
        ? QString()
        : json::str(gst.value(QLatin1String("gstin")));
    s.address = json::address(business.value(QLatin1String("address")));
    s.termsAndConditions = json::str(business.value(QLatin1String("termsAndConditions")));
    s.ownerName = json::str(user.value(QLatin1String("name")));
    s.phone = json::str(firstPresent(business, "phone", user, "phone"));
    return s;
}

void DemoStore::apply(Snapshot s)
{
    // One step with no wait and nothing that can fail: no listener ever sees half the lists.
    // The lists are refilled in place, so references that screens hold stay valid.
    parties_ = std::move(s.parties);
    entries_ = std::move(s.entries);
    bills_ = std::move(s.bills);
    products_ = std::move(s.products);
    categories_ = std::move(s.categories);
    movements_ = std::move(s.movements);
    reminders_ = std::move(s.reminders);
    defaulters_ = std::move(s.defaulters);
    payments_ = std::move(s.payments);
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
    I18n::instance().setDynamicNames(std::move(s.dynamicNames));
}
