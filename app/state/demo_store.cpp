/*
 * Serves reads over the shop's in-memory lists and empties or closes the store. Look-ups by party
 * id go through positionOf() and balances through partyFacts(); both build their result on first
 * use and keep it in a mutable member until a change to the lists drops it. receivable() and
 * payable() add up balanceAt() over the parties. clear() and dispose() raise the generation
 * counters, so a running change finds its own count outdated and leaves the store alone.
 */
#include "state/demo_store.h"

#include "api/api_exception.h"
#include "core/let_go_aside.h"
#include "core/stall_watch.h"
#include "core/state_error.h"
#include "state/defaulter_meta.h"
#include "state/entry_order.h"
#include "state/ledger_source.h"
#include "state/party_facts.h"
#include "state/product_meta.h"

#include <algorithm>
#include <utility>

// An exception_ptr can't be inspected directly, so it is rethrown and sorted by type. `failure`
// must not be null: rethrowing a null one is undefined behaviour.
QString storeErrorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error.message();
    } catch (const StateError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

DemoStore::DemoStore(Key) {}

std::shared_ptr<DemoStore> DemoStore::create()
{
    // make_shared needs a public constructor; the private Key keeps other code from calling it and
    // so from holding a store outside a shared_ptr.
    return std::make_shared<DemoStore>(Key());
}

void DemoStore::notifyListeners()
{
    // Raised before the signal, so a listener comparing contentGeneration() already sees the new
    // count.
    ++contentGeneration_;
    notifyBusy();
}

void DemoStore::notifyBusy()
{
    const stall_watch::Scope watched("store change, every listener");
    if (!disposed_)
        emit changed();
}

QString DemoStore::nextId()
{
    // The first id is "100", the next "101"; clear() doesn't set the counter back.
    return QString::number(idCounter_++);
}

qsizetype DemoStore::positionOf(const QString& id) const
{
    // Screens ask for a party per row of lists of a hundred thousand entries.
    if (!partyIndex_)
        partyIndex_ = indexPartyIds(parties_);
    return partyIndex_->value(id, -1);
}

PartyPtr DemoStore::partyFor(const QString& id) const
{
    const qsizetype at = positionOf(id);
    return at < 0 ? nullptr : parties_.at(at);
}

LedgerSource DemoStore::ledgerSource() const
{
    if (!partyIndex_)
        partyIndex_ = indexPartyIds(parties_);
    return {parties_, entries_, payments_, partyIndex_};
}

ProductPtr DemoStore::productFor(const QString& id) const
{
    for (const ProductPtr& product : products_) {
        if (product->id == id)
            return product;
    }
    return nullptr;
}

QJsonObject DemoStore::partyPayload(const QString& partyId) const
{
    const PartyPtr party = partyFor(partyId);
    if (!party)
        throw StateError(QStringLiteral("Select an existing party."));
    return QJsonObject{{QStringLiteral("partyId"), partyId},
                       {QStringLiteral("partyType"), partyKindName(party->kind)},
                       {QStringLiteral("name"), party->name},
                       {QStringLiteral("phone"), party->phone}};
}

double DemoStore::balanceFor(const QString& partyId) const
{
    if (const qsizetype at = positionOf(partyId); at >= 0)
        return balanceAt(at).rupees();
    // An id without a party still gets a balance, from its entries alone.
    Money balance;
    for (const EntryPtr& entry : entries_) {
        if (entry->partyId == partyId) {
            const Money amount = Money::fromRupees(entry->amount);
            balance += entry->increases ? amount : -amount;
        }
    }
    return balance.rupees();
}

const PartyFacts& DemoStore::partyFacts() const
{
    // The reference lasts only while partyFacts_ holds these facts; partyFactsShared() outlives a
    // change of the lists.
    return *partyFactsShared();
}

std::shared_ptr<const PartyFacts> DemoStore::partyFactsShared() const
{
    if (!partyFacts_)
        partyFacts_ = PartyFacts::of(parties_, entries_, payments_);
    return partyFacts_;
}

std::shared_ptr<const EntryOrder> DemoStore::entryOrderIfMade() const
{
    // A change to the entries needn't reset the order: madeFrom() rejects one made from other
    // entries.
    return entryOrder_ && entryOrder_->madeFrom(entries_) ? entryOrder_ : nullptr;
}

std::shared_ptr<const EntryOrder> DemoStore::entryOrder() const
{
    if (!entryOrder_ || !entryOrder_->madeFrom(entries_))
        letGoAside(std::exchange(entryOrder_, EntryOrder::following(entryOrder_, entries_)));
    return entryOrder_;
}

void DemoStore::keepEntryOrder(std::shared_ptr<const EntryOrder> order) const
{
    // The one replaced may hold the last references to a list of records the store let go of.
    if (order && order->madeFrom(entries_))
        letGoAside(std::exchange(entryOrder_, std::move(order)));
}

double DemoStore::receivable() const
{
    return outstanding(PartyKind::customer);
}

double DemoStore::payable() const
{
    return outstanding(PartyKind::supplier);
}

Money DemoStore::balanceAt(qsizetype position) const
{
    // The service's own balance wins (read to the paisa; one that is not a number is absent).
    const PartyFacts& facts = partyFacts();
    // With the same id at positions 3 and 7, both read the balance of position 3.
    const qsizetype first = facts.at(position).first;
    const Party& found = *parties_[first];
    return found.serviceBalance ? Money::fromRupees(*found.serviceBalance) : facts.at(first).ledgerBalance;
}

double DemoStore::outstanding(PartyKind kind) const
{
    Money sum;
    for (qsizetype at = 0; at < parties_.size(); ++at) {
        // A negative balance counts as zero instead of lowering the total: 500, -200 and 300 give
        // 800.
        if (parties_[at]->kind == kind)
            sum += std::max(Money(), balanceAt(at));
    }
    return sum.rupees();
}

double DemoStore::inventoryValue() const
{
    Money sum;
    for (const ProductPtr& product : products_)
        sum += Money::times(static_cast<double>(product->stock), product->price);
    return sum.rupees();
}

QList<StockMovement> DemoStore::stockHistoryFor(const QString& productId) const
{
    QList<StockMovement> history;
    for (const StockMovement& movement : movements_) {
        if (movement.productId == productId)
            history.append(movement);
    }
    // Stable, so movements of equal date keep their order in movements_.
    std::stable_sort(history.begin(), history.end(),
                     [](const StockMovement& a, const StockMovement& b) { return a.date > b.date; });
    return history;
}

// ---- lifecycle ----

void DemoStore::clear()
{
    // Running changes compare this count after each wait; once it moves, they no longer write
    // their results here.
    ++refreshGeneration_;
    ++mutationGeneration_;
    forbiddenMessages_.clear();
    forbiddenPathsInOrder_.clear();
    parties_.clear();
    entries_.clear();
    partyFacts_.reset();
    partyIndex_.reset();
    entryOrder_.reset();
    bills_.clear();
    products_.clear();
    categories_.clear();
    movements_.clear();
    reminders_.clear();
    defaulters_.clear();
    payments_.clear();
    earlierRecords_.clear();
    // Swapped without a signal: listeners hear of it below, when everything is already empty.
    ProductMeta::instance().replaceQuietly({});
    DefaulterMeta::instance().replaceQuietly({});
    for (QString* text :
         {&businessName_, &ownerName_, &phone_, &state_, &email_, &gstin_, &address_, &termsAndConditions_})
        text->clear();
    error_.reset();
    loading_ = false;
    // A change still running won't reset this, as its generation is outdated; left true, it would
    // make mutate() refuse every later change.
    saving_ = false;
    ProductMeta::instance().notifyListeners();
    DefaulterMeta::instance().notifyListeners();
    notifyListeners();
}

void DemoStore::dispose()
{
    // From here mutate() refuses changes and notifyBusy() emits nothing; the records themselves
    // stay in place.
    disposed_ = true;
    ++refreshGeneration_;
    ++mutationGeneration_;
    disconnect(this, nullptr, nullptr, nullptr);
}
