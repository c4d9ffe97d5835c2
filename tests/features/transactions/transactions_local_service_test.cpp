// A transaction's receipt against the local service program: the hub lists the demo shop's
// entries, and "Download PDF" of one saves the service's PDF of it, naming its party.
#include "api/api_exception.h"
#include "features/transactions/payment_receipt_sheet.h"
#include "features/transactions/receipt_share.h"
#include "features/transactions/transaction_detail.h"
#include "features/transactions/transactions.h"
#include "features/transactions/transactions_hub.h"
#include "features/transactions/transactions_hub_table.h"
#include "platform/downloads_folder.h"
#include "state/party_store.h"
#include "support/demo_shop_fixture.h"
#include "support/overlay_teardown.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/overlay_route.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using testing_support::spinUntil;

// Drives the hub's table and the sheets it opens against a running service, so the rows, the
// refusal and the PDF bytes are the service's own answers. SetUp points downloads at a temporary
// folder and opens the demo shop. Each test then builds its hub on the filled store, presses an
// action or opens a detail, and spins the event loop until the newest overlay route holds the
// expected body. TearDown undoes this in a fixed order: overlays, hub, base fixture.
class TransactionsOnLocalService : public testing_support::DemoShopTest {
protected:
    void SetUp() override
    {
        platform::setDownloadsFolder(downloads);
        // A failed assertion here skips the test's body, yet TearDown still runs, so it must cope
        // with a hub that was not made.
        ASSERT_TRUE(openDemoShop());
        // Longer than the 20 s the PDF may take, so a toast does not time out in the middle of a
        // step.
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        // The sheets go first, so none is left open over a hub that is already deleted.
        closeAllOverlays(window);
        // Deleting the hub here also takes it off its parent window, which therefore does not
        // delete it a second time. On null this does nothing.
        delete hub;
        DemoShopTest::TearDown();
    }

    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
    MainWindow window;
    // Owned by window.widget as its Qt parent once a test creates it.
    transactions::TransactionsHub* hub = nullptr;
};

// What a PDF's pages say, without blanks (extracted text has spaces inside words).
QString pdfText(const QString& path)
{
    QPdfDocument document;
    // An unreadable file gives empty text, so a caller looking for a name in it fails instead of
    // passing.
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text();
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST_F(TransactionsOnLocalService, DownloadsAnEntrysReceiptPdf)
{
    hub = new transactions::TransactionsHub(store, {}, {}, {}, &window.widget);
    hub->resize(1300, 800);
    hub->show();
    ASSERT_EQ(hub->table()->rows().size(), store->entries().size());
    ASSERT_FALSE(hub->table()->rows().isEmpty());

    // The newest entry of a party the shop holds.
    transactions::HubRow row = nullptr;
    // Stops at the first row whose entry has a party name. A row without one would leave nothing
    // to look for in the PDF.
    for (int i = 0; i < hub->table()->rows().size() && !row; ++i) {
        if (hub->table()->source()->entryOf(hub->table()->rowAt(i)).partyName)
            row = hub->table()->rowAt(i);
    }
    ASSERT_TRUE(row);
    const QString id = row->id;
    // pressAction takes the position on screen, not the index in rows(), hence the two lookups.
    // With a display order of {2, 0, 1}, the row at index 0 is pressed at position 1.
    hub->table()->pressAction(0, int(hub->table()->displayOrder().indexOf(int(hub->table()->rows().indexOf(row)))));

    transactions::ReceiptShareBody* share = nullptr;
    // The pointer is looked up afresh on each pass, and the empty check comes first because last()
    // needs at least one route.
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window.layer->openRoutes();
        share = routes.isEmpty() ? nullptr : routes.last()->findChild<transactions::ReceiptShareBody*>();
        return share != nullptr;
    }));
    QTest::mouseClick(share->downloadButton(), Qt::LeftButton);
    const QString path = QDir(downloads->folder).filePath(QStringLiteral("Transaction_") + id + QStringLiteral(".pdf"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }, 20s)) << service.output().toStdString();

    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes; an error answer saved under the .pdf name would not.
    EXPECT_EQ(pdf.read(5), "%PDF-");
    pdf.close();
    // The dereference rests on the loop above, which took a row with a party name.
    const QString name = *hub->table()->source()->entryOf(row).partyName;
    // The blanks leave the name as they left the text: "Asha Stores" is looked for as
    // "AshaStores". The copy is needed because remove() changes the string it is called on.
    EXPECT_TRUE(pdfText(path).contains(QString(name).remove(QRegularExpression(QStringLiteral("\\s")))))
        << qPrintable(name);
}

// The entry the service made for a completed payment goes only with its payment: the service
// refuses deleting it alone, the hub's row offers no Delete for it, and its detail offers the
// payment's receipt in place of Delete.
TEST_F(TransactionsOnLocalService, APaymentsOwnEntryOffersItsReceiptInPlaceOfDelete)
{
    PaymentPtr payment;
    // Needs a completed payment that knows its entry's id; the first such payment is kept.
    for (const PaymentPtr& p : store->payments()) {
        if (!payment && p->status == QStringLiteral("Completed") && p->ledgerEntryId)
            payment = p;
    }
    ASSERT_NE(payment, nullptr);
    const QString entryId = *payment->ledgerEntryId;
    EntryPtr entry;
    for (const EntryPtr& e : store->entries()) {
        if (e->id == entryId)
            entry = e;
    }
    ASSERT_NE(entry, nullptr);

    // runSync hands the refusal on as an exception, so reaching the line after it means the entry
    // was deleted.
    try {
        testing_support::runSync(store->deleteEntry(entryId));
        ADD_FAILURE() << "the service deleted a payment's own entry";
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.status(), 409);
        EXPECT_EQ(QString(refused.what()), QStringLiteral("Delete the payment instead."));
    }
    // Reads the shop again after the refusal, so the hub below is built from what the service
    // still holds.
    testing_support::runSync(store->refresh());

    hub = new transactions::TransactionsHub(store, {}, {}, {}, &window.widget);
    hub->resize(1300, 800);
    hub->show();
    auto* table = hub->table();
    // Takes Delete to be the last action: with four specs it is index 3. An action added after it
    // would shift this.
    const int deleteAction = int(table->actionSpecs().size()) - 1;
    int ownRow = -1;
    int otherRow = -1;
    for (int i = 0; i < table->rows().size(); ++i) {
        const bool own = table->rowAt(i)->id == entryId;
        if (own)
            ownRow = i;
        else if (otherRow < 0 && !PartyStore::paymentOfEntry(*store, table->rowAt(i)->id))
            otherRow = i;
    }
    ASSERT_GE(ownRow, 0);
    // The second row is the control: without it, the missing Delete could just mean that no row
    // offers one.
    ASSERT_GE(otherRow, 0);
    EXPECT_FALSE(table->actionOfferedAt(deleteAction, ownRow));
    EXPECT_TRUE(table->actionOfferedAt(deleteAction, otherRow));

    // Its detail: no Delete; "View receipt" opens the payment's receipt.
    QCoro::connect(showTransactionDetail(&window.widget, store, entry, {}, {}), &window.widget, [] {});
    transactions::TransactionDetailBody* detail = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window.layer->openRoutes();
        detail = routes.isEmpty() ? nullptr : routes.last()->findChild<transactions::TransactionDetailBody*>();
        return detail != nullptr;
    }));
    OverlayRoute* sheet = window.layer->openRoutes().last();
    auto* remove = sheet->findChild<AppButton*>(QStringLiteral("detailDelete"));
    auto* receipt = sheet->findChild<AppButton*>(QStringLiteral("detailPaymentReceipt"));
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(receipt, nullptr);
    // The button exists but is hidden. isVisibleTo asks about the button within the sheet, whether
    // or not the sheet itself is on screen yet.
    EXPECT_FALSE(remove->isVisibleTo(sheet));
    ASSERT_TRUE(receipt->isVisibleTo(sheet));
    receipt->activate();
    transactions::PaymentReceiptSheetBody* shown = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window.layer->openRoutes();
        shown = routes.isEmpty() ? nullptr : routes.last()->findChild<transactions::PaymentReceiptSheetBody*>();
        return shown != nullptr;
    }));
    EXPECT_EQ(shown->payment().id, payment->id);
}

}  // namespace
