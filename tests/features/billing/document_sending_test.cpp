// A document's message, its PDF saved or viewed, and the send dialog after a download.
#include "documents_fixture.h"

#include "features/billing/document_sending.h"
#include "support/overlay_teardown.h"
#include "support/platform_launch_doubles.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>

namespace billing_test {
namespace {

using testing_support::spinUntil;
using testing_support::toastMessages;
using namespace std::chrono_literals;

// Follows a document from its file name and share text to the PDF on disk, the viewer and the send
// dialog. The plain rules are tested directly, while the download tests script the service's
// answer for a PDF path and then read the downloads folder, the recorded launches and the toasts.
// Both the folder and the launcher are test doubles, so no real viewer opens. Characters outside
// the kept set become underscores, so "INV 7/25" gives "INV_7_25.pdf", and a blank number falls
// back to a fixed name.
TEST(DocumentPdfName, KeepsLettersDigitsDashAndUnderscore)
{
    for (const auto& [number, name] :
         {std::pair{"MN-2025-007", "MN-2025-007.pdf"}, std::pair{"INV 7/25", "INV_7_25.pdf"},
          std::pair{"A.B:C_d", "A_B_C_d.pdf"}, std::pair{"", "document.pdf"}, std::pair{"  ", "document.pdf"}})
        EXPECT_EQ(billing::documentPdfName(QString::fromUtf8(number)), QString::fromUtf8(name)) << number;
}

TEST(SavedDocument, HasATwentyFourHexId)
{
    DemoBill d;
    // The cases sit on the edge of the rule: 24 hex digits in either letter case pass, 23 digits
    // fail, and so do 24 characters ending in a "g".
    for (const auto& [id, saved] :
         {std::pair{"0123456789abcdefABCDEF01", true}, std::pair{"bill-101", false},
          std::pair{"0123456789abcdefABCDEF0", false}, std::pair{"0123456789abcdefABCDEF0g", false}}) {
        d.id = QString::fromLatin1(id);
        EXPECT_EQ(billing::isSavedDocument(d), saved) << id;
    }
    d.id = QStringLiteral("0123456789abcdefABCDEF01");
    EXPECT_EQ(billing::documentPdfPath(d), QStringLiteral("/bills/0123456789abcdefABCDEF01/pdf"));
    // The same id now leads to the estimates path: the kind picks the path, not the id.
    d.isEstimate = true;
    EXPECT_EQ(billing::documentPdfPath(d), QStringLiteral("/estimates/0123456789abcdefABCDEF01/pdf"));
}

using ShareText = DocumentsTest;

TEST_F(ShareText, NamesNumberPartyTotalAndWhatIsDueOrValid)
{
    // The due amount appears just for the part-paid bill, 1,000 less 400 received. A bill with
    // nothing received shows its total alone, as a paid one does.
    const QList<std::pair<QString, QString>> cases{
        {"MN-2026-005", "MN-2026-005 — Asha Traders\nTotal: ₹200"},  // nothing received
        {"MN-2026-001", "MN-2026-001 — Asha Traders\nTotal: ₹1,000  (Due: ₹600)"},  // part-paid
        {"MN-2026-003", "MN-2026-003 — Asha Traders\nTotal: ₹300"},  // paid
        {"EST-2026-001", "EST-2026-001 — Asha Traders\nTotal: ₹700\nValid till 10/01/2026"},
        {"EST-2026-002", "EST-2026-002 — Ravi\nTotal: ₹150"},  // no valid-till date
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(billing::shareTextFor(*store, *doc(number)), text) << number.toStdString();
}

// Gives the document functions a window to show their toasts and dialogs on, and a way to run
// their tasks to the end.
class DocumentPdf : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        window = std::make_unique<MainWindow>();
        context = new QWidget(&window->widget);
        context->show();
    }
    void TearDown() override
    {
        // Closes the overlays before their window, and the window before the store beneath it.
        closeAllOverlays(*window);
        window.reset();
        DocumentsTest::TearDown();
    }
    // Sorted by name, so the plain file name comes before the one with a suffix.
    QStringList written() const { return QDir(doubles.downloads->folder).entryList(QDir::Files, QDir::Name); }
    // Spins the event loop until the task has finished, so it suits tasks that end by themselves.
    // One that waits for a dialog to be closed would run into the time limit.
    void run(QCoro::Task<> task)
    {
        bool done = false;
        QCoro::connect(std::move(task), &window->widget, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }, 3000ms));
    }
    QString pdfPath(int n) const { return "/bills/" + billId(n) + "/pdf"; }

    std::unique_ptr<MainWindow> window;
    QWidget* context = nullptr;
};

TEST_F(DocumentPdf, AnUnsavedDocumentAsksForNothing)
{
    DemoBill unsaved = *doc("MN-2026-004");
    // A local id in place of the service's 24 hex digits makes the copy count as unsaved.
    unsaved.id = QStringLiteral("bill-101");
    run(billing::downloadAndShare(context, store, unsaved));
    run(billing::viewDocument(context, unsaved));
    EXPECT_EQ(
        toastMessages(ToastTone::info),
        (QStringList{"Save this document before downloading its PDF.", "Save this document before viewing its PDF."}));
    // Not even a request goes out. The count takes the full path with its prefix, unlike serve().
    EXPECT_EQ(server.countOf("GET", kApi + "/bills/bill-101/pdf"), 0);
    EXPECT_EQ(window->widget.findChild<QWidget*>(QStringLiteral("shareDownload")), nullptr);
}

TEST_F(DocumentPdf, ASecondDownloadLandsBesideTheFirst)
{
    serve("GET", pdfPath(1), FakeResponse::raw(200, "%PDF-1.4 bill", "application/pdf"));
    run(billing::downloadDocument(context, *doc("MN-2026-001")));
    run(billing::downloadDocument(context, *doc("MN-2026-001")));
    const QStringList files = written();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.first(), QStringLiteral("MN-2026-001.pdf"));
    // The second file gets an underscore and digits before its extension, so the first is not
    // overwritten.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MN-2026-001_\\d+\\.pdf$")).match(files.last()).hasMatch())
        << files.last().toStdString();
    EXPECT_EQ(toastMessages(ToastTone::success),
              (QStringList{"PDF downloaded. Open the file to print.", "PDF downloaded. Open the file to print."}));
}

TEST_F(DocumentPdf, RefusalsAndNonPdfAnswersWriteNothing)
{
    serve("GET", pdfPath(1), FakeResponse::refuse(404, QStringLiteral("Bill not found")));
    // A success status is not enough: a page sent in place of the PDF must be turned down too.
    serve("GET", pdfPath(3), FakeResponse::raw(200, "<html>busy</html>", "text/html"));
    run(billing::downloadDocument(context, *doc("MN-2026-001")));
    run(billing::downloadDocument(context, *doc("MN-2026-003")));
    run(billing::viewDocument(context, *doc("MN-2026-003")));
    EXPECT_EQ(toastMessages(ToastTone::error),
              (QStringList{"Bill not found", "The server did not return a PDF.", "The server did not return a PDF."}));
    EXPECT_TRUE(written().isEmpty());
    // The failed view must not start the viewer on a file that was never written.
    EXPECT_TRUE(doubles.launcher->launched.isEmpty());
}

TEST_F(DocumentPdf, AViewerThatCannotOpenTheFileNamesWhereItIs)
{
    serve("GET", pdfPath(1), FakeResponse::raw(200, "%PDF-1.4 bill", "application/pdf"));
    // The download itself works and just the opening fails, so the file stays and the message can
    // name it.
    doubles.launcher->opens = false;
    run(billing::viewDocument(context, *doc("MN-2026-001")));
    ASSERT_EQ(written(), QStringList{"Mintora-view.pdf"});
    // The message shows the path in the platform's own form, so the expected one is converted as
    // well.
    const QString path = QDir::toNativeSeparators(QDir(doubles.downloads->folder).filePath("Mintora-view.pdf"));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Could not open the PDF. It was saved to " + path});
}

// Once the download has ended, worked or not, the send dialog opens over the screen it was pressed
// on, with its View PDF tile since a download is offered; the toasts offer nothing more.
TEST_F(DocumentPdf, DownloadAndShareOpensTheSendDialogEvenAfterAFailure)
{
    serve("GET", pdfPath(1), FakeResponse::refuse(500, QStringLiteral("Renderer down")));
    bool done = false;
    // Started by hand and not through run(), because the task lasts as long as the dialog, which
    // has to be examined while it is open.
    QCoro::connect(billing::downloadAndShare(context, store, *doc("MN-2026-001")), &window->widget,
                   [&] { done = true; });
    ASSERT_TRUE(spinUntil(
        [&] { return window->widget.findChild<QWidget*>(QStringLiteral("shareDownload")) != nullptr; }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Renderer down"});
    for (const ToastData& toast : AppToast::items())
        EXPECT_TRUE(toast.actionLabel.isEmpty()) << toast.message.shown().toStdString();
    EXPECT_NE(window->widget.findChild<QWidget*>(QStringLiteral("shareViewPdf")), nullptr);
    QStringList texts;
    // Collects the labels of the whole window, so the check does not depend on where the dialog
    // puts the message.
    for (QLabel* label : window->widget.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("MN-2026-001 — Asha Traders\nTotal: ₹1,000  (Due: ₹600)")));
    EXPECT_FALSE(done) << "the download and share ends with its dialog";
    // value(0) gives null on an empty list instead of reading past its end.
    closeOverlay(window->layer->openRoutes().value(0));
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

}  // namespace
}  // namespace billing_test
