#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;

// The billing rules on the store's documents: numbering, duplicates, payments against a bill and
// its paid state. The asynchronous ones change the document in memory, save it through the store
// and put every changed value back when the save fails.
class BillingStore {
public:
    // The paid-status rule, in memory (no save): Cancelled stays; paid within half a paisa of a
    // total above 0 is Paid; anything paid is Partial; nothing paid turns Paid or Partial to Sent.
    static void syncBillStatus(DemoBill& bill);

    static BillPtr billById(const DemoStore& store, const std::optional<QString>& id);
    // How many of `payments` are of this amount, on this day (local) and by this mode: a payment
    // whose answer was lost is in a reloaded bill that holds one more than the bill it was made on.
    static qsizetype paymentsLike(const QList<BillPayment>& payments, Money amount, const QDateTime& date,
                                  const QString& method);
    // The store's party name, else the document's own (trimmed), else the name of the buyer it
    // kept, else "Customer".
    static QString billPartyName(const DemoStore& store, const DemoBill& bill);
    static std::optional<QString> billPartyPhone(const DemoStore& store, const DemoBill& bill);
    // The party a document names as the store holds it; once that party is deleted, the buyer the
    // document kept; none for a document without a ledger party or kept buyer.
    static std::optional<DocumentBuyer> buyerOf(const DemoStore& store, const DemoBill& bill);
    // The seller a document names: the one kept with it once issued; for a draft, or a document
    // without one, the shop as the store holds it now.
    static DocumentSeller sellerOf(const DemoStore& store, const DemoBill& bill);

    // "<prefix>-<year>-<nnn>": one past the highest number of that prefix and year among bills
    // and estimates alike; each prefix starts again at 001 every calendar year.
    static QString nextDocNumber(const DemoStore& store, const QString& prefix);
    // Whether a document other than `editingId` already has this number (case ignored).
    static bool docNumberTaken(const DemoStore& store, const QString& number, const std::optional<QString>& editingId);
    // A new unsaved draft copy with the next number of the source's series.
    static BillPtr duplicateDocument(DemoStore& store, const DemoBill& source);

    // What a payment recorded against a bill is made from, as ChangeIntent compares it.
    static QJsonObject paymentInput(const QString& billId, const QDateTime& date, const QString& method,
                                    const QString& note, Money amount);
    // Each is one change of the bill: `intent` (the dialog's or the confirmation's) sends it again
    // as first made when the same press follows a lost answer, though the reload may already show it.
    static QCoro::Task<> recordBillPayment(std::shared_ptr<DemoStore> store, BillPtr bill, QDateTime date,
                                           QString method, QString note, Money amount,
                                           std::shared_ptr<ChangeIntent> intent);
    // Settles the whole balance with a Cash payment noted "Marked as paid".
    static QCoro::Task<> markBillPaid(std::shared_ptr<DemoStore> store, BillPtr bill,
                                      std::shared_ptr<ChangeIntent> intent);
    // Removes every payment.
    static QCoro::Task<> markBillUnpaid(std::shared_ptr<DemoStore> store, BillPtr bill,
                                        std::shared_ptr<ChangeIntent> intent);
    static QCoro::Task<BillPtr> convertEstimateToBill(std::shared_ptr<DemoStore> store, BillPtr estimate);
};
