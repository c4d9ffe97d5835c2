// The system file picker (Qt's dialog) and the scripted double the screens' tests use.
#include "platform/file_picker.h"
#include "platform/system/dialog_file_picker.h"
#include "support/run_sync.h"
#include "support/scripted_file_picker.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testing_support::runSync;
using testing_support::spinUntil;

namespace {

TEST(FilePicker, NameFiltersNameEachExtensionInBothLetterCases)
{
    // Each extension yields its lower-case pattern and then its upper-case one, however the caller
    // spelled it: "PDF" gives "*.pdf *.PDF". An empty list gives an empty filter.
    EXPECT_EQ(platform::fileNameFilter({"jpg", "PDF"}), QStringLiteral("*.jpg *.JPG *.pdf *.PDF"));
    EXPECT_EQ(platform::fileNameFilter({}), QString());

    struct Case {
        const char* name;
        bool allowed;
    };
    const QStringList images{"jpg", "jpeg", "png", "webp"};
    // Only the part after the last dot counts, in any letter case: "archive.tar.webp" passes and
    // "photo.jpg.exe" does not. A bare "jpg" has no dot and so no extension.
    for (const Case& c :
         {Case{"shop.jpg", true}, Case{"SHOP.JPG", true}, Case{"logo.Png", true}, Case{"scan.pdf", false},
          Case{"jpg", false}, Case{"photo.jpg.exe", false}, Case{"archive.tar.webp", true}}) {
        EXPECT_EQ(platform::hasAllowedExtension(QString::fromUtf8(c.name), images), c.allowed) << c.name;
    }
    // An empty list means no restriction, so even a name without an extension is allowed.
    EXPECT_TRUE(platform::hasAllowedExtension(QStringLiteral("anything"), {}));
}

// Runs the real dialog over real files in a temporary folder. pick() is given no window, yet
// start() looks for the dialog among the children of this one, so SetUp makes the window active
// and waits for that before any pick.
class DialogFilePickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        write(QStringLiteral("photo.PNG"), "png bytes");
        write(QStringLiteral("scan.png"), "second");
        write(QStringLiteral("notes.txt"), "text");
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Opening with WriteOnly truncates, so calling this again for the same name replaces the file.
    // The QFile closes as it goes out of scope, which puts the bytes on disk before the caller
    // goes on.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Starts a pick and returns once its dialog shows: the call itself has returned by then.
    QFileDialog* start(platform::FilePickRequest request)
    {
        // The window is the context of the callback: if it is destroyed first, result is never
        // set.
        QCoro::connect(picker.pick(std::move(request)), window.get(),
                       [this](QList<platform::PickedFile> files) { result = std::move(files); });
        QFileDialog* dialog = nullptr;
        // The pointer is looked up again on each round and stays null if no dialog appears, so
        // callers assert on it before use.
        spinUntil([&] { return (dialog = window->findChild<QFileDialog*>()) && dialog->isVisible(); });
        return dialog;
    }

    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
    platform::DialogFilePicker picker;
    // Empty until the pick ends. An engaged optional holding an empty list means the pick finished
    // without files, which is how a cancel is told from a dialog still waiting.
    std::optional<QList<platform::PickedFile>> result;
};

TEST_F(DialogFilePickerTest, ReturnsNamesAndSizesAtOnceAndTheBytesWhenRead)
{
    QFileDialog* dialog = start({.extensions = {"png"}, .multiple = true, .title = "Attach files"});
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(result.has_value()) << "the dialog waits without blocking the caller";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Attach files"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.png *.PNG")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(dialog->isModal());

    dialog->setDirectory(folder.path());
    // Several names are typed the way the dialog expects them, each in quotes. notes.txt exists
    // but doesn't match "*.png *.PNG", so two of the three names should come back.
    dialog->selectFile(QStringLiteral("\"photo.PNG\" \"scan.png\" \"notes.txt\""));
    // QFileDialog declares accept() as protected, so it is invoked by name through the
    // meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->size(), 2) << "a typed name the filter would not show is left out";
    EXPECT_EQ(result->at(0).name, QStringLiteral("photo.PNG"));
    EXPECT_EQ(result->at(0).size, 9);
    EXPECT_EQ(result->at(1).name, QStringLiteral("scan.png"));
    EXPECT_EQ(result->at(0).readBytes(), QByteArray("png bytes"));
    EXPECT_EQ(result->at(1).readBytes(), QByteArray("second"));
}

// The size is fixed when the file is chosen, 6 bytes for "second", but the bytes are read later.
// When the two no longer agree, an empty array is the only sign the caller gets.
TEST_F(DialogFilePickerTest, AFileThatChangedAfterItWasChosenReadsAsUnreadable)
{
    QFileDialog* dialog = start({.extensions = {"png"}});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(folder.path());
    dialog->selectFile(QStringLiteral("scan.png"));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->size(), 1);
    EXPECT_EQ(result->at(0).size, 6);
    // The caller checked 6 bytes; a file that has grown since must not slip past that check.
    write(QStringLiteral("scan.png"), QByteArray(7 * 1024 * 1024, 'x'));
    EXPECT_TRUE(result->at(0).readBytes().isEmpty());
}

TEST_F(DialogFilePickerTest, CancellingOrLosingTheWindowGivesNothing)
{
    QFileDialog* dialog = start({.extensions = {"png"}});
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->isEmpty());

    // The window closes with the dialog still open: the pick still ends, with nothing.
    ASSERT_TRUE(spinUntil([&] { return window->findChild<QFileDialog*>() == nullptr; }));
    // The first dialog has to be gone before this point, or the search below could find it instead
    // of the new one. The window is activated again so that the second dialog opens under it.
    QApplication::setActiveWindow(window.get());
    std::optional<QList<platform::PickedFile>> orphaned;
    // The context is the application here because the window is about to be destroyed, and a
    // callback tied to it would be dropped with it.
    QCoro::connect(picker.pick({}), qApp, [&](QList<platform::PickedFile> files) { orphaned = std::move(files); });
    ASSERT_TRUE(spinUntil([&] { return window->findChild<QFileDialog*>() != nullptr; }));
    // Destroying the window deletes its child dialog without an accept or a reject, so the pick
    // has to end on the dialog's destruction as well.
    window.reset();
    ASSERT_TRUE(spinUntil([&] { return orphaned.has_value(); }));
    EXPECT_TRUE(orphaned->isEmpty());
}

TEST(ScriptedFilePicker, GivesTheSizeWithoutReadingTheBytes)
{
    testing_support::ScriptedFilePicker picker;
    // The double takes a stated size, or derives it from the bytes: "tiny" gives 4. That lets a 6
    // MB file be described without allocating it.
    picker.answer({{.name = "big.jpg", .size = 6 * 1024 * 1024}, {.name = "small.png", .bytes = "tiny"}});
    const QList<platform::PickedFile> files = runSync(picker.pick({.extensions = {"jpg", "png"}, .multiple = true}));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].size, 6 * 1024 * 1024);
    EXPECT_EQ(files[1].size, 4);
    EXPECT_EQ(picker.reads, 0) << "a caller refuses the large file on its size alone";
    EXPECT_EQ(files[1].readBytes(), QByteArray("tiny"));
    // reads goes up when readBytes() is called, not when the pick returns.
    EXPECT_EQ(picker.reads, 1);
    ASSERT_EQ(picker.requests.size(), 1);
    EXPECT_TRUE(picker.requests[0].multiple);

    EXPECT_TRUE(runSync(picker.pick({})).isEmpty()) << "no answer left: the user cancelled";
    // A failure surfaces as an exception and a cancel as an empty list, so screens can be tested
    // for both.
    picker.fail(QStringLiteral("No file chooser"));
    EXPECT_THROW(runSync(picker.pick({})), std::runtime_error);
}

}  // namespace
