// The receipt share dialog: the message goes to the clipboard or to WhatsApp with its line
// breaks, and every press of "Download PDF" saves its own file; toasts only while it is shown.
#include "transactions_shop_fixture.h"

#include "support/detached_tasks.h"

#include "features/transactions/receipt_share.h"
#include "features/transactions/transactions.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace transactions_test {
namespace {

using transactions::ReceiptShareBody;

const QString kMessage = QStringLiteral("Payment received from Asha Stores: ₹1,200\nRice & dal");
const QByteArray kPdf = "%PDF-1.4 receipt";

class ReceiptShare : public ShopScreenTest {
protected:
    ReceiptShareBody* open()
    {
        closed = false;
        QCoro::connect(showShareReceiptDialog(&w.widget, "Transaction_" + remoteId(1),
                                              "/transactions/" + remoteId(1) + "/pdf",
                                              UiText::asIs("Asha Stores — ₹1,200"), kMessage),
                       &w.widget, [this] { closed = true; });
        return openBody<ReceiptShareBody>();
    }

    void servePdf()
    {
        serve("GET", "/transactions/" + remoteId(1) + "/pdf", FakeResponse::raw(200, kPdf, "application/pdf"));
    }

    QStringList savedFiles() const { return QDir(doubles.downloads->folder).entryList(QDir::Files, QDir::Name); }

    bool closed = false;
};

TEST_F(ReceiptShare, ShowsTheMessageAsGiven)
{
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->messageLabel()->text(), kMessage);
    EXPECT_EQ(body->messageLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ReceiptShare, CopyPutsTheMessageOnTheClipboard)
{
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->copyButton(), Qt::LeftButton);
    EXPECT_EQ(doubles.clipboard->texts, (QStringList{kMessage}));
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"Receipt text copied"}));
}

TEST_F(ReceiptShare, WhatsAppGetsTheMessageWithItsLineBreak)
{
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->whatsAppButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !doubles.launcher->launched.isEmpty(); }));
    EXPECT_EQ(doubles.launcher->launched.first().toEncoded(),
              "https://wa.me?text=Payment+received+from+Asha+Stores%3A+%E2%82%B91%2C200%0ARice+%26+dal");
    EXPECT_TRUE(toastMessages(ToastTone::error).isEmpty());
}

TEST_F(ReceiptShare, ALauncherThatOpensNothingIsTold)
{
    doubles.launcher->opens = false;
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->whatsAppButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::error), (QStringList{"Unable to open WhatsApp"}));
    EXPECT_FALSE(closed);
}

TEST_F(ReceiptShare, TwoDownloadsSaveTwoFiles)
{
    servePdf();
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->downloadButton(), Qt::LeftButton);
    QTest::mouseClick(body->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return savedFiles().size() == 2; }, milliseconds(3000)))
        << savedFiles().join(", ").toStdString();
    const QStringList files = savedFiles();
    EXPECT_TRUE(files.contains("Transaction_" + remoteId(1) + ".pdf")) << files.join(", ").toStdString();
    for (const QString& name : files) {
        QFile file(QDir(doubles.downloads->folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), kPdf);
    }
    EXPECT_TRUE(spinUntil([&] { return toastMessages(ToastTone::success).size() == 2; }));
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"Receipt downloaded", "Receipt downloaded"}));
    EXPECT_FALSE(closed);
}

TEST_F(ReceiptShare, ClosedWhileDownloadingSavesWithoutAToast)
{
    servePdf();
    const auto hold = holdAnswers("GET", "/transactions/" + remoteId(1) + "/pdf");
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    const int running = detachedTasksRunning();
    QTest::mouseClick(body->downloadButton(), Qt::LeftButton);
    topRoute()->close();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    hold->release();  // the file comes after the close
    ASSERT_TRUE(spinUntil([&] { return savedFiles().size() == 1; }, milliseconds(3000)));
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the download has ended
    EXPECT_TRUE(AppToast::items().isEmpty());
}

TEST_F(ReceiptShare, AFailedDownloadSavesNothing)
{
    serve("GET", "/transactions/" + remoteId(1) + "/pdf", FakeResponse::refuse(404, "Transaction not found"));
    ReceiptShareBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->downloadButton(), Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::error), (QStringList{"Transaction not found"}));
    EXPECT_TRUE(savedFiles().isEmpty());
}

}  // namespace
}  // namespace transactions_test
