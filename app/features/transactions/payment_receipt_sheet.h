#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "features/common/receipt_layout.h"

class AppButton;
class AppCard;
class DemoStore;
class StatusBadge;

namespace transactions {

// A payment's date and time: "05/03/2026" at midnight, else "05/03/2026, 1:07 PM".
QString receiptDateTime(const QDateTime& when);
// "PAYMENT #" and the id upper-cased, cut to its last 8 characters when longer.
QString paymentReceiptNumber(const QString& id);
// "Payment received from City Mart: ₹1,500" (or "paid to"; "Customer" for a removed party), and
// "\nRef: <reference>" when there is one. English: the text leaves the application.
QString paymentShareText(const DemoStore& store, const DemoPayment& payment);
// "Payment receipt" for a completed payment, else "Scheduled payment details".
QString paymentReceiptTitle(const DemoPayment& payment);

// The receipt of one payment as it was given: it does not follow the store.
class PaymentReceiptSheetBody : public QWidget {
    Q_OBJECT
public:
    PaymentReceiptSheetBody(std::shared_ptr<DemoStore> store, DemoPayment payment, QWidget* parent = nullptr);

    const DemoPayment& payment() const { return payment_; }

    // Parts, for tests.
    AppCard* banner() const { return receipt_->header(); }
    Glyph* bannerIcon() const { return receipt_->headerIcon(); }
    Tr* headline() const { return receipt_->headline(); }
    QLabel* amount() const { return receipt_->amount(); }
    QLabel* partyLine() const { return receipt_->partyLine(); }
    ElidedText* number() const { return receipt_->number(); }
    StatusBadge* status() const { return status_; }
    Tr* totalLabel() const { return receipt_->totalLabel(); }
    AppButton* shareButton() const { return share_; }
    // The labels of the rows shown, in order (English), and the value beside one.
    QStringList rowLabels() const { return rowLabels_; }
    std::optional<QString> rowValue(const QString& label) const;

private:
    void addRow(QWidget* box, const QString& label, const UiText& value);

    std::shared_ptr<DemoStore> store_;
    DemoPayment payment_;
    ReceiptLayout* receipt_;
    StatusBadge* status_ = nullptr;
    AppButton* share_;
    QStringList rowLabels_;
    QHash<QString, QLabel*> values_;
};

}  // namespace transactions
