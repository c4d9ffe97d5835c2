/*
 * Checks which links the launcher agrees to open. The recording launcher lists the links that get
 * past the check in `launched` and answers with its `opens` flag, so each test can compare both
 * the answer and the list. Web, mail, phone and WhatsApp links are judged by their form, while a
 * local file must have been saved by the download code first.
 */
#include "platform/downloads_folder.h"
#include "api/downloads.h"
#include "platform/url_launcher.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RecordingUrlLauncher;

TEST(UrlLauncher, OpensOnlyWebMailPhoneAndWhatsAppLinks)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // A known scheme is not enough: `tel:` without a number, `https` without a host and `whatsapp`
    // with anything but `send` are refused here.
    const Case cases[] = {
        {"https://example.com/a.pdf", true},
        {"http://example.com/", true},
        {"HTTPS://wa.me/?text=Hello%20there", true},
        {"whatsapp://send?text=hi", true},
        {"mailto:?subject=Mintora&body=Hi", true},
        {"mailto:help@example.com", true},
        {"tel:9876543210", true},
        {"tel:", false},
        {"https:///no-host", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"smb://server/share", false},
        {"whatsapp://call", false},
        {"myapp://open?x=1", false},
        {"file:///etc/passwd", false},
        {"file://server/share/x.pdf", false},
        {"", false},
    };
    RecordingUrlLauncher launcher;
    for (const Case& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(launcher.open(url), c.allowed) << c.url;
    }
    // Seven rows are allowed, so a refused link that was still recorded would raise this count.
    EXPECT_EQ(launcher.launched.size(), 7);
}

TEST(UrlLauncher, OpensAFileOnlyWhenTheApplicationWroteIt)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign.pdf"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    RecordingUrlLauncher launcher;
    EXPECT_FALSE(launcher.open(QUrl::fromLocalFile(foreign)));

    platform::setDownloadsFolder(std::make_shared<testing_support::TempDownloadsFolder>());
    const QString saved = testing_support::runSync(saveDownload("pdf", QStringLiteral("ours.pdf")));
    EXPECT_TRUE(launcher.open(QUrl::fromLocalFile(saved)));
    // The same file reached through another spelling of its path is still ours.
    const QString dotted = QFileInfo(saved).absolutePath() + QStringLiteral("/./ours.pdf");
    EXPECT_TRUE(launcher.open(QUrl::fromLocalFile(dotted)));
    launcher.opens = false;
    EXPECT_FALSE(launcher.open(QUrl::fromLocalFile(saved)));
    // The last call returned false but was still recorded: two successes and this attempt make
    // three, and the foreign file is not counted.
    EXPECT_EQ(launcher.launched.size(), 3);
}
