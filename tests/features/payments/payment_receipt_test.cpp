// The live receipt: it follows the store, tells statuses and directions apart, and shares the
// payment as text or the service's PDF.
#include "payments_fixture.h"

#include "support/detached_tasks.h"

#include "features/payments/payment_receipt.h"
#include "features/payments/payments.h"
#include "shell/workspace.h"
#include "ui/detail_row.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/glyph.h"
#include "ui/interactive.h"
#include "ui/money_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QFile>
#include <QLabel>

namespace payments_test {
namespace {

using payments::PaymentReceiptBody;

// The trailing Z marks the time as UTC. The receipt shows local time, so expected texts go through
// localPaidAt() and hold in whatever time zone the tests run.
const QString kPaidAt = QStringLiteral("2026-03-05T04:00:00.000Z");

QDateTime localPaidAt()
{
    return QDateTime::fromString(kPaidAt, Qt::ISODateWithMs).toLocalTime();
}

// Opens the receipt over two stored payments that differ in direction, status and mode. Number 1
// is a completed UPI payment from the customer, number 2 a planned bank transfer to the supplier.
// Tests change the payments list and call reload() to see the open receipt follow the store.
class Receipt : public PaymentsFixture {
protected:
    void SetUp() override
    {
        PaymentsFixture::SetUp();
        customers = QJsonArray{customer("c1", "City Mart")};
        suppliers = QJsonArray{supplier("s1", "Metro Supplies")};
        QJsonObject completed = payment(remoteId(1), "c1", 1500, "received", "completed", "upi", kPaidAt);
        completed.insert("upiId", "citymart@okaxis");
        QJsonObject planned = payment(remoteId(2), "s1", 250.5, "paid", "pending", "bank_transfer", kPaidAt);
        // The service's status stays "pending"; it is the planned date that makes the app treat
        // this payment as Scheduled, as the second test shows.
        planned.insert("scheduledAt", "2026-03-20T00:00:00.000Z");
        planned.insert("referenceNo", "UTR77");
        planned.insert("notes", "March rent");
        payments = QJsonArray{completed, planned};
        reload();
    }

    // Looks the payment up afresh on each call, so after a reload it gives the store's present
    // copy. The result is null when the id is no longer listed.
    PaymentPtr stored(int n) const
    {
        for (const PaymentPtr& p : store->payments()) {
            if (p->id == remoteId(n))
                return p;
        }
        return nullptr;
    }

    // The dialog's task runs on in the background until the receipt closes, and its end sets
    // closed. That leaves the test free to press buttons in the meantime.
    PaymentReceiptBody* open(const PaymentPtr& p)
    {
        closed = false;
        QCoro::connect(showPaymentReceiptDialog(&w.widget, store, p), &w.widget, [this] { closed = true; });
        return openBody<PaymentReceiptBody>();
    }

    // The title belongs to the overlay around the body, so it is looked up in the route.
    QString sheetTitle() const { return topRoute()->findChild<Tr*>(QStringLiteral("overlayTitle"))->english(); }
    // A missing row gives a marker text, so a failed comparison says what is wrong instead of
    // crashing on a null row.
    static QString value(PaymentReceiptBody* body, const QString& label)
    {
        DetailRow* row = body->row(label);
        return row ? row->valueWidget()->text() : QStringLiteral("<no row>");
    }

    bool closed = false;
};

TEST_F(Receipt, ACompletedPaymentFromACustomer)
{
    PaymentReceiptBody* body = open(stored(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(sheetTitle(), "Payment receipt");
    EXPECT_EQ(body->headline()->english(), "Payment Successful!");
    EXPECT_EQ(body->headerIcon()->icon(), AppIcon("check_circle"));
    EXPECT_EQ(body->headerIcon()->color(), AppColors::success);
    EXPECT_EQ(body->amount()->value(), 1500);
    EXPECT_EQ(body->partyLine()->text(), "Received from City Mart");
    // The number is made from the last eight characters of the id.
    EXPECT_EQ(body->number()->text(), "PAYMENT #00000001");
    EXPECT_EQ(body->badge()->shownText(), "Completed");
    EXPECT_EQ(body->badge()->tone(), BadgeTone::success);
    // Rows for optional data appear just where the payment has some: this one has a UPI id but no
    // reference or notes, and the bank transfer in the next test is the reverse.
    EXPECT_EQ(body->shownRows(),
              (QStringList{"Date & Time", "Payment Method", "UPI ID", "Customer", "Direction", "Status"}));
    EXPECT_EQ(value(body, "Date & Time"), fmtDay(localPaidAt()) + ", " + fmtTime(localPaidAt()));
    EXPECT_EQ(value(body, "UPI ID"), "citymart@okaxis");
    EXPECT_EQ(value(body, "Customer"), "City Mart");
    EXPECT_EQ(body->totalLabel()->english(), "Total Received");
    EXPECT_EQ(body->total()->value(), 1500);
}

TEST_F(Receipt, AScheduledBankTransferToASupplier)
{
    PaymentReceiptBody* body = open(stored(2));
    EXPECT_EQ(sheetTitle(), "Payment details");
    EXPECT_EQ(body->headline()->english(), "Payment Scheduled");
    EXPECT_EQ(body->headerIcon()->icon(), AppIcon("event"));
    EXPECT_EQ(body->headerIcon()->color(), AppColors::warning);
    EXPECT_EQ(body->badge()->tone(), BadgeTone::warning);
    EXPECT_EQ(body->partyLine()->text(), "Paid to Metro Supplies");
    // The order is part of the check: the reference comes first and the notes last.
    EXPECT_EQ(
        body->shownRows(),
        (QStringList{"UTR / Ref no.", "Date & Time", "Payment Method", "Supplier", "Direction", "Status", "Notes"}));
    EXPECT_EQ(value(body, "UTR / Ref no."), "UTR77");
    EXPECT_EQ(value(body, "Payment Method"), "Bank Transfer");
    // Only a day is known for a planned payment, so no time of day is shown.
    EXPECT_EQ(value(body, "Date & Time"), fmtDay(stored(2)->date)) << "no paid time: the day alone";
    EXPECT_EQ(value(body, "Notes"), "March rent");
    EXPECT_EQ(body->totalLabel()->english(), "Planned amount");
}

TEST_F(Receipt, AReloadRedrawsItAndADeletionLeavesNothingToShare)
{
    PaymentReceiptBody* body = open(stored(2));
    // Completed elsewhere: the service now reports a paid time.
    QJsonObject done = payments[1].toObject();
    // The object is a copy of the list entry, so the changes count only once it is written back
    // and reloaded.
    done["status"] = "completed";
    done["paidAt"] = kPaidAt;
    done.remove("scheduledAt");
    payments[1] = done;
    reload();
    // The same body pointer is read again without reopening, which proves that the open receipt
    // redraws itself on a store change.
    EXPECT_EQ(body->headline()->english(), "Payment Successful!");
    EXPECT_EQ(body->headerIcon()->color(), AppColors::success);
    EXPECT_EQ(body->totalLabel()->english(), "Total Paid");
    EXPECT_EQ(value(body, "Date & Time"), fmtDay(localPaidAt()) + ", " + fmtTime(localPaidAt()));
    EXPECT_EQ(sheetTitle(), "Payment details") << "the title was decided when the sheet opened";

    // Keeps the first payment and drops the one on show.
    payments = QJsonArray{payments[0]};
    reload();
    EXPECT_TRUE(body->notFound()->isVisible());
    EXPECT_EQ(body->notFound()->titleLabel()->english(), "Payment not found.");
    EXPECT_EQ(body->notFound()->messageLabel()->english(), "This record was deleted.");
    // The number of open routes is noted before the press; an unchanged number after the press has
    // ended means that no share sheet was opened.
    const int routes = int(w.layer->openRoutes().size());
    const int running = detachedTasksRunning();
    QTest::mouseClick(topRoute()->findChild<AppButton*>(QStringLiteral("receiptShare")), Qt::LeftButton);
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(w.layer->openRoutes().size(), routes) << "nothing to share";
    // Done must still work when the record is gone, or the user would be stuck on the empty state.
    QTest::mouseClick(topRoute()->findChild<AppButton*>(QStringLiteral("receiptDone")), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return closed; }));
}

TEST_F(Receipt, AGonePartyReadsRemovedParty)
{
    // No party has the id "gone". The kind of party cannot be looked up either, yet a received
    // payment still labels its row Customer.
    payments = QJsonArray{payment(remoteId(3), "gone", 40, "received", "completed", "cash", kPaidAt)};
    reload();
    PaymentReceiptBody* body = open(stored(3));
    EXPECT_EQ(body->partyLine()->text(), "Received from Removed party");
    EXPECT_EQ(value(body, "Customer"), "Removed party");
    EXPECT_EQ(payments::receiptText(*store, *stored(3)), "Payment received from Removed party: ₹40");
}

TEST_F(Receipt, SharingDownloadsTheServicesPdfAsReceiptWithTheId)
{
    const QString id = remoteId(1);
    // The body is not a complete PDF. The test compares bytes, so it shows that the download is
    // stored unchanged.
    serve("GET", "/payments/" + id + "/pdf", FakeResponse::raw(200, "%PDF-1.4 receipt", "application/pdf"));
    open(stored(1));
    QTest::mouseClick(topRoute()->findChild<AppButton*>(QStringLiteral("receiptShare")), Qt::LeftButton);
    QLabel* message = nullptr;
    // The share sheet appears some time after the click, so the top route is looked up again on
    // each turn until it holds the message, and the pointer is kept for the check below.
    ASSERT_TRUE(spinUntil([&] { return (message = topRoute()->findChild<QLabel*>(QStringLiteral("shareMessage"))); }));
    EXPECT_EQ(message->text(), "Payment received from City Mart: ₹1500");
    EXPECT_EQ(topRoute()->findChild<QWidget*>(QStringLiteral("shareViewPdf")), nullptr) << "no View PDF tile";
    auto* download = topRoute()->findChild<Interactive*>(QStringLiteral("shareDownload"));
    ASSERT_NE(download, nullptr);
    download->activate();
    // Waits for the toast before looking at the disk, as the request and the writing of the file
    // go on after activate() returns.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).contains("Download ready."); }));
    EXPECT_EQ(count("GET", "/payments/" + id + "/pdf"), 1);
    // The file name carries the full id, not the eight characters shown on the receipt.
    QFile saved(doubles.downloads->folder + "/Receipt_" + id + ".pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << qPrintable(saved.fileName());
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 receipt"));
}

TEST_F(Receipt, TheWorkspaceOpensThisReceiptForAPaymentFoundElsewhere)
{
    const RecordSheets sheets = workspaceRecordSheets();
    // The entry is checked before it is called, so an unset one fails the test cleanly.
    ASSERT_TRUE(sheets.paymentReceipt);
    sheets.paymentReceipt(&w.widget, store, stored(2));
    PaymentReceiptBody* body = openBody<PaymentReceiptBody>();
    ASSERT_NE(body, nullptr);
    // Compares the id, since a body of the right type could still show another payment.
    EXPECT_EQ(body->paymentId(), remoteId(2));
}

}  // namespace
}  // namespace payments_test
