/*
 * Checks how downloadApiFile and viewApiPdf fetch a document, save it in the downloads folder and,
 * for a view, hand it to the URL launcher. Both are free functions that take no client, folder or
 * launcher, so the fixture must install its own doubles before a test calls them. A test then
 * registers an answer, runs the call, and looks at the folder, the launcher's record and the error
 * thrown.
 */
#include "platform/downloads_folder.h"
#include "api/api_client.h"
#include "api/downloads.h"
#include "core/state_error.h"
#include "platform/url_launcher.h"
#include "support/api_failure.h"
#include "support/fake_http_server.h"
#include "support/platform_doubles.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testing_support::apiFailureOf;
using testing_support::FakeResponse;
using testing_support::runSync;

namespace {

class ApiDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<ApiClient>(server.origin(), std::make_shared<testing_support::MemorySecureStorage>());
        // The global instance is a plain pointer and the fixture keeps ownership, so TearDown must
        // clear it before the client is destroyed.
        ApiClient::setInstance(client.get());
        platform::setDownloadsFolder(folder);
        platform::setUrlLauncher(launcher);
    }
    void TearDown() override { ApiClient::setInstance(nullptr); }

    // Sorted by name, so that tests can compare with a fixed list. A folder that does not exist
    // gives an empty list.
    QStringList written() const { return QDir(folder->folder).entryList(QDir::Files, QDir::Name); }

    testing_support::FakeHttpServer server;
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<testing_support::TempDownloadsFolder> folder =
        std::make_shared<testing_support::TempDownloadsFolder>();
    std::shared_ptr<testing_support::RecordingUrlLauncher> launcher =
        std::make_shared<testing_support::RecordingUrlLauncher>();
};

}  // namespace

// The slash in "INV/7.pdf" would otherwise be read as a subfolder, so it becomes an underscore.
// The test reads the file through the returned path, which must therefore lead to the cleaned
// name.
TEST_F(ApiDownloads, ADocumentIsSavedUnderItsCleanedName)
{
    server.on("GET", "/api/app/bills/b1/pdf", FakeResponse::raw(200, "%PDF-1.7", "application/pdf"));
    const QString path = runSync(downloadApiFile(QStringLiteral("/bills/b1/pdf"), QStringLiteral("INV/7.pdf"),
                                                 {{QStringLiteral("copy"), QStringLiteral("1")}}));
    EXPECT_EQ(server.requests().first().rawQuery, QByteArray("copy=1"));
    EXPECT_EQ(written(), QStringList{QStringLiteral("INV_7.pdf")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.7"));
}

TEST_F(ApiDownloads, AFailedDownloadWritesNothing)
{
    server.on("GET", "/api/app/reports/x", FakeResponse::refuse(404, QStringLiteral("Report not found")));
    EXPECT_EQ(apiFailureOf(downloadApiFile(QStringLiteral("/reports/x"), QStringLiteral("r.csv"))).message(),
              QStringLiteral("Report not found"));
    EXPECT_EQ(apiFailureOf(viewApiPdf(QStringLiteral("/reports/x"))).status(), 404);
    // Passes both when the folder was never created and when it exists but is empty.
    EXPECT_FALSE(QDir(folder->folder).exists() && !written().isEmpty());
    EXPECT_TRUE(launcher->launched.isEmpty());
}

// Views the same document twice, the second time with a launcher that fails. Each view gets a file
// of its own, so a copy already open in a viewer is not overwritten.
TEST_F(ApiDownloads, ViewingAPdfOpensTheSavedFileAndNamesItWhenItCannot)
{
    server.on("GET", "/api/app/bills/b1/pdf", FakeResponse::raw(200, "%PDF-1.4", "application/pdf"));
    runSync(viewApiPdf(QStringLiteral("/bills/b1/pdf")));
    ASSERT_EQ(launcher->launched.size(), 1);
    const QString first = launcher->launched.first().toLocalFile();
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Mintora-view.pdf"));

    launcher->opens = false;
    try {
        runSync(viewApiPdf(QStringLiteral("/bills/b1/pdf")));
        // Reached only when nothing was thrown; without it a silent failure to open would pass the
        // test.
        ADD_FAILURE() << "a launcher failure must be reported";
    } catch (const StateError& error) {
        // The launcher records the URL even when it reports failure, which is how the test learns
        // the second file's path.
        const QString second = launcher->launched.last().toLocalFile();
        EXPECT_NE(second, first);  // the first view's file stays
        EXPECT_EQ(error.message(),
                  QStringLiteral("Could not open the PDF. It was saved to %1").arg(QDir::toNativeSeparators(second)));
    }
    // The file stays after the failed launch, because the error message sends the user to it.
    EXPECT_EQ(written().size(), 2);
}

// Each body is served as application/pdf, so the content type alone is not enough: the bytes
// themselves decide. "%PDF" lacks the dash that follows in "%PDF-1.7" and is refused.
TEST_F(ApiDownloads, BytesThatAreNotAPdfAreNeitherSavedAsOneNorOpened)
{
    // An error page served with 200, a near miss of the signature, and nothing at all.
    for (const QByteArray& body : {QByteArray("<html>Service busy</html>"), QByteArray("%PDF"), QByteArray()}) {
        server.on("GET", "/api/app/bills/b1/pdf", FakeResponse::raw(200, body, "application/pdf"));
        try {
            // The upper-case extension shows that the check on names ignores case.
            runSync(downloadApiFile(QStringLiteral("/bills/b1/pdf"), QStringLiteral("MN-1.PDF")));
            ADD_FAILURE() << "saved " << body.toStdString();
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The server did not return a PDF."));
        }
        try {
            runSync(viewApiPdf(QStringLiteral("/bills/b1/pdf")));
            ADD_FAILURE() << "opened " << body.toStdString();
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The server did not return a PDF."));
        }
    }
    // Six refused calls, two for each body, must leave neither a file nor a launch behind.
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(launcher->launched.isEmpty());

    // A file that is not named a PDF is saved as it came.
    server.on("GET", "/api/app/reports/r", FakeResponse::raw(200, "a,b\n", "text/csv"));
    // The check depends on the requested name: "r.csv" makes no claim to be a PDF, so its bytes
    // are not examined for the signature.
    runSync(downloadApiFile(QStringLiteral("/reports/r"), QStringLiteral("r.csv")));
    EXPECT_EQ(written(), QStringList{QStringLiteral("r.csv")});
}
