#pragma once

#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/payment_service.h"
#include "state/records.h"
#include "state/support_ticket.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A new record pressed again after its answer was lost: a service that keeps no keys would store
// it twice, so the screen first looks for it in the list, read again at that press (readAfresh).
// One rule for every kind: the record the change made matches what was sent and was not in the
// list before the first press.
// What was in the list is told by the ids of the records that already matched when the change
// was first pressed, read from the list as it was then (kept shared, never copied: a large shop
// holds hundreds of thousands of entries) only once an answer is lost, and a record that matched
// before is never taken for this change's.
namespace resend {

template <typename Record>
const QString& idOf(const Record& record)
{
    if constexpr (requires(const Record& r) { r.displayId; })
        return record.displayId;
    else
        return record.id;
}

// The record of `list` made by the intent's change whose answer was lost, or null.
template <typename Ptr, typename Match>
Ptr sentIn(const ChangeIntent& intent, const QList<Ptr>& list, const Match& matches)
{
    if (!intent.lost() || !intent.notedBefore())
        return nullptr;
    for (const Ptr& record : list) {
        if (record && matches(*record) && !intent.matchedBefore().contains(idOf(*record)))
            return record;
    }
    return nullptr;
}

// A press of a create made from `input` (what the user entered). Pressed again as it was first
// sent after its answer was lost, and found in the reloaded list: that record, and the change
// ends (nothing is to be sent). Otherwise null: the press has started, and a new change has
// noted the records that already match; the screen's checks follow, then the store sends the
// change (the kept one under its key when the press resends it).
template <typename Ptr, typename Match>
Ptr press(ChangeIntent& intent, const QJsonObject& input, const QList<Ptr>& list, const Match& matches)
{
    if (intent.lost() && intent.resends(input)) {
        if (Ptr found = sentIn(intent, list, matches)) {
            intent.finish(nullptr);
            return found;
        }
    }
    if (!intent.press(input)) {
        // The list as it is now is kept (it shares the store's, nothing is copied) and read only
        // after a lost answer: a press of a large shop never waits for a pass over every entry.
        intent.noteMatchedBefore([list, matches]() {
            QStringList ids;
            for (const Ptr& record : list) {
                if (record && matches(*record))
                    ids.append(idOf(*record));
            }
            return ids;
        });
    }
    return nullptr;
}

// A press after a lost answer reads the lists afresh before it looks: a service that stored the
// change only after the client gave up (a time-out, not a refusal) holds it only now, and the
// reload made right after the loss did not see it. Nothing is read on any other press. A failed
// read fails the press, and nothing is sent: the lists could not tell whether the change was made.
QCoro::Task<> readAfresh(std::shared_ptr<DemoStore> store, std::shared_ptr<ChangeIntent> intent);
// The same for a kind kept outside the store: `read` reads its list again.
QCoro::Task<> readAfresh(std::shared_ptr<ChangeIntent> intent, std::function<QCoro::Task<>()> read);

// press() for a list of the store, on the lists as readAfresh left them at this press (for a
// screen whose checks read the lists before it presses): found, the store's error that says the
// service may not have received the change goes with it.
template <typename Ptr, typename Match>
Ptr pressRead(DemoStore& store, ChangeIntent& intent, const QJsonObject& input, const QList<Ptr>& list,
              const Match& matches)
{
    Ptr found = press(intent, input, list, matches);
    if (found)
        store.changeFound();
    return found;
}

// The press of a create on a list of the store: readAfresh, then press() on `list` as read.
template <typename Ptr, typename Match>
QCoro::Task<Ptr> press(std::shared_ptr<DemoStore> store, std::shared_ptr<ChangeIntent> intent, QJsonObject input,
                       const QList<Ptr>& (DemoStore::*list)() const, Match matches)
{
    auto reading = readAfresh(store, intent);
    co_await std::move(reading);
    co_return pressRead(*store, *intent, input, ((*store).*list)(), matches);
}

// What each kind's new record is found by, from the record as it was sent.
// An entry: its party, type, amount, remark, and its date as the service reads the text sent.
std::function<bool(const LedgerEntry&)> entryLike(const LedgerEntry& sent);
// A product: its name and price.
std::function<bool(const Product&)> productLike(const Product& sent);
// A reminder: its party, amount and due day.
std::function<bool(const DemoReminder&)> reminderLike(const QString& partyId, double amount, const QDateTime& due);
// A payment: its party, amount, direction, mode, and the day the service dates it by (the day
// sent, or for a status sent without one the day of the press).
std::function<bool(const DemoPayment&)> paymentLike(const DemoPayment& sent);
// A defaulter report: its customer and due amount.
std::function<bool(const DemoDefaulter&)> reportLike(const DemoDefaulter& sent);
// A support ticket: its subject and message.
std::function<bool(const SupportTicket&)> ticketLike(const QString& subject, const QString& message);
// A party: its kind, name and phone.
std::function<bool(const Party&)> partyLike(const Party& sent);
// A bill or estimate: its kind, number and party (a walk-in customer's by name).
std::function<bool(const DemoBill&)> billLike(const DemoBill& sent);

// A new reminder saved through the store by this rule, pressed from `input`: the reminder found
// after a lost answer (nothing sent) or the one saved.
QCoro::Task<ReminderPtr> saveNewReminder(std::shared_ptr<DemoStore> store, ReminderPtr reminder, QJsonObject input,
                                         std::shared_ptr<ChangeIntent> intent);
// The same for a new payment, saved through the payment service.
QCoro::Task<PaymentPtr> saveNewPayment(std::shared_ptr<DemoStore> store, PaymentPtr payment, QJsonObject input,
                                       std::shared_ptr<ChangeIntent> intent, PaymentSaveOptions options = {});

}  // namespace resend
