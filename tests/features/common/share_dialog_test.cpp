// The share dialog over a window, with the platform doubles: launcher, clipboard, Downloads.
#include "features/common/share_dialog.h"

#include "support/detached_tasks.h"
#include "support/gtest_printers.h"
#include "support/latch.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"

#include "core/state_error.h"
#include "i18n/i18n.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

// Drives the share dialog in a shown window while test doubles stand in for the launcher, the
// clipboard and the Downloads folder, then checks what reached them and which toasts appeared. A
// test opens the dialog, taps tiles by object name and spins the event loop until an effect shows,
// since most tile actions finish later than the tap. The toasts and the I18n instance are shared
// by the whole program, so the fixture clears them after each test. The message's line break,
// rupee sign and Devanagari show whether a text gets through whole.
const QString kMessage = QStringLiteral("Hi Ravi,\nPaid ₹1,500 to राम (cash)!");

// Reads the program-wide toast list and keeps one tone, so a test can expect a success and rule
// out an error separately.
QStringList toastTexts(ToastTone tone)
{
    QStringList texts;
    for (const ToastData& toast : AppToast::items()) {
        if (toast.tone == tone)
            texts.append(toast.message.shown());
    }
    return texts;
}

class ShareDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // In place before a dialog opens, so that no tile can reach the real launcher, clipboard
        // or folder.
        doubles = testing_support::installPlatformDoubles();
        I18n::setInstance(&i18n);
    }
    // The order matters: the dialogs close and get up to a second to leave, then the toasts go,
    // and the I18n instance is unset last, while the fixture's member it points to still exists.
    void TearDown() override
    {
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1000));
        // A toast left here would be counted by the next test, which expects exact lists.
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        I18n::setInstance(nullptr);
    }

    // Returns the body while the dialog's task is still running; closed turns true only when that
    // task ends. Gives null when no route opened.
    common::ShareBody* open(ShareRequest request)
    {
        closed = false;
        QCoro::connect(showShareDialog(&w.widget, std::move(request)), &w.widget, [this] { closed = true; });
        const auto routes = w.layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<common::ShareBody*>();
    }

    void tap(common::ShareBody* body, const char* tile)
    {
        // Tiles are found by object name, so renaming one in the dialog breaks these tests. A
        // missing tile ends only this helper, and the calling test carries on.
        auto* widget = body->findChild<QWidget*>(QString::fromLatin1(tile));
        ASSERT_NE(widget, nullptr) << tile;
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Keeps the order of the tiles, so the comparison covers their places as well as their
    // presence.
    static QStringList tileNames(common::ShareBody* body)
    {
        QStringList names;
        for (QWidget* tile : body->tiles())
            names.append(tile->objectName());
        return names;
    }

    MainWindow w;
    I18n i18n;
    testing_support::PlatformDoubles doubles;
    bool closed = false;
};

// A view action that ends at once. The test needs only that an action is set, as it never taps the
// tile.
QCoro::Task<> nothing()
{
    co_return;
}

TEST_F(ShareDialogTest, TilesFollowHasPdfAndTheViewAction)
{
    struct Case {
        bool hasPdf;
        bool view;
        QStringList tiles;
        const char* download;
        const char* hint;
    };
    // The tiles without a view action. They also stand for an action without a PDF: the view tile
    // needs both.
    const QStringList four{"shareWhatsApp", "shareEmail", "shareCopy", "shareDownload"};
    const Case cases[] = {
        {false, false, four, "Download text", "Review the message in your sharing app before sending."},
        {true, false, four, "Download PDF", "Download the PDF first, then attach it in WhatsApp or Email."},
        {false, true, four, "Download text", "Review the message in your sharing app before sending."},
        {true,
         true,
         {"shareWhatsApp", "shareEmail", "shareCopy", "shareViewPdf", "shareDownload"},
         "Download PDF",
         "Download the PDF first, then attach it in WhatsApp or Email."},
    };
    for (const Case& c : cases) {
        ShareRequest request{
            .title = u"Share receipt", .subtitle = u"Payment confirmation", .text = kMessage, .hasPdf = c.hasPdf};
        // Left unset otherwise, which is how a request says that it has no view action.
        if (c.view)
            request.onViewPdf = nothing;
        auto* body = open(std::move(request));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(tileNames(body), c.tiles) << c.hasPdf << c.view;
        auto* download = body->findChild<QWidget*>(QStringLiteral("shareDownload"));
        EXPECT_EQ(download->findChildren<Tr*>().value(0)->text(), QString::fromUtf8(c.download));
        EXPECT_EQ(download->width(), 158);
        EXPECT_EQ(body->hintLabel()->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(body->messageLabel()->text(), kMessage) << "shown exactly";
        closeOverlay(body);
        ASSERT_TRUE(spinUntil([&] { return closed; }));
        // The dialog of one round must be gone before the next opens, or two bodies could be up at
        // once.
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1000));
    }
}

TEST_F(ShareDialogTest, WhatsAppAndMailOpenTheExactlyEncodedLinks)
{
    auto* body = open({.title = u"Share receipt",
                       .subtitle = u"Payment confirmation",
                       .text = kMessage,
                       .fileName = QStringLiteral("Receipt_64ab01")});
    tap(body, "shareWhatsApp");
    // The first action has to end before the second tap, because a tap during a running action is
    // ignored and the mail link would never be launched.
    ASSERT_TRUE(spinUntil([&] { return !uiActionRunning(body); }));
    tap(body, "shareEmail");
    ASSERT_TRUE(spinUntil([&] { return doubles.launcher->launched.size() == 2; }));
    // The launches are kept in the order of the taps. The file name turns up in the second as the
    // mail's subject.
    EXPECT_EQ(doubles.launcher->launched[0].toEncoded(),
              "https://wa.me?text=Hi+Ravi%2C%0APaid+%E2%82%B91%2C500+to+%E0%A4%B0%E0%A4%BE%E0%A4%AE+%28cash%29%21");
    EXPECT_EQ(doubles.launcher->launched[1].toEncoded(),
              "mailto:?subject=Receipt_64ab01&body=Hi%20Ravi%2C%0APaid%20%E2%82%B91%2C500%20to%20"
              "%E0%A4%B0%E0%A4%BE%E0%A4%AE%20(cash)!");
    EXPECT_TRUE(toastTexts(ToastTone::error).isEmpty());
    EXPECT_FALSE(closed) << "a tile never closes the dialog";
}

TEST_F(ShareDialogTest, ALinkNoAppOpensIsAnErrorToastAndAnEmptyMessageStillOpens)
{
    // The double still records the link but reports that nothing opened it, so one tap shows both
    // the toast and the link.
    doubles.launcher->opens = false;
    auto* body = open({.title = u"Share QR Code", .subtitle = u"UPI payment QR", .text = QString()});
    tap(body, "shareEmail");
    ASSERT_TRUE(spinUntil([&] { return !toastTexts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastTexts(ToastTone::error), QStringList{"Could not open the sharing app. Copy the text instead."});
    ASSERT_EQ(doubles.launcher->launched.size(), 1);
    // Without a file name the subject falls back to a fixed word, and an empty message keeps its
    // body key.
    EXPECT_EQ(doubles.launcher->launched[0].toEncoded(), "mailto:?subject=Mintora&body=");
}

TEST_F(ShareDialogTest, CopyNeedsNoLauncherAndConfirms)
{
    // With no launcher at all, copying must still work. The results are checked straight after the
    // tap, so the copy has to finish within the click.
    platform::setUrlLauncher(nullptr);
    auto* body = open({.title = u"Share Bank Details", .subtitle = u"Bank transfer details", .text = kMessage});
    tap(body, "shareCopy");
    EXPECT_EQ(doubles.clipboard->texts, QStringList{kMessage});
    EXPECT_EQ(toastTexts(ToastTone::success), QStringList{"Copied to clipboard."});
    platform::setUrlLauncher(doubles.launcher);
}

TEST_F(ShareDialogTest, DownloadSavesTheTextAsReceiptAndASecondBesideTheFirst)
{
    // No file name and no download action are given, so the dialog writes the text itself, under
    // its fallback name.
    auto* body = open({.title = u"Share Reminder", .subtitle = UiText::asIs("Ravi"), .text = kMessage});
    tap(body, "shareDownload");
    ASSERT_TRUE(spinUntil([&] { return toastTexts(ToastTone::success).size() == 1; }));
    EXPECT_EQ(toastTexts(ToastTone::success), QStringList{"Download ready."});
    QFile first(doubles.downloads->folder + QStringLiteral("/receipt.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Compared byte by byte: the file holds plain UTF-8 with the line break as it was, and nothing
    // added.
    EXPECT_EQ(first.readAll(), kMessage.toUtf8());

    // Tapped only after the first toast has shown, when the first save is over; an earlier tap
    // might be ignored.
    tap(body, "shareDownload");
    ASSERT_TRUE(spinUntil([&] { return toastTexts(ToastTone::success).size() == 2; }));
    const QStringList files = QDir(doubles.downloads->folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << qPrintable(files.join(", "));
    EXPECT_TRUE(files.contains(QStringLiteral("receipt.txt")));
    // The second name depends on the clock, so only its start and its ending are checked.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith(QStringLiteral("receipt")) && f.endsWith(QStringLiteral(".txt")) &&
            f != QStringLiteral("receipt.txt");
    })) << "the first file stays; the second gets a time stamp";
}

TEST_F(ShareDialogTest, AGivenDownloadRunsOnceAtATimeAndItsFailureIsOnlyAnErrorToast)
{
    int runs = 0;
    // Holds the download open for as long as the test needs to tap other tiles during it.
    testing_support::Latch release;
    auto* body = open({.title = u"Share receipt",
                       .subtitle = u"Payment confirmation",
                       .text = kMessage,
                       .fileName = QStringLiteral("Receipt_1"),
                       .hasPdf = true,
                       .onDownload = [&]() -> QCoro::Task<> {
                           ++runs;
                           co_await release.wait();
                           // The text of this error is what the toast shows below, word for word.
                           throw StateError(QStringLiteral("Could not download the PDF."));
                       }});
    // The first tap starts the download and stops at the latch. The next two, on the same tile and
    // on another, must do nothing: one running action blocks the whole dialog.
    tap(body, "shareDownload");
    tap(body, "shareDownload");
    tap(body, "shareWhatsApp");
    EXPECT_EQ(runs, 1) << "a second tap while an action runs is ignored";
    EXPECT_TRUE(doubles.launcher->launched.isEmpty());
    release.open();
    ASSERT_TRUE(spinUntil([&] { return !toastTexts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastTexts(ToastTone::error), QStringList{"Could not download the PDF."});
    EXPECT_TRUE(toastTexts(ToastTone::success).isEmpty());
    EXPECT_TRUE(QDir(doubles.downloads->folder).entryList(QDir::Files).isEmpty()) << "the text is never saved then";
}

TEST_F(ShareDialogTest, ADownloadThatEndsAfterTheDialogClosedShowsNoToast)
{
    testing_support::Latch release;
    auto* body = open({.title = u"Share receipt",
                       .subtitle = u"Payment confirmation",
                       .text = kMessage,
                       .hasPdf = true,
                       .onDownload = [&]() -> QCoro::Task<> { co_await release.wait(); }});
    // Taken before the tap, as the number to come back to. Reaching it again shows that the
    // download has ended, and so that nothing still uses the latch when the test returns.
    const int running = detachedTasksRunning();
    tap(body, "shareDownload");
    closeOverlay(body);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // Opened only once the dialog has closed, so the download is sure to end after it.
    release.open();
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the download has ended
    EXPECT_TRUE(AppToast::items().isEmpty());
}

}  // namespace
