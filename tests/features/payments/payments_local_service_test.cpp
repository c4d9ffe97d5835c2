// The main road of payments against the local service program: collect a UPI payment from a
// customer, see it on the payments page and in the customer's ledger, and download its receipt.
#include "features/payments/collect_payment.h"
#include "features/payments/payment_receipt.h"
#include "features/payments/payments.h"
#include "features/payments/payments_page.h"
#include "features/payments/payments_table.h"
#include "platform/downloads_folder.h"
#include "state/account_store.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "state/payment_profile.h"
#include "state/product_meta.h"
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/local_session_fixture.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/interactive.h"
#include "ui/kpi_card.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Runs one whole payment against a real service process, from signing in to the receipt file on
// disk. SetUp starts the program with demo data, signs in with the phone number it prints and
// fills a store from it. The test body then makes the window and clicks through the screens, so
// topRoute and waitForChild work only from that point on. Replies and overlays arrive through the
// event loop, which is why steps poll with spinUntil before they look at a result.
class PaymentsOnLocalService : public testing_support::LocalSessionTest {
protected:
    void SetUp() override
    {
        skipWithoutService = false;
        limits.json = std::chrono::seconds(20);  // room for a loaded machine
        // Downloads land in the temporary folder, where the test later opens the receipt by its
        // file name.
        platform::setDownloadsFolder(downloads);
        ASSERT_TRUE(startService({"--seed-demo"}));
        ProductMeta::instance().hydrate({});
        DefaulterMeta::instance().hydrate({});
        // The ten captured digits are the demo shop's phone number, so the test needs no fixed
        // number. An empty capture stops the set-up and prints what the program wrote.
        const QString phone = service.waitForOutput(QStringLiteral("Demo shop: sign in with (\\d{10})"));
        ASSERT_FALSE(phone.isEmpty()) << service.output().toStdString();
        account = AccountStore::create();
        AccountStore::setInstance(account);
        // The instance is global, so its reset is registered as soon as it is set.
        undoAtTearDown([] { AccountStore::setInstance(nullptr); });
        runSync(account->sendOtp(phone));
        runSync(account->verify(phone, testCode, false));
        store = DemoStore::create();
        account->seed(store);
        runSync(store->refresh());
        // Sixty seconds outlasts the 20 s waits, so a toast raised during a wait is still listed
        // when toastSays looks for it.
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed assertion in SetUp, so both the window and
        // the store may still be null here.
        if (window) {
            closeAllOverlays(*window, 2s);
        } else {
            for (const ToastData& toast : AppToast::items())
                AppToast::dismiss(toast.id);
        }
        // The page inside the window works on the store, so the window goes first and the store is
        // disposed after it.
        window.reset();
        // The profile is one shared instance; emptying it keeps the UPI id saved by this test out
        // of the next one.
        PaymentProfile::instance().load(QJsonObject());
        if (store)
            store->dispose();
        LocalSessionTest::TearDown();
    }

    OverlayRoute* topRoute() const { return topOverlayRoute(window->layer); }

    // Looks in the topmost route again on each poll, because the route may change while waiting.
    // An empty name matches any child of the type. Returns null after 20 seconds, so callers
    // assert the result before using it.
    template <typename T>
    T* waitForChild(const QString& name = {}) const
    {
        T* found = nullptr;
        spinUntil(
            [&] {
                OverlayRoute* route = topRoute();
                found = route ? route->findChild<T*>(name) : nullptr;
                return found != nullptr;
            },
            20s);
        return found;
    }

    // Compares the whole shown text, whatever the toast's tone.
    bool toastSays(const QString& message) const
    {
        for (const ToastData& toast : AppToast::items()) {
            if (toast.message.shown() == message)
                return true;
        }
        return false;
    }

    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
    std::shared_ptr<AccountStore> account;
    std::shared_ptr<DemoStore> store;
    std::unique_ptr<MainWindow> window;
};

// The demo data sets the starting figures, so totals and balances are checked as differences from
// values read before the payment.
TEST_F(PaymentsOnLocalService, ACollectedUpiPaymentReachesThePageTheLedgerAndAReceiptPdf)
{
    // The UPI id has to be in the profile before the collect sheet opens, since the sheet's
    // payment link is built for it.
    runSync(PaymentProfile::instance().save({.upi = QStringLiteral("demo.shop@okbank")}));
    ASSERT_TRUE(PaymentProfile::instance().hasUpi());

    PartyPtr customer;
    for (const PartyPtr& party : store->parties()) {
        if (party->kind == PartyKind::customer) {
            customer = party;
            break;
        }
    }
    ASSERT_NE(customer, nullptr) << "the demo shop has customers";
    const QString customerId = customer->id;
    const double balanceBefore = store->balanceFor(customerId);
    const int paymentsBefore = int(store->payments().size());

    window = std::make_unique<MainWindow>(QSize(1400, 900));
    // The cast is unchecked and relies on the factory making a PaymentsPage.
    auto* page = static_cast<payments::PaymentsPage*>(paymentsPage(&window->widget, store, {}));
    page->setGeometry(0, 0, 1400, 900);
    page->show();
    const Money receivedBefore = page->kpis().received;

    QTest::mouseClick(page->collectButton(), Qt::LeftButton);
    auto* collect = waitForChild<payments::CollectBody>();
    ASSERT_NE(collect, nullptr);
    collect->setParty(customer);
    QTest::keyClicks(collect->amountField()->editor(), QStringLiteral("321.50"));
    QTest::keyClicks(collect->payerUpiField()->editor(), QStringLiteral("payer@okaxis"));
    // The @ of the saved id is percent-encoded in the link: demo.shop@okbank becomes
    // demo.shop%40okbank.
    EXPECT_TRUE(collect->upiLink().startsWith(QStringLiteral("upi://pay?pa=demo.shop%40okbank&")));
    QTest::mouseClick(collect->markButton(), Qt::LeftButton);
    AppButton* confirm = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // With no route open the loop runs over an empty list, and the poll simply tries again.
        for (AppButton* button : topRoute() ? topRoute()->findChildren<AppButton*>() : QList<AppButton*>()) {
            if (button->label() == QStringLiteral("Confirm"))
                confirm = button;
        }
        return confirm != nullptr;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);

    // The receipt of the saved payment opens over the page.
    auto* receipt = waitForChild<payments::PaymentReceiptBody>();
    ASSERT_NE(receipt, nullptr);
    EXPECT_TRUE(toastSays(QStringLiteral("Payment recorded.")));
    const PaymentPtr saved = receipt->payment();
    ASSERT_NE(saved, nullptr);
    const QString id = saved->id;
    EXPECT_EQ(id.size(), 24) << "the service's id";
    EXPECT_EQ(saved->status, "Completed");
    EXPECT_EQ(saved->mode, "UPI");
    EXPECT_EQ(saved->amount, 321.5);
    EXPECT_EQ(receipt->headline()->english(), "Payment Successful!");

    // The payments page lists it and counts it.
    ASSERT_EQ(store->payments().size(), paymentsBefore + 1);
    QStringList rowIds;
    for (const PaymentPtr& row : page->table()->rows())
        rowIds.append(row->id);
    EXPECT_TRUE(rowIds.contains(id));
    // 321.50 rupees are 32150 paise, so this sum is compared exactly, without a tolerance.
    EXPECT_EQ(page->kpis().received, receivedBefore + Money::fromPaise(32150));

    // The customer's ledger has the payment's entry, and the balance went down by it.
    bool inLedger = false;
    for (const EntryPtr& entry : PartyStore::entriesOf(*store, customerId)) {
        // A payment received lowers what the customer owes, so the entry must not be an increasing
        // one.
        if (std::abs(entry->amount - 321.5) < 0.001 && !entry->increases)
            inLedger = true;
    }
    EXPECT_TRUE(inLedger);
    // A balance of 1000, for example, would have to end at 678.5.
    EXPECT_NEAR(store->balanceFor(customerId), balanceBefore - 321.5, 0.001);

    // The receipt's PDF from the service.
    QTest::mouseClick(topRoute()->findChild<AppButton*>(QStringLiteral("receiptShare")), Qt::LeftButton);
    // The share button opens a further overlay, so the download item is searched for in the new
    // topmost route.
    auto* download = waitForChild<Interactive>(QStringLiteral("shareDownload"));
    ASSERT_NE(download, nullptr);
    download->activate();
    // The download finishes later than the click; the file is opened only after the toast reports
    // it.
    ASSERT_TRUE(spinUntil([&] { return toastSays(QStringLiteral("Download ready.")); }, 20s));
    QFile pdf(downloads->folder + QStringLiteral("/Receipt_") + id + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << qPrintable(pdf.fileName());
    // PDF files begin with these five bytes, so an error text saved under the receipt's name would
    // fail here.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

}  // namespace
