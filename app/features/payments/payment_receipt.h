#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

#include "features/common/receipt_layout.h"

class DemoStore;
class DetailRow;
class EmptyState;
class QStackedLayout;

namespace payments {

// The text a receipt is shared as, in English: "Payment received from City Mart: ₹1500", and
// "\nRef: UTR88213" when the payment has a reference; "Removed party" for a party that is gone.
QString receiptText(const DemoStore& store, const DemoPayment& payment);

// The id's last 8 characters (the whole of a shorter id), upper-cased: "A2B3C4D5", "104".
QString receiptShortId(const QString& id);
// "PAYMENT #" and the short id, as the receipt's strip shows it in English.
QString receiptNumber(const QString& id);
// The sheet's title: "Payment receipt" for a completed payment, else "Payment details".
UiText receiptSheetTitle(const QString& status);
// The header's title: "Payment Successful!" when completed, else "Payment " and the status.
UiText receiptHeadline(const QString& status);
// "Total Received" or "Total Paid" for a completed payment, "Planned amount" otherwise.
UiText receiptTotalLabel(const DemoPayment& payment);

// The live receipt of one payment: it holds the id and looks the payment up in the store at every
// change, so a reload redraws it and a deletion turns it into "Payment not found.".
class PaymentReceiptBody : public QWidget {
    Q_OBJECT
public:
    PaymentReceiptBody(std::shared_ptr<DemoStore> store, QString paymentId, QWidget* parent = nullptr);

    // The store's payment of the id; null once it is gone.
    PaymentPtr payment() const;
    const QString& paymentId() const { return id_; }

    // Parts, for tests.
    EmptyState* notFound() const { return notFound_; }
    ReceiptLayout* receipt() const { return receipt_; }
    Glyph* headerIcon() const { return receipt_->headerIcon(); }
    Tr* headline() const { return receipt_->headline(); }
    MoneyText* amount() const { return receipt_->amount(); }
    QLabel* partyLine() const { return receipt_->partyLine(); }
    ElidedText* number() const { return receipt_->number(); }
    StatusBadge* badge() const { return receipt_->badge(); }
    Tr* totalLabel() const { return receipt_->totalLabel(); }
    MoneyText* total() const { return receipt_->total(); }
    // The detail rows shown now, by their (English) labels, in order.
    QStringList shownRows() const;
    // The row of a label ("Date & Time", "UPI ID", ...); null when it is not shown.
    DetailRow* row(const QString& label) const;

private:
    void refresh();
    DetailRow* addRow(const QString& key);
    void showRow(const QString& key, const QString& label, const UiText& value, bool shown);

    std::shared_ptr<DemoStore> store_;
    QString id_;
    QStackedLayout* stack_;
    EmptyState* notFound_;
    ReceiptLayout* receipt_;
    QList<QString> rowKeys_;
    QHash<QString, DetailRow*> rows_;
};

}  // namespace payments
