#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppDatePickerField;
class AppTextField;
class ChangeIntent;
class DemoStore;
class FormScope;
template <typename T>
class AppDropdown;

namespace billing {

// The amount typed into "Amount received", checked against the balance due: not a number,
// not above 0, or more than half a paisa above the balance gives the message to show.
std::optional<UiText> paymentAmountError(const QString& text, Money balanceDue);

// The modes a bill payment is recorded with, as shown and stored.
QStringList billPaymentModes();

// "<number>  ·  Due <balance due>", the dialog's subtitle.
UiText paymentDialogSubtitle(const DemoBill& bill);

// The body of the "Record payment" dialog. It holds the bill's id: the balance it checks and shows
// and the bill it records on are the store's current copy, so a reload while it is open never
// records against a stale one; a bill that leaves the store closes the dialog with "Document not
// found". A press after a lost answer first reloads the bill: holding the payment, it was recorded.
class RecordPaymentForm : public QWidget {
    Q_OBJECT
public:
    RecordPaymentForm(std::shared_ptr<DemoStore> store, QString billId, QWidget* parent = nullptr);

    // Validates, then records the payment (a second press while one saves goes to the store,
    // which refuses it).
    void save();
    // The store's current copy of the bill.
    BillPtr bill() const;
    QDateTime paymentDate() const { return date_; }

    AppTextField* amountField() const { return amount_; }
    AppDatePickerField* dateField() const { return dateField_; }
    AppDropdown<QString>* modeField() const { return mode_; }
    AppTextField* noteField() const { return note_; }
    AppButton* fullAmountButton() const { return full_; }

private:
    // The payment of a press, as the reloaded bill would hold it, and how many such payments the
    // bill held before it.
    struct Sent {
        Money amount;
        QDateTime date;
        QString mode;
        qsizetype before = 0;
    };

    static QCoro::Task<> saveWork(QPointer<RecordPaymentForm> form, std::shared_ptr<DemoStore> store, BillPtr bill,
                                  QDateTime date, QString mode, QString note, Money amount,
                                  std::shared_ptr<ChangeIntent> change);
    // After a lost answer: reloads, and either finds the payment in the bill or sends it anew.
    static QCoro::Task<> resendWork(QPointer<RecordPaymentForm> form, std::shared_ptr<DemoStore> store);
    // Validates and sends the typed payment as a change of the bill as the store holds it now.
    void send();
    // The success toast of a recorded payment, then the dialog closes.
    void recorded(const BillPtr& bill, Money amount);
    // Whether a press made now goes on with the change still being sent.
    bool resending(const QString& amountText) const;
    void follow();

    std::shared_ptr<DemoStore> store_;
    QString billId_;
    QDateTime date_;
    QString modeValue_ = QStringLiteral("Cash");
    FormScope* form_;
    AppTextField* amount_;
    AppButton* full_;
    AppDatePickerField* dateField_;
    AppDropdown<QString>* mode_;
    AppTextField* note_ = nullptr;
    // The payment of this dialog, kept while a press is sent; after a lost answer one that the
    // reloaded bill does not hold is made anew from that bill.
    std::shared_ptr<ChangeIntent> change_;
    // The payment last sent.
    std::optional<Sent> sent_;
};

// Opens the dialog for a bill with a balance due; completes when it closes.
QCoro::Task<> showRecordPayment(QWidget* context, std::shared_ptr<DemoStore> store, BillPtr bill);

}  // namespace billing
