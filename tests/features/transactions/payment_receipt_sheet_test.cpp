// The payment receipt of a ledger row: a copy of the payment it was given, in the words of a
// completed or a planned payment, shared through the receipt share dialog.
#include "transactions_shop_fixture.h"

#include "features/transactions/payment_receipt_sheet.h"
#include "features/transactions/receipt_share.h"
#include "features/transactions/transactions.h"
#include "support/scoped_language.h"
#include "ui/app_card.h"
#include "ui/fields/glyph.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>

namespace transactions_test {
namespace {

using transactions::PaymentReceiptSheetBody;

DemoPayment paymentOf(QString id, QString partyId, QString status, QString direction, QString reference = {})
{
    DemoPayment payment;
    payment.id = std::move(id);
    payment.partyId = std::move(partyId);
    payment.amount = 1500;
    payment.date = QDateTime(QDate(2026, 3, 5), QTime(13, 7));
    payment.direction = std::move(direction);
    payment.mode = QStringLiteral("UPI");
    payment.status = std::move(status);
    payment.reference = std::move(reference);
    return payment;
}

class PaymentReceiptSheet : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        reload();
    }

    PaymentReceiptSheetBody* open(const DemoPayment& payment)
    {
        QCoro::connect(showPaymentReceipt(&w.widget, store, payment), &w.widget, [] {});
        return openBody<PaymentReceiptSheetBody>();
    }

    QString sheetTitle() const { return topRoute()->findChild<Tr*>(QStringLiteral("overlayTitle"))->english(); }
};

TEST(PaymentReceiptTexts, DateAndTime)
{
    const QDate day(2026, 3, 5);
    const struct {
        QTime time;
        const char* shown;
    } cases[] = {
        {QTime(0, 0), "05/03/2026"},
        {QTime(0, 5), "05/03/2026, 12:05 AM"},
        {QTime(12, 0), "05/03/2026, 12:00 PM"},
        {QTime(13, 7), "05/03/2026, 1:07 PM"},
        {QTime(23, 59), "05/03/2026, 11:59 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transactions::receiptDateTime(QDateTime(day, c.time)), c.shown) << c.shown;
}

TEST(PaymentReceiptTexts, NumberIsTheIdsLastEightUpperCased)
{
    EXPECT_EQ(transactions::paymentReceiptNumber("ab12cd34"), "PAYMENT #AB12CD34");
    EXPECT_EQ(transactions::paymentReceiptNumber("64f0c2a1b3d4e5f6a7b8c9d0"), "PAYMENT #A7B8C9D0");
    EXPECT_EQ(transactions::paymentReceiptNumber("104"), "PAYMENT #104");
}

TEST_F(PaymentReceiptSheet, CompletedAndPlannedPaymentsReadDifferently)
{
    const struct {
        QString status;
        QString direction;
        QString title;
        QString headline;
        AppIcon icon;
        QColor banner;
        QString badge;
        BadgeTone tone;
        QString total;
    } cases[] = {
        {"Completed", "Received", "Payment receipt", "Payment successful", AppIcon("check"), AppColors::success,
         "COMPLETED", BadgeTone::success, "Total received"},
        {"Completed", "Paid", "Payment receipt", "Payment successful", AppIcon("check"), AppColors::success,
         "COMPLETED", BadgeTone::success, "Total paid [money out]"},
        {"Scheduled", "Received", "Scheduled payment details", "Payment Scheduled", AppIcon("hourglass_empty"),
         AppColors::muted, "SCHEDULED", BadgeTone::warning, "Planned amount"},
        {"Failed", "Paid", "Scheduled payment details", "Payment Failed", AppIcon("hourglass_empty"), AppColors::muted,
         "FAILED", BadgeTone::warning, "Planned amount"},
    };
    for (const auto& c : cases) {
        PaymentReceiptSheetBody* body = open(paymentOf(remoteId(5), "c1", c.status, c.direction));
        ASSERT_NE(body, nullptr) << qPrintable(c.status);
        EXPECT_EQ(sheetTitle(), c.title);
        EXPECT_EQ(body->headline()->text(), c.headline);
        EXPECT_EQ(body->bannerIcon()->icon(), c.icon);
        EXPECT_EQ(body->banner()->currentBorder(), c.banner);
        EXPECT_EQ(body->status()->shownText(), c.badge);
        EXPECT_EQ(body->status()->tone(), c.tone);
        EXPECT_EQ(body->totalLabel()->english(), c.total);
        EXPECT_EQ(body->partyLine()->text(),
                  c.direction == "Received" ? QString("Received from Asha Stores") : QString("Paid to Asha Stores"));
        closeAllOverlays(w);
    }
}

// A supplier payment's "Total paid" and its direction are the shop's money out: Marathi says
// given, not received and not the "paid" of a bill's status.
TEST_F(PaymentReceiptSheet, ASupplierPaymentSaysMoneyPaidOutInMarathi)
{
    testing_support::ScopedLanguage marathi(QStringLiteral("mr"));
    PaymentReceiptSheetBody* body = open(paymentOf(remoteId(5), "s1", "Completed", "Paid"));
    ASSERT_NE(body, nullptr);
    const QString total = body->totalLabel()->text();
    EXPECT_TRUE(total.contains(QStringLiteral("दिले"))) << total.toStdString();
    EXPECT_FALSE(total.contains(QStringLiteral("मिळाल"))) << total.toStdString();
    const QString direction = body->rowValue(QStringLiteral("Direction")).value_or(QString());
    EXPECT_EQ(direction, QStringLiteral("दिले"));
    EXPECT_NE(direction, trText(QStringLiteral("Paid"))) << "a bill's status reads otherwise";
    closeAllOverlays(w);
}

TEST_F(PaymentReceiptSheet, RowsLeaveOutAnEmptyReferenceAndNotes)
{
    DemoPayment payment = paymentOf(remoteId(5), "s1", "Completed", "Paid");
    PaymentReceiptSheetBody* body = open(payment);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->rowLabels(),
              (QStringList{"Date & time", "Payment method", "Supplier", "Direction", "Status", "Local record ID"}));
    EXPECT_EQ(body->rowValue("Date & time"), "05/03/2026, 1:07 PM");
    EXPECT_EQ(body->rowValue("Supplier"), "Mill Traders");
    EXPECT_EQ(body->rowValue("Local record ID"), remoteId(5));
    EXPECT_EQ(body->number()->text(), "PAYMENT #00000005");
    closeAllOverlays(w);

    payment.reference = "UTR88213";
    payment.notes = "March rent";
    body = open(payment);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->rowLabels(),
              (QStringList{"Reference no.", "Date & time", "Payment method", "Supplier", "Direction", "Status", "Notes",
                           "Local record ID"}));
    EXPECT_EQ(body->rowValue("Reference no."), "UTR88213");
}

TEST_F(PaymentReceiptSheet, ARemovedParty)
{
    const DemoPayment payment = paymentOf(remoteId(5), "gone", "Completed", "Received");
    PaymentReceiptSheetBody* body = open(payment);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->partyLine()->text(), "Received from Removed party");
    EXPECT_EQ(body->rowValue("Customer"), "—");
    EXPECT_EQ(transactions::paymentShareText(*store, payment), "Payment received from Customer: ₹1,500");
}

TEST_F(PaymentReceiptSheet, ShareTextCarriesTheReference)
{
    EXPECT_EQ(transactions::paymentShareText(*store, paymentOf(remoteId(5), "s1", "Completed", "Paid", "UTR88213")),
              "Payment paid to Mill Traders: ₹1,500\nRef: UTR88213");
}

TEST_F(PaymentReceiptSheet, ShowsThePaymentAsGivenAndSharesIt)
{
    payments = QJsonArray{obj(R"({"_id": "000000000000000000000005", "party": {"partyId": "c1"}, "amount": 1500,
                                  "type": "received", "status": "completed"})")};
    reload();
    PaymentReceiptSheetBody* body = open(paymentOf(remoteId(5), "c1", "Completed", "Received", "UTR1"));
    ASSERT_NE(body, nullptr);

    // A reload with the payment changed leaves the receipt as it was opened.
    payments = QJsonArray{obj(R"({"_id": "000000000000000000000005", "party": {"partyId": "c1"}, "amount": 99,
                                  "type": "received", "status": "scheduled"})")};
    reload();
    EXPECT_EQ(body->amount()->text(), "₹1,500");
    EXPECT_EQ(body->status()->shownText(), "COMPLETED");

    QTest::mouseClick(body->shareButton(), Qt::LeftButton);
    auto* share = openBody<transactions::ReceiptShareBody>();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->messageLabel()->text(), "Payment received from Asha Stores: ₹1,500\nRef: UTR1");
    bool subtitleShown = false;
    for (Tr* label : topRoute()->findChildren<Tr*>())
        subtitleShown = subtitleShown || label->english() == "Payment confirmation";
    EXPECT_TRUE(subtitleShown);
}

}  // namespace
}  // namespace transactions_test
