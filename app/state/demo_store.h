#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The arguments of DemoStore::adjustProductStock, named at the call:
// store->adjustProductStock({.add = true, .productId = id, .quantity = 5, .reason = "Purchase"}).
struct StockAdjustment {
    bool add = true;  // false takes stock out
    QString note{};
    QString productId{};
    qint64 quantity = 0;
    QString reason{};
};

// The in-memory copy of the signed-in shop's business data. It loads everything with refresh()
// and changes data only through its operations, one change at a time: send, put the saved record
// in place, reload everything, notify.
//
// Always held by shared_ptr (create()): every running operation keeps the store alive until it
// ends, so closing the workspace (dispose) never destroys it under a coroutine.
// The records of one list as a reload read them (defined with the reload).
struct ReloadedList;
class ChangeIntent;
class EarlierRecords;
class EntryOrder;
struct LedgerSource;
class PartyFacts;

class DemoStore : public QObject, public std::enable_shared_from_this<DemoStore> {
    Q_OBJECT
    struct Key {
        explicit Key() = default;
    };

public:
    explicit DemoStore(Key);
    static std::shared_ptr<DemoStore> create();

    // ---- state ----
    const QString& businessName() const { return businessName_; }
    const QString& ownerName() const { return ownerName_; }
    const QString& phone() const { return phone_; }
    const QString& state() const { return state_; }
    const QString& email() const { return email_; }
    const QString& gstin() const { return gstin_; }  // empty while the shop's GST is off
    const QString& address() const { return address_; }
    const QString& termsAndConditions() const { return termsAndConditions_; }
    // The account store writes these three from the account's profile, without a notification.
    void setBusinessName(const QString& value) { businessName_ = value; }
    void setOwnerName(const QString& value) { ownerName_ = value; }
    void setPhone(const QString& value) { phone_ = value; }

    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }
    // A change whose answer was lost was found in the reloaded lists: the error that says the
    // service may not have received it goes.
    void changeFound();
    // How the reload after the last change failed, when the change itself succeeded; null otherwise.
    std::exception_ptr reloadAfterChangeFailure() const { return reloadAfterChangeFailure_; }
    // List path -> the service's message, for each list refused with 403 in the last reload.
    const QMap<QString, QString>& forbiddenMessages() const { return forbiddenMessages_; }
    // The same messages in the order the refusals arrived (the lists are read side by side).
    QStringList forbiddenMessagesInOrder() const;
    quint64 refreshGeneration() const { return refreshGeneration_; }
    quint64 mutationGeneration() const { return mutationGeneration_; }
    // Counts the changes of the records' content: a view built at the same count need not rebuild
    // what it read from them when the store notifies only that a save or load started or ended.
    quint64 contentGeneration() const { return contentGeneration_; }
    bool disposed() const { return disposed_; }
    // A list of more pages than this fails the reload: beyond what the client can hold (five
    // times the largest shop seen), whatever the service says its page count is.
    static constexpr int defaultMaxListPages = 5000;
    void setMaxListPages(int pages) { maxListPages_ = pages; }  // tests

    // The lists are refilled in place at every reload: a reference stays valid.
    const QList<PartyPtr>& parties() const { return parties_; }  // customers, then suppliers
    const QList<EntryPtr>& entries() const { return entries_; }
    const QList<BillPtr>& bills() const { return bills_; }  // bills, then estimates
    const QList<ProductPtr>& products() const { return products_; }
    const QStringList& categories() const { return categories_; }
    const QList<StockMovement>& movements() const { return movements_; }
    const QList<ReminderPtr>& reminders() const { return reminders_; }
    const QList<DefaulterPtr>& defaulters() const { return defaulters_; }
    const QList<PaymentPtr>& payments() const { return payments_; }
    // For the payment and reminder services: a saved record the reload did not bring.
    void appendPayment(PaymentPtr payment)
    {
        partyFacts_.reset();  // a payment without a stored entry counts in the balances
        payments_.append(std::move(payment));
    }
    // For the payment service: a saved record in place of the stored one with its id. A new
    // pointer, never a write into the old record: an index built off the window's thread may be
    // reading it.
    void replacePayment(const PaymentPtr& payment)
    {
        partyFacts_.reset();
        for (PaymentPtr& stored : payments_) {
            if (stored->id == payment->id)
                stored = payment;
        }
    }
    void appendReminder(ReminderPtr reminder) { reminders_.append(std::move(reminder)); }

    // ---- reading ----
    QString nextId();
    PartyPtr partyFor(const QString& id) const;
    ProductPtr productFor(const QString& id) const;
    // {"partyId", "partyType", "name", "phone"}; StateError "Select an existing party." otherwise.
    QJsonObject partyPayload(const QString& partyId) const;
    double balanceFor(const QString& partyId) const;
    // balanceFor of the party at `position` in parties() (its id's first party has the balance),
    // read by position: a look-up per party of a large shop holds the window's thread.
    Money balanceAt(qsizetype position) const;
    // The parties, entries and payments as they are now, to be read off the window's thread.
    LedgerSource ledgerSource() const;
    // Each party's balance, newest entry and search keys, read once per content of the lists.
    const PartyFacts& partyFacts() const;
    // The same, for holding past a change of the lists: then only its texts may still be read.
    std::shared_ptr<const PartyFacts> partyFactsShared() const;
    // The facts if they are made already (a reload makes them aside); none: not made yet.
    std::shared_ptr<const PartyFacts> partyFactsIfMade() const { return partyFacts_; }
    // The entries newest first, with their totals, read once per content of the entries: a reload
    // makes it aside. None: not made for the entries as they are now.
    std::shared_ptr<const EntryOrder> entryOrderIfMade() const;
    // The same, made here when it is not made yet (a large shop's is made on a worker, then kept).
    std::shared_ptr<const EntryOrder> entryOrder() const;
    // An order made off the window's thread: kept when it is of the entries as they are now.
    void keepEntryOrder(std::shared_ptr<const EntryOrder> order) const;
    double receivable() const;
    double payable() const;
    double inventoryValue() const;
    // Newest first.
    QList<StockMovement> stockHistoryFor(const QString& productId) const;

    // ---- loading and lifecycle ----
    // Reloads everything; fails (after recording `error`) when the reload fails.
    QCoro::Task<> refresh();
    // Sign-out: empties everything; running work drops its results.
    void clear();
    // The workspace closed: final. Nothing notifies any more; changes are refused.
    void dispose();
    // Notifies that the records may have changed (they count as changed).
    void notifyListeners();

    // The version ("updatedAt" text) of the record with this id, empty when the store has none.
    QString versionOf(const QString& id) const;

    // ---- changes ----
    // A save sends the record's own version with an update. `intent` is the screen's change (see
    // ChangeIntent), never null: a press after a lost answer sends that change again. An update refused because the
    // record changed elsewhere reloads, gives the caller's record the reloaded version and fails with RecordChanged.
    QCoro::Task<> saveParty(PartyPtr party, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveEntry(EntryPtr entry, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveBill(BillPtr bill, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveProduct(ProductPtr product, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveReminder(ReminderPtr reminder, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveDefaulter(DefaulterPtr defaulter, std::shared_ptr<ChangeIntent> intent);

    QCoro::Task<> deleteParty(QString id);
    QCoro::Task<> deleteEntry(QString id);
    QCoro::Task<> deleteBill(QString id);
    QCoro::Task<> deleteProduct(QString id);
    QCoro::Task<> deleteReminder(QString id);
    QCoro::Task<> deleteDefaulter(QString id);
    QCoro::Task<> deletePayment(QString id);

    // Turns an estimate into a bill; the result is the store's copy of the new bill.
    QCoro::Task<BillPtr> convertEstimate(BillPtr estimate);
    // Finds a product by a scanned or typed code. Not a change: may run while one is saved.
    QCoro::Task<ProductPtr> lookupProductCode(QString code);
    // Has the service give the product a code.
    QCoro::Task<ProductPtr> ensureProductBarcode(ProductPtr product);
    // False, with nothing sent, for an unknown product, a quantity of 0 or less, or taking out
    // more than is in stock (not checked when `intent` sends again a movement whose answer was
    // lost: the reloaded stock may already hold it).
    QCoro::Task<bool> adjustProductStock(StockAdjustment adjustment, std::shared_ptr<ChangeIntent> intent);

signals:
    void changed();

private:
    // Notifies that only `loading`, `saving` or `error` changed: the records are as they were.
    void notifyBusy();
    struct Fetched;
    struct Snapshot;
    struct SnapshotRead;

    QCoro::Task<Fetched> fetchAll(quint64 generation);
    // One list read page by page; each page's bytes become records on a worker thread, which
    // takes the record of `earlier` where one came unchanged (none: every record is read).
    QCoro::Task<ReloadedList> all(int list, quint64 generation, std::shared_ptr<const EarlierRecords> earlier);
    static Snapshot readSnapshot(Fetched fetched);
    void apply(Snapshot snapshot);
    // The sum of the positive balances of the parties of `kind`.
    double outstanding(PartyKind kind) const;
    // The position of the first party with `id` in parties_, or -1.
    qsizetype positionOf(const QString& id) const;

    QCoro::Task<> mutate(std::function<QCoro::Task<>()> action);
    QCoro::Task<QJsonObject> save(QString path, QString id, QJsonObject body, QString version,
                                  std::shared_ptr<ChangeIntent> intent);
    void swapSaved(const QString& path, const QString& oldId, const QString& newId, const QJsonObject& record);
    QCoro::Task<QJsonValue> deleteRemote(QString path, QString id);
    void dropEverywhere(const QString& id);
    bool current(quint64 mutationGeneration) const;

    QCoro::Task<> savePartyAction(PartyPtr party, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveEntryAction(EntryPtr entry, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveBillAction(BillPtr bill, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveProductAction(ProductPtr product, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveReminderAction(ReminderPtr reminder, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> saveDefaulterAction(DefaulterPtr defaulter, std::shared_ptr<ChangeIntent> intent);
    QCoro::Task<> deleteAction(QString collection, QString id);
    QCoro::Task<> convertAction(BillPtr estimate, quint64 generation, std::shared_ptr<BillPtr> converted);
    QCoro::Task<> barcodeAction(QString productId, quint64 generation, std::shared_ptr<ProductPtr> read);
    QCoro::Task<> stockAction(QString productId, QJsonObject body, std::shared_ptr<ChangeIntent> intent);

    qint64 idCounter_ = 100;
    QString businessName_;
    QString ownerName_;
    QString phone_;
    QString state_;
    QString email_;
    QString gstin_;
    QString address_;
    QString termsAndConditions_;
    bool loading_ = false;
    bool saving_ = false;
    std::optional<QString> error_;
    std::optional<QString> lostChangeError_;  // error_ as it said that a change's answer was lost
    std::exception_ptr reloadAfterChangeFailure_;
    QMap<QString, QString> forbiddenMessages_;
    QStringList forbiddenPathsInOrder_;
    quint64 refreshGeneration_ = 0;
    quint64 mutationGeneration_ = 0;
    quint64 contentGeneration_ = 0;
    bool disposed_ = false;
    int maxListPages_ = defaultMaxListPages;
    QList<PartyPtr> parties_;
    QList<EntryPtr> entries_;
    QList<BillPtr> bills_;
    QList<ProductPtr> products_;
    QStringList categories_;
    QList<StockMovement> movements_;
    QList<ReminderPtr> reminders_;
    QList<DefaulterPtr> defaulters_;
    QList<PaymentPtr> payments_;
    // By list: the records the last reload read of the large lists, for the next one to take.
    std::vector<std::shared_ptr<const EarlierRecords>> earlierRecords_;
    // Of the lists as they are; dropped by any change to the parties or entries.
    mutable std::shared_ptr<const PartyFacts> partyFacts_;
    // Each party id's first position in parties_; dropped by any change to the parties.
    mutable std::shared_ptr<const QHash<QString, qsizetype>> partyIndex_;
    // Of the entries it holds (EntryOrder::madeFrom): any change to the entries outdates it.
    mutable std::shared_ptr<const EntryOrder> entryOrder_;
};

// The text a failure shows as the store's error: the message of a service or state error, any
// other error's own text. English; screens show it through the translations.
QString storeErrorText(std::exception_ptr failure);
