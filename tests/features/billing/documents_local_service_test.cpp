// The documents' main road against the local service program: an estimate is saved, converted to
// a bill, part-paid through the payment dialog and downloaded as the service's PDF, whose text
// names the party and the total. With MINTORA_SCREENSHOT_DIR set (tools/screenshot --billing) it
// also saves pictures of the bills list and the bill's detail sheet.
#include "api/api_exception.h"
#include "features/billing/billing.h"
#include "features/billing/detail_rules.h"
#include "features/billing/document_sending.h"
#include "features/billing/documents_list_view.h"
#include "features/billing/documents_model.h"
#include "features/billing/invoice_document.h"
#include "features/billing/invoice_editor_state.h"
#include "features/billing/record_payment.h"
#include "state/account_store.h"
#include "platform/downloads_folder.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "support/shown_text.h"
#include "support/demo_shop_window.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"
#include "support/settled_look.h"
#include "support/shown_window.h"
#include "state/change_intent.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QDir>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Does nothing unless the folder variable is set and the folder exists or can be made, so an
// ordinary run writes no pictures.
void screenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("MINTORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // Waits on the whole window, since a fade may run on a widget other than the one being
    // grabbed.
    testing_support::lookSettled(widget->window());  // the fades have ended
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The PDF's text without white space (extracted text has blanks inside words).
QString pdfText(const QString& path)
{
    QProcess tool;
    // The dash makes the tool write the text to its standard output, so no second file is left
    // behind.
    tool.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // A tool that is not installed or takes over 20 seconds gives an empty text, and a caller's
    // check for expected words then fails.
    if (!tool.waitForFinished(20000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Runs each test in a demo shop opened on the local service. The helpers follow a document's whole
// path: saveNew stores it and returns the store's copy, downloadedText fetches the service's PDF
// as text, and shownSeller reads the name from the app's own drawing. The last two let a test
// compare both renderings of the same document.
class DocumentsOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        // Set before any test can download, so the files land in the temporary folder.
        platform::setDownloadsFolder(downloads);
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, which would
        // otherwise use a window that was never made.
        ASSERT_TRUE(openDemoShop());
        window = std::make_unique<MainWindow>(QSize(1440, 900));
    }

    // A new document of the demo shop's first customer, saved through the store; the store's copy.
    BillPtr saveNew(bool estimate, const QString& status)
    {
        PartyPtr customer;
        for (const PartyPtr& party : store->parties()) {
            // The second condition keeps the first customer found, although the loop runs on to
            // the end.
            if (party->kind == PartyKind::customer && !customer)
                customer = party;
        }
        // Without a customer the result is null, as it is when the saved document cannot be found;
        // callers assert on it before use.
        if (!customer)
            return {};
        auto document = std::make_shared<DemoBill>();
        document->id = QStringLiteral("bill-") + store->nextId();
        document->isEstimate = estimate;
        document->number = BillingStore::nextDocNumber(*store, estimate ? QStringLiteral("EST") : QStringLiteral("MN"));
        document->status = status;
        document->date = QDateTime::currentDateTime();
        document->partyId = customer->id;
        BillLine line;
        line.name = QStringLiteral("Teak chair");
        // 3 at 1,250 makes a total of 3,750.
        line.quantity = 3;
        line.rate = 1250;
        document->lines.append(line);
        runSync(store->saveBill(document, std::make_shared<ChangeIntent>()));
        // Looked up by kind and number, so the helper does not depend on the local id surviving
        // the save.
        for (const BillPtr& b : store->bills())
            if (b->isEstimate == estimate && b->number == document->number)
                return b;
        return {};
    }

    // The text of the service's PDF of `document`, downloaded as the bill detail does.
    QString downloadedText(const DemoBill& document)
    {
        bool done = false;
        // The download is a coroutine: it is started here, and its end sets the flag that the next
        // step polls.
        QCoro::connect(billing::downloadDocument(&window->widget, document), &window->widget, [&] { done = true; });
        if (!spinUntil([&] { return done; }, 20s))
            return {};
        const QString path = QDir(downloads->folder).filePath(billing::documentPdfName(document.number));
        const QString text = pdfText(path);
        // Removed after reading, so a second download of the same bill cannot be mistaken for the
        // first one's file.
        QFile::remove(path);
        return text;
    }

    // The shop name the printed document shows.
    QString shownSeller(const DemoBill& document)
    {
        // The document widget is filled but never shown; its shop name label can be read all the
        // same.
        billing::InvoiceDocument drawn(store, false);
        drawn.setDocument(document);
        auto* name = drawn.findChild<QLabel*>(QStringLiteral("documentShopName"));
        return name ? name->text() : QString();
    }

    // Shared with the platform layer, which is given it in SetUp, while the tests need it to find
    // the folder's path.
    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
};

// Strips white space just as pdfText does, so a name with blanks can be found in the extracted
// text.
QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Guards against double billing: a return to Draft hides the Converted status, so the link to the
// bill has to be what stops a second conversion.
TEST_F(DocumentsOnLocalService, AnEstimateSavedAsADraftAfterItsConversionConvertsNoSecondTime)
{
    const BillPtr estimate = saveNew(true, QStringLiteral("Accepted"));
    ASSERT_NE(estimate, nullptr);
    // The first conversion goes through and gives the bill whose id the estimate must keep naming.
    const BillPtr bill = runSync(store->convertEstimate(estimate));
    ASSERT_NE(bill, nullptr);

    // Saved from the editor as a draft: Draft, and still naming its bill.
    billing::InvoiceEditorPageState editor(store, *BillingStore::billById(*store, estimate->id), std::nullopt, true);
    // A real edit, so the draft is saved with changed content.
    editor.notesText = QStringLiteral("Quoted again");
    const billing::SaveStart start = editor.beginSave(true);
    ASSERT_EQ(start.outcome, billing::SaveStart::Outcome::ready);
    runSync(store->saveBill(start.document, std::make_shared<ChangeIntent>()));
    // Loads from the service again, so the checks below see what it stored and not what the editor
    // sent.
    runSync(store->refresh());
    const BillPtr drafted = BillingStore::billById(*store, estimate->id);
    ASSERT_NE(drafted, nullptr);
    EXPECT_EQ(drafted->status, QStringLiteral("Draft"));
    // The link survives the save even though the status no longer says Converted.
    EXPECT_EQ(drafted->convertedToId, bill->id);

    // The list and the detail refuse; the service refuses a direct request too.
    EXPECT_EQ(testing_support::shown(billing::convertRefusal(*drafted)),
              drafted->number + QStringLiteral(" is already converted to a bill."));
    EXPECT_FALSE(billing::detailFooter(*drafted).convert);
    // Bills only, since the store keeps estimates in the same list. The count is compared after
    // the refused request.
    const qsizetype bills =
        std::count_if(store->bills().begin(), store->bills().end(), [](const BillPtr& b) { return !b->isEstimate; });
    // Calls the store directly, past the refusal that the list and the detail give, to reach the
    // service's own check.
    try {
        runSync(store->convertEstimate(drafted));
        // Reached only when nothing was thrown, which would mean that the service accepted the
        // second conversion.
        ADD_FAILURE() << "converted a second time";
    } catch (const ApiException& refused) {
        // 409 is HTTP's Conflict. The code is checked too, so that another kind of conflict does
        // not pass for this one.
        EXPECT_EQ(refused.status(), 409);
        EXPECT_EQ(refused.code(), QStringLiteral("ALREADY_CONVERTED"));
    }
    // A bill created despite the error would appear only after a new load.
    runSync(store->refresh());
    EXPECT_EQ(
        std::count_if(store->bills().begin(), store->bills().end(), [](const BillPtr& b) { return !b->isEstimate; }),
        bills);
}

// An issued bill keeps the seller's details it was issued with, while a draft follows the profile.
// Both the app's drawing and the service's PDF are checked, as they are produced separately.
TEST_F(DocumentsOnLocalService, AnIssuedBillNamesTheSameSellerBeforeAndAfterTheShopIsRenamed)
{
    // Name and phone are taken before the profile changes, as the store later answers with the new
    // ones.
    const QString before = store->businessName();
    const QString phoneBefore = store->phone();
    ASSERT_FALSE(before.isEmpty());
    // Both bills are saved under the old name, so only their status can explain why they differ
    // afterwards.
    const BillPtr issued = saveNew(false, QStringLiteral("Sent"));
    const BillPtr draft = saveNew(false, QStringLiteral("Draft"));
    ASSERT_NE(issued, nullptr);
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(shownSeller(*issued), before);
    EXPECT_TRUE(downloadedText(*issued).contains(squeezed(before)));

    // Starts from a copy of the current profile, so the other fields are saved back as they were.
    BusinessProfile renamed = account->profile();
    renamed.businessName = QStringLiteral("Renamed Wholesale");
    renamed.phone = QStringLiteral("9822222222");
    runSync(account->saveProfile(renamed));
    runSync(store->refresh());
    // Without this the test would prove nothing: the old name on the bill counts only if the store
    // has taken the new one.
    ASSERT_EQ(store->businessName(), QStringLiteral("Renamed Wholesale"));

    // Fetched again by id, since the pointer from before the refresh may show the older state.
    const BillPtr issuedNow = BillingStore::billById(*store, issued->id);
    ASSERT_NE(issuedNow, nullptr);
    EXPECT_EQ(shownSeller(*issuedNow), before);
    // The phone is kept as well, so the bill holds on to more than the shop's name.
    EXPECT_EQ(BillingStore::sellerOf(*store, *issuedNow).phone, phoneBefore);
    const QString after = downloadedText(*issuedNow);
    EXPECT_TRUE(after.contains(squeezed(before))) << after.toStdString();
    // An empty text would pass this check too; the one before it rules that out by requiring the
    // old name.
    EXPECT_FALSE(after.contains(QStringLiteral("RenamedWholesale"))) << after.toStdString();
    // A draft is not issued yet: it names the shop as it is now.
    EXPECT_EQ(shownSeller(*BillingStore::billById(*store, draft->id)), QStringLiteral("Renamed Wholesale"));
}

// Walks one document through every step, each starting from the result of the one before. That is
// why the store's copy is read again after each change instead of reusing an earlier pointer.
TEST_F(DocumentsOnLocalService, AnEstimateBecomesABillThatIsPartPaidAndDownloaded)
{
    PartyPtr customer;
    for (const PartyPtr& party : store->parties()) {
        if (party->kind == PartyKind::customer && !customer)
            customer = party;
    }
    ASSERT_NE(customer, nullptr);

    auto estimate = std::make_shared<DemoBill>();
    estimate->id = QStringLiteral("bill-") + store->nextId();
    estimate->isEstimate = true;
    estimate->number = BillingStore::nextDocNumber(*store, QStringLiteral("EST"));
    estimate->status = QStringLiteral("Sent");
    estimate->date = QDateTime::currentDateTime();
    // Valid for 15 days from now, so the estimate has not expired when it is converted.
    estimate->validUntil = estimate->date.addDays(15);
    estimate->partyId = customer->id;
    BillLine line;
    line.name = QStringLiteral("Teak chair");
    line.quantity = 3;
    line.rate = 1250;
    estimate->lines.append(line);
    runSync(store->saveBill(estimate, std::make_shared<ChangeIntent>()));
    // Gives null when no estimate with that number came back, which the assertion below turns into
    // a clear failure.
    const BillPtr savedEstimate = [&] {
        for (const BillPtr& b : store->bills())
            if (b->isEstimate && b->number == estimate->number)
                return b;
        return BillPtr();
    }();
    ASSERT_NE(savedEstimate, nullptr);

    const BillPtr bill = runSync(store->convertEstimate(savedEstimate));
    ASSERT_NE(bill, nullptr);
    EXPECT_FALSE(bill->isEstimate);
    // Totals are compared in paise: 3 × 1,250 = 3,750 rupees, or 375,000 paise.
    EXPECT_EQ(bill->total().paise(), 375000);
    EXPECT_EQ(BillingStore::billById(*store, savedEstimate->id)->status, QStringLiteral("Converted"));

    // A part payment through the dialog.
    QCoro::connect(billing::showRecordPayment(&window->widget, store, bill), &window->widget, [] {});
    billing::RecordPaymentForm* form = nullptr;
    // The form is searched for on each turn, because the dialog opens some time after the call.
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window->layer->openRoutes();
        return !routes.isEmpty() && (form = routes.last()->findChild<billing::RecordPaymentForm*>()) != nullptr;
    }));
    form->amountField()->setText(QStringLiteral("1000"));
    window->layer->openRoutes().last()->findChild<AppButton*>(QStringLiteral("paymentSave"))->activate();
    // The dialog closing is the sign that the payment went through; the long limit leaves time for
    // the service to answer.
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().isEmpty(); }, 20s));
    runSync(store->refresh());
    const BillPtr paid = BillingStore::billById(*store, bill->id);
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->status, QStringLiteral("Partial"));
    // 3,750 less the 1,000 paid leaves 2,750 rupees, or 275,000 paise.
    EXPECT_EQ(BillingBill(*paid).balanceDue().paise(), 275000);
    // Asserted, because the next line reads the first payment and the list must not be empty.
    ASSERT_EQ(paid->payments.size(), 1);
    EXPECT_DOUBLE_EQ(paid->payments.first().amount, 1000);

    // Its PDF from the service.
    bool done = false;
    QCoro::connect(billing::downloadDocument(&window->widget, *paid), &window->widget, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 20s));
    const QString path = QDir(downloads->folder).filePath(billing::documentPdfName(paid->number));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << path.toStdString();
    // Every PDF starts with these five bytes, so an error body saved under the PDF's name fails
    // here.
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    const QString text = pdfText(path);
    // The customer's name loses its blanks in the same way as the extracted text.
    EXPECT_TRUE(text.contains(QString(customer->name).remove(QRegularExpression(QStringLiteral("\\s")))))
        << text.toStdString();
    // The total as printed, with its thousands separator.
    EXPECT_TRUE(text.contains(QStringLiteral("3,750"))) << text.toStdString();

    // Pictures of the list and the sheet, for people to look at.
    if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR")) {
        auto* list = new billing::BillsWorkspaceView(
            store, [] {}, &window->widget);
        list->resize(window->widget.size());
        list->show();
        screenshot(&window->widget, QStringLiteral("billing-bills-list"));
        QCoro::connect(billing::showBillDetail(&window->widget, store, paid), &window->widget, [] {});
        // The sheet lies on the overlay layer, so the picture is taken of that layer's window.
        screenshot(window->layer->window(), QStringLiteral("billing-bill-detail"));
    }
}

}  // namespace
