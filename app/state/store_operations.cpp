// The store's change operations, one small family per kind of record.
#include "state/demo_store.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "state/change_intent.h"
#include "state/json_values.h"
#include "state/product_meta.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"

namespace {

QString partyCollection(PartyKind kind)
{
    return kind == PartyKind::customer ? QStringLiteral("/customers") : QStringLiteral("/suppliers");
}

// The saved record of an answer, or an empty object.
QJsonObject savedRecord(const QJsonObject& data, const char* key)
{
    return json::map(data.value(QLatin1String(key)));
}

// Writes the saved record's id and JSON back into the caller's record; false when the answer
// held no saved record.
template <typename Record>
bool adoptSaved(Record& record, const QJsonObject& saved)
{
    // The id is checked before anything is written, so an answer without a saved record leaves the
    // caller's record as it was.
    const QString id = json::id(saved);
    if (id.isEmpty())
        return false;
    record.raw = saved;
    record.id = id;
    if constexpr (std::is_same_v<Record, Party>) {
        // A balance that is missing or not a number clears the old one rather than leaving a
        // figure from before the save.
        const QJsonValue balance = saved.value(QLatin1String("balance"));
        record.serviceBalance = balance.isDouble() ? std::optional<double>(balance.toDouble()) : std::nullopt;
    }
    return true;
}

// The answer of a save; an update refused as a version conflict first gives the caller's record the
// version the store reloaded, so that its next save is made from that one.
template <typename Record>
QCoro::Task<QJsonObject> savedOrRebased(QCoro::Task<QJsonObject> saving, std::shared_ptr<Record> record)
{
    // The await has to sit inside the try, since a refusal surfaces when the save is resumed and
    // not when its task is made. The error is thrown on after the rebase: the press still fails,
    // and only a later save goes out with the new version.
    try {
        co_return co_await std::move(saving);
    } catch (const RecordChanged& changed) {
        // With no reloaded version to take, the record keeps the one it has.
        if (!changed.version().isEmpty())
            record->raw = withVersion(record->raw, changed.version());
        throw;
    }
}

}  // namespace

// ---- saves ----
// Each writes the answer back into the caller's record, which the reload then replaces in the
// store's lists: screens look records up again by the id written back.

QCoro::Task<> DemoStore::saveParty(PartyPtr party, std::shared_ptr<ChangeIntent> intent)
{
    // The lambda holds the store, the record and the intent by shared pointer, so they outlive a
    // screen that closes while the change is under way. The other operations here hold the store
    // in the same way.
    auto self = shared_from_this();
    return mutate([self, party, intent] { return self->savePartyAction(party, intent); });
}

// Builds the body and reads the version from the record when the action runs, not when the save
// was asked for. The kind picks both the collection and the key the answer is read under. An
// answer with no saved record is no error here: the party then keeps its id and JSON.
QCoro::Task<> DemoStore::savePartyAction(PartyPtr party, std::shared_ptr<ChangeIntent> intent)
{
    const QString path = partyCollection(party->kind);
    auto saving = savedOrRebased(save(path, party->id, partyBody(*party), recordVersion(party->raw), intent), party);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, party->kind == PartyKind::customer ? "customer" : "supplier");
    adoptSaved(*party, saved);
}

QCoro::Task<> DemoStore::saveEntry(EntryPtr entry, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    return mutate([self, entry, intent] { return self->saveEntryAction(entry, intent); });
}

// The entry's body carries its party's payload, looked up by party id when the action runs. The
// version is read from the entry's own JSON, so taking the key out of the body does not lose it.
QCoro::Task<> DemoStore::saveEntryAction(EntryPtr entry, std::shared_ptr<ChangeIntent> intent)
{
    QJsonObject body = entryBody(*entry, partyPayload(entry->partyId));
    // The version travels in If-Match, not as a key the entry's body would write.
    body.remove(QStringLiteral("updatedAt"));
    auto saving = savedOrRebased(
        save(QStringLiteral("/transactions"), entry->id, body, recordVersion(entry->raw), intent), entry);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, "transaction");
    adoptSaved(*entry, saved);
}

QCoro::Task<> DemoStore::saveBill(BillPtr bill, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    return mutate([self, bill, intent] { return self->saveBillAction(bill, intent); });
}

// Does not go through adoptSaved, because a bill also takes its number from the answer. The whole
// record is read, but only id, number and JSON are copied over; the caller's other fields stay as
// they are until the reload.
QCoro::Task<> DemoStore::saveBillAction(BillPtr bill, std::shared_ptr<ChangeIntent> intent)
{
    const QString path = bill->isEstimate ? QStringLiteral("/estimates") : QStringLiteral("/bills");
    auto saving = savedOrRebased(save(path, bill->id, billBody(*bill), recordVersion(bill->raw), intent), bill);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, bill->isEstimate ? "estimate" : "bill");
    if (!json::id(saved).isEmpty()) {
        const DemoBill read = readBill(saved, bill->isEstimate);
        bill->id = read.id;
        bill->number = read.number;
        bill->raw = read.raw;
    }
}

QCoro::Task<> DemoStore::saveProduct(ProductPtr product, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    return mutate([self, product, intent] { return self->saveProductAction(product, intent); });
}

// The body joins the product's own fields with what ProductMeta holds for its id. As with entries,
// the version key is taken out of the body and the version is passed to save() on its own.
QCoro::Task<> DemoStore::saveProductAction(ProductPtr product, std::shared_ptr<ChangeIntent> intent)
{
    QJsonObject body = productBody(*product, ProductMeta::instance().body(product->id));
    body.remove(QStringLiteral("updatedAt"));
    auto saving = savedOrRebased(
        save(QStringLiteral("/products"), product->id, body, recordVersion(product->raw), intent), product);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, "product");
    // The barcode is taken over only along with a saved record, so an answer without one cannot
    // wipe the code the caller has.
    if (adoptSaved(*product, saved))
        product->barcode = json::str(saved.value(QLatin1String("barcode")));
}

QCoro::Task<> DemoStore::saveReminder(ReminderPtr reminder, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    return mutate([self, reminder, intent] { return self->saveReminderAction(reminder, intent); });
}

QCoro::Task<> DemoStore::saveReminderAction(ReminderPtr reminder, std::shared_ptr<ChangeIntent> intent)
{
    const QJsonObject body = reminderBody(*reminder, partyPayload(reminder->partyId));
    auto saving = savedOrRebased(
        save(QStringLiteral("/reminders"), reminder->id, body, recordVersion(reminder->raw), intent), reminder);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, "reminder");
    adoptSaved(*reminder, saved);
}

QCoro::Task<> DemoStore::saveDefaulter(DefaulterPtr defaulter, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    return mutate([self, defaulter, intent] { return self->saveDefaulterAction(defaulter, intent); });
}

// Passes an empty version, unlike the other saves, and so is not wrapped in savedOrRebased: there
// is no version to bring up to date after a refusal.
QCoro::Task<> DemoStore::saveDefaulterAction(DefaulterPtr defaulter, std::shared_ptr<ChangeIntent> intent)
{
    auto saving = save(QStringLiteral("/defaulters"), defaulter->id, defaulterBody(*defaulter), QString(), intent);
    const QJsonObject data = co_await std::move(saving);
    const QJsonObject saved = savedRecord(data, "defaulter");
    adoptSaved(*defaulter, saved);
}

// ---- deletes ----
// Sent whatever the id looks like; the id travels as one encoded path segment, and an empty one
// is refused before anything is sent.

QCoro::Task<> DemoStore::deleteAction(QString collection, QString id)
{
    const QString path = recordPath(collection, id);
    auto deleting = deleteRemote(path, id);
    co_await std::move(deleting);
}

// The id alone does not tell which collection holds the party, so its kind is looked up in the
// store when the action runs. A party the store does not know is deleted as a customer.
QCoro::Task<> DemoStore::deleteParty(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] {
        const PartyPtr party = self->partyFor(id);
        const bool supplier = party && party->kind == PartyKind::supplier;
        return self->deleteAction(partyCollection(supplier ? PartyKind::supplier : PartyKind::customer), id);
    });
}

QCoro::Task<> DemoStore::deleteEntry(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] { return self->deleteAction(QStringLiteral("/transactions"), id); });
}

QCoro::Task<> DemoStore::deleteBill(QString id)
{
    auto self = shared_from_this();
    // Bills and estimates share one list but not one collection. The first record with this id
    // decides the path, and an id not in the list goes to the bills.
    return mutate([self, id] {
        bool estimate = false;
        for (const BillPtr& bill : self->bills_) {
            if (bill->id == id) {
                estimate = bill->isEstimate;
                break;
            }
        }
        return self->deleteAction(estimate ? QStringLiteral("/estimates") : QStringLiteral("/bills"), id);
    });
}

QCoro::Task<> DemoStore::deleteProduct(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] { return self->deleteAction(QStringLiteral("/products"), id); });
}

QCoro::Task<> DemoStore::deleteReminder(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] { return self->deleteAction(QStringLiteral("/reminders"), id); });
}

QCoro::Task<> DemoStore::deleteDefaulter(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] { return self->deleteAction(QStringLiteral("/defaulters"), id); });
}

QCoro::Task<> DemoStore::deletePayment(QString id)
{
    auto self = shared_from_this();
    return mutate([self, id] { return self->deleteAction(QStringLiteral("/payments"), id); });
}

// ---- estimates, codes and stock ----

QCoro::Task<BillPtr> DemoStore::convertEstimate(BillPtr estimate)
{
    auto self = shared_from_this();
    // Noted before the first wait, so that the action can tell whether the store moved to another
    // generation while the request was out. The action's task returns no value, so the new bill
    // comes back through the shared box.
    const quint64 generation = mutationGeneration_;
    auto converted = std::make_shared<BillPtr>();
    auto change = mutate(
        [self, estimate, generation, converted] { return self->convertAction(estimate, generation, converted); });
    co_await std::move(change);
    // The store's lists may have been replaced by now, so the bill they hold under this id is
    // preferred. The one read from the answer serves when the list does not have it.
    for (const BillPtr& bill : bills_) {
        if (bill->id == (*converted)->id)
            co_return bill;
    }
    co_return *converted;
}

QCoro::Task<> DemoStore::convertAction(BillPtr estimate, quint64 generation, std::shared_ptr<BillPtr> converted)
{
    const QString path = recordPath(QStringLiteral("/estimates"), estimate->id, QStringLiteral("convert"));
    // The service converts an estimate once; a second press is refused by its status.
    auto request = ApiClient::instance().post(path, QJsonObject(), ChangeTags::newKey());
    const QJsonObject data = json::map(co_await std::move(request));
    auto bill = std::make_shared<DemoBill>(readBill(savedRecord(data, "bill"), false));
    *converted = bill;
    // The caller gets the bill in either case, but the list and the estimate are changed only in
    // the generation the conversion began in. Removing the same id first keeps the new bill from
    // being listed twice.
    if (current(generation)) {
        bills_.removeIf([&](const BillPtr& other) { return other->id == bill->id; });
        bills_.append(bill);
        estimate->status = QStringLiteral("Converted");
        estimate->convertedToId = bill->id;
    }
}

QCoro::Task<ProductPtr> DemoStore::lookupProductCode(QString code)
{
    // Spaces around the code are dropped before the checks, so " 123 " is looked up as "123". The
    // limit of 64 counts UTF-16 units after that trim. Control characters, those below 32 and 127,
    // are refused here, before a request is made.
    code = code.trimmed();
    bool valid = isPathSegment(code) && code.size() <= 64;
    for (const QChar c : code) {
        if (c.unicode() < 32 || c.unicode() == 127)
            valid = false;
    }
    // "." and ".." would name the path itself or its parent, not one segment.
    if (!valid || code == QLatin1String(".") || code == QLatin1String(".."))
        throw StateError(QStringLiteral("Enter a valid product barcode or SKU."));

    auto self = shared_from_this();
    const quint64 generation = mutationGeneration_;
    const QString path = QStringLiteral("/products/lookup/") + encodePathSegment(code);
    auto request = ApiClient::instance().get(path);
    const QJsonObject data = json::map(co_await std::move(request));
    const QJsonObject found = savedRecord(data, "product");
    if (json::id(found).isEmpty())
        throw StateError(QStringLiteral("No product found for this code."));
    auto product = std::make_shared<Product>(readProduct(found));
    // Checked after the await and before the lists are touched, so an answer that arrives after a
    // generation change is dropped with an error and does not land in the new lists.
    if (!current(generation))
        throw StateError(QStringLiteral("Session changed. Scan again."));
    // The product found replaces any listed copy and moves to the end of the list. Hydrating comes
    // before the listeners are told, so they do not run between the two steps.
    products_.removeIf([&](const ProductPtr& other) { return other->id == product->id; });
    products_.append(product);
    ProductMeta::instance().hydrate(products_);
    notifyListeners();
    co_return product;
}

QCoro::Task<ProductPtr> DemoStore::ensureProductBarcode(ProductPtr product)
{
    auto self = shared_from_this();
    const quint64 generation = mutationGeneration_;
    const QString id = product->id;
    auto read = std::make_shared<ProductPtr>();
    auto change = mutate([self, id, generation, read] { return self->barcodeAction(id, generation, read); });
    co_await std::move(change);
    // The box is filled even when the generation has changed, so both are checked: a product read
    // for an earlier generation is not handed out.
    if (!current(generation) || !*read)
        throw StateError(QStringLiteral("Session changed. Open the product again."));
    // The reloaded product is the object the store now lists; the one from the answer stands in
    // when the list no longer has this id.
    if (ProductPtr reloaded = productFor(id))
        co_return reloaded;
    co_return *read;
}

QCoro::Task<> DemoStore::barcodeAction(QString productId, quint64 generation, std::shared_ptr<ProductPtr> read)
{
    const QString path = recordPath(QStringLiteral("/products"), productId, QStringLiteral("barcode"));
    // A product keeps the code it was given: a second press changes nothing.
    auto request = ApiClient::instance().post(path, QJsonObject(), ChangeTags::newKey());
    const QJsonObject data = json::map(co_await std::move(request));
    const QJsonObject saved = savedRecord(data, "product");
    if (json::id(saved).isEmpty())
        throw StateError(QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
    auto product = std::make_shared<Product>(readProduct(saved));
    *read = product;
    if (current(generation)) {
        // Both the id asked for and the id answered are removed, so one copy is left even if the
        // two differ.
        products_.removeIf([&](const ProductPtr& other) { return other->id == productId || other->id == product->id; });
        products_.append(product);
        ProductMeta::instance().hydrate(products_);
        notifyListeners();
    }
}

QCoro::Task<bool> DemoStore::adjustProductStock(StockAdjustment adjustment, std::shared_ptr<ChangeIntent> intent)
{
    auto self = shared_from_this();
    static const QStringList reasons{QStringLiteral("purchase"), QStringLiteral("sale"),       QStringLiteral("return"),
                                     QStringLiteral("damage"),   QStringLiteral("adjustment"), QStringLiteral("other")};
    // Reasons are matched without regard to case: "Sale" is sent as "sale", and one not in the
    // list, such as "theft", as "adjustment".
    const QString reason = adjustment.reason.toLower();
    const QJsonObject body{
        {QStringLiteral("quantity"), adjustment.quantity},
        {QStringLiteral("operation"), adjustment.add ? QStringLiteral("add") : QStringLiteral("subtract")},
        {QStringLiteral("reason"), reasons.contains(reason) ? reason : QStringLiteral("adjustment")},
        {QStringLiteral("note"), adjustment.note},
    };
    const QString id = adjustment.productId;
    // The product's id is in the request's path and not in its body. It is added to the input the
    // intent compares, so that the same quantity for another product is a different input.
    QJsonObject input = body;
    input.insert(QStringLiteral("product"), id);
    // After a lost answer the stock is read as it is now, not as the reload right after the loss read it.
    auto reading = resend::readAfresh(self, intent);
    co_await std::move(reading);
    const bool resumed = intent->press(input);
    // Looked up after the wait above, since that read may have replaced the product. The stock
    // before the movement is noted for a new press only: a resumed one must keep the figure from
    // its first press to compare with.
    const ProductPtr product = productFor(id);
    if (!resumed && product)
        intent->setBefore(double(product->stock));
    // The movement whose answer was lost may be in the reloaded stock already: a service that
    // keeps no keys would move it twice. Otherwise the checks hold as for any press.
    const qint64 movement = adjustment.add ? adjustment.quantity : -adjustment.quantity;
    // Say the stock was 10 and an addition of 5 lost its answer. A stock of 15 now equals 10 + 5,
    // so the change is finished as done and nothing is sent. A stock still at 10 goes on to the
    // checks and is sent again.
    if (resumed && intent->lost() && product && intent->before().isDouble() &&
        product->stock == qint64(intent->before().toDouble()) + movement) {
        intent->finish(nullptr);
        changeFound();
        co_return true;
    }
    // Comes after the test for a movement already made. Taking 5 from 8 leaves 3, and a resumed
    // press checked here first would be refused, as 5 is more than 3. False means that nothing was
    // sent; a failed request throws instead.
    if (!product || adjustment.quantity <= 0 || (!adjustment.add && adjustment.quantity > product->stock))
        co_return false;
    auto change = mutate([self, id, body, intent] { return self->stockAction(id, body, intent); });
    co_await std::move(change);
    co_return true;
}

QCoro::Task<> DemoStore::stockAction(QString productId, QJsonObject body, std::shared_ptr<ChangeIntent> intent)
{
    const QString path = recordPath(QStringLiteral("/products"), productId, QStringLiteral("stock"));
    const ChangeIntent::Send send = intent->send(body);
    auto request = ApiClient::instance().patch(path, send.body, send.tags);
    // The failure is kept so that the intent hears of the outcome in one place, with null for
    // success, before the caller sees the error. Rethrowing at once would leave the press
    // unfinished.
    std::exception_ptr failure;
    try {
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    intent->finish(failure);
    if (failure)
        std::rethrow_exception(failure);
}
