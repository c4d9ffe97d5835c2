/*
 * Saves files through the download functions and checks what ends up on disk: the cleaned name,
 * the folder made on demand, the suffix for a taken name, and the failure when the folder can't be
 * made. The fixture installs a new temporary folder before each of its tests, and runSync turns an
 * asynchronous save into a returned path or a thrown exception. The tests then read that path
 * back.
 */
#include "platform/downloads_folder.h"
#include "api/downloads.h"
#include "core/state_error.h"
#include "support/platform_launch_doubles.h"
#include "support/run_sync.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testing_support::runSync;

namespace {

// A file that can't be opened reads as empty, so the tests compare with non-empty content, which
// also proves that the file is there.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override { platform::setDownloadsFolder(folder); }
    // GoogleTest builds a new fixture object for each test, so no files carry over from one to the
    // next.
    std::shared_ptr<testing_support::TempDownloadsFolder> folder =
        std::make_shared<testing_support::TempDownloadsFolder>();
};

}  // namespace

TEST(DownloadName, ReservedAndControlCharactersBecomeUnderscores)
{
    // Each bad character becomes its own underscore and runs are not merged: the tab and the 0x7F
    // after "break" give two.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("INV/2026/001.pdf"), QStringLiteral("INV_2026_001.pdf")},
        {QStringLiteral("report 10:30.csv"), QStringLiteral("report 10_30.csv")},
        {QStringLiteral("a\\b*c?d<e>f|g\"h.txt"), QStringLiteral("a_b_c_d_e_f_g_h.txt")},
        {QStringLiteral("line\nbreak\t\x7f.txt"), QStringLiteral("line_break__.txt")},
        {QStringLiteral("बिल ₹500.pdf"), QStringLiteral("बिल ₹500.pdf")},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(cleanDownloadName(given), expected) << given.toStdString();
}

TEST_F(Downloads, CreatesTheFolderAndWritesTheCleanedName)
{
    ASSERT_FALSE(QDir(folder->folder).exists());
    const QString path = runSync(saveDownload("%PDF", QStringLiteral("INV/1:2.pdf")));
    // The returned path may use the platform's separators, so it is converted before it is
    // compared.
    EXPECT_EQ(QDir::fromNativeSeparators(path), folder->folder + QStringLiteral("/INV_1_2.pdf"));
    EXPECT_EQ(contents(path), "%PDF");

    // A backslash makes no sub-folder.
    const QString flat = runSync(downloadTextFile(QStringLiteral("₹ total"), QStringLiteral("a\\b.csv")));
    EXPECT_EQ(QDir::fromNativeSeparators(flat), folder->folder + QStringLiteral("/a_b.csv"));
    EXPECT_EQ(contents(flat), QStringLiteral("₹ total").toUtf8());
}

TEST_F(Downloads, ATakenNameGetsATimeStampAndKeepsTheFirstFile)
{
    const QString first = runSync(saveFileBytes("one", QStringLiteral("labels.html")));
    const QString second = runSync(saveFileBytes("two", QStringLiteral("labels.html")));
    EXPECT_NE(first, second);
    EXPECT_EQ(contents(first), "one");
    EXPECT_EQ(contents(second), "two");
    // At least sixteen digits must follow the name, so a stamp of thirteen digits, such as
    // milliseconds since 1970, would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/labels_\\d{16,}\\.html$"))
                    .match(QDir::fromNativeSeparators(second))
                    .hasMatch())
        << second.toStdString();

    runSync(saveFileBytes("x", QStringLiteral("receipt")));
    const QString bare = runSync(saveFileBytes("y", QStringLiteral("receipt")));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/receipt_\\d{16,}$")).match(QDir::fromNativeSeparators(bare)).hasMatch())
        << bare.toStdString();
}

TEST_F(Downloads, AFolderThatCannotBeCreatedFailsAndWritesNothing)
{
    // A file stands where the folder should be.
    QFile blocker(folder->folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(runSync(saveDownload("x", QStringLiteral("a.pdf"))), StateError);
    // The blocking file is the only entry left, so the failed save put nothing beside it.
    EXPECT_EQ(QDir(folder->root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("Downloads")});
}
