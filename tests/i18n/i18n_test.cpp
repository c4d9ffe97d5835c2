/*
 * Exercises the translation object from lookup to storage: texts looked up in a small sample table
 * and in the built-in ones, names supplied at run time, and the language choice as it is saved and
 * loaded. The lookup tests set the code directly and touch no storage. The storage tests go
 * through `set` and `load`, with the platform's secure storage replaced by a double that can fail,
 * or by one that holds back its answer. That replacement is shared by the whole process, so a test
 * that puts in its own has to restore the usual one.
 */
#include "support/gtest_printers.h"

#include "i18n/i18n.h"
#include "support/latch.h"
#include "support/platform_doubles.h"
#include "platform/services.h"
#include "support/run_sync.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using testing_support::runSync;

namespace {

std::shared_ptr<const TranslationTables> sampleTables()
{
    auto tables = std::make_shared<TranslationTables>();
    // Tab-separated rows, each group picked for a lookup case: "Paid" and "PAID" differ only in
    // case, "Note:" ends in a marker, "New to Mintora? " ends in a blank, and "Snacks" has an
    // empty Marathi cell.
    tables->addRows(QStringLiteral("# English\tHindi\tMarathi\n"
                                   "Save\tसहेजें\tजतन करा\n"
                                   "Name\tनाम\tनाव\n"
                                   "Note:\tनोट:\tटीप:\n"
                                   "New to Mintora? \tMintora पर नए हैं?\tMintora वर नवीन आहात?\n"
                                   "Paid\tचुकाया\tभरले\n"
                                   "PAID\tभुगतान हो गया\tपैसे मिळाले\n"
                                   "Grocery\tकिराना सामान\tकिराणा माल\n"
                                   "Total paid\tकुल मिली रकम\tएकूण मिळालेली रक्कम\n"
                                   "Total paid [money out]\tकुल दिए\tएकूण दिले\n"
                                   "Snacks\tनाश्ता\t\n"));
    return tables;
}

struct TrCase {
    const char* code;
    const char* text;
    const char* expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// `TrCase`. A failing case is then named by its code and text.
void PrintTo(const TrCase& c, std::ostream* os)
{
    *os << c.code << " \"" << c.text << '"';
}

class I18nTr : public testing::TestWithParam<TrCase> {};

TEST_P(I18nTr, FollowsTheLookupSteps)
{
    I18n i18n(sampleTables());
    const TrCase c = GetParam();
    i18n.setCode(QString::fromUtf8(c.code));
    EXPECT_EQ(i18n.tr(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
}

// In " Name : " the outer blanks stay, while the colon and the blank before it go, which gives "
// नाम ". Dropping one marker from "Note:*" leaves "Note:", which has a row. Dropping one from
// "Name:*" leaves "Name:", which has none, so the text comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, I18nTr,
    testing::Values(TrCase{"en", "Save", "Save"}, TrCase{"fr", "Save", "Save"},  // unknown code: unchanged
                    TrCase{"", "  Save  ", "  Save  "}, TrCase{"hi", "Save", "सहेजें"},
                    TrCase{"hi", "  Save\t", "  सहेजें\t"},  // blanks around stay
                    TrCase{"mr", "SAVE", "जतन करा"},  // case-insensitive view
                    TrCase{"mr", " save ", " जतन करा "},
                    TrCase{"hi", "Name *", "नाम"},  // marker dropped with the bare key
                    TrCase{"mr", "Name:", "नाव"}, TrCase{"hi", " Name : ", " नाम "},
                    TrCase{"mr", "NAME*", "नाव"},  // bare form through the view
                    TrCase{"hi", "Note:", "नोट:"},  // a key ending in ":" found as it is
                    TrCase{"hi", "Note:*", "नोट:"},  // ":*" looked up as ending in ":"
                    TrCase{"hi", "Name:*", "Name:*"},  // only one marker is dropped
                    TrCase{"hi", "New to Mintora?", "Mintora पर नए हैं?"},  // key with a trailing blank
                    TrCase{"mr", "paid", "पैसे मिळाले"},  // the later of two keys in one form wins
                    TrCase{"hi", "Paid", "चुकाया"},  // exact key before the view
                    TrCase{"mr", "Snacks", "Snacks"},  // empty cell: not translated
                    TrCase{"hi", "Unknown words", "Unknown words"}, TrCase{"hi", "   ", "   "}, TrCase{"hi", "*", "*"},
                    // A note tells two senses of the same English apart; English shows neither.
                    TrCase{"en", "Total paid [money out]", "Total paid"},
                    TrCase{"mr", "Total paid [money out]", "एकूण दिले"}, TrCase{"mr", "Total paid", "एकूण मिळालेली रक्कम"},
                    TrCase{"hi", " Unknown [money out] ", " Unknown "},  // no row: the English without it
                    TrCase{"en", "Line [2]", "Line [2]"}));  // brackets that are no note

TEST(I18nDynamicNames, CategoryNamesWinOverTheTableAndFallBackWhenEmpty)
{
    I18n i18n(sampleTables());
    QSignalSpy texts(&i18n, &I18n::textsChanged);
    // The outer key is the language code, the inner one the English name. The whole map is set in
    // one call and announced once, however many names it holds.
    i18n.setDynamicNames({{QStringLiteral("hi"),
                           {{QStringLiteral("Grocery"), QStringLiteral("किराना")},
                            {QStringLiteral("Snacks"), QString()},  // "nameHi" missing
                            {QStringLiteral("Dairy"), QString()}}}});
    EXPECT_EQ(texts.count(), 1);

    i18n.setCode(QStringLiteral("hi"));
    EXPECT_EQ(i18n.tr(QStringLiteral(" Grocery ")), QStringLiteral("किराना"));
    // An empty name counts as no name: "Snacks" falls back to its table row, and "Dairy", which
    // has no row either, stays English.
    EXPECT_EQ(i18n.tr(QStringLiteral("Snacks")), QStringLiteral("नाश्ता"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Dairy")), QStringLiteral("Dairy"));

    i18n.setCode(QStringLiteral("mr"));  // no names for Marathi: the table answers
    EXPECT_EQ(i18n.tr(QStringLiteral("Grocery")), QStringLiteral("किराणा माल"));
    i18n.setCode(QStringLiteral("en"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Grocery")), QStringLiteral("Grocery"));
}

TEST(I18nBuiltInTables, HoldTheSampleRows)
{
    // Built without tables of its own, so it answers from the built-in ones.
    I18n i18n;
    i18n.setCode(QStringLiteral("hi"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Save")), QStringLiteral("सहेजें"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Check your internet connection, then try again.")),
              QStringLiteral("अपना इंटरनेट कनेक्शन जाँचें, फिर दोबारा कोशिश करें।"));
    i18n.setCode(QStringLiteral("mr"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Verify OTP")), QStringLiteral("OTP पडताळा"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Add customer")), QStringLiteral("ग्राहक जोडा"));
}

TEST(I18nBuiltInTables, EveryRowHasHindiAndMarathi)
{
    auto tables = TranslationTables::builtIn();
    EXPECT_GT(tables->hi.size(), 0);
    // Comparing the list itself, not its size, makes a failure print the rows that lack a
    // translation.
    EXPECT_EQ(tables->incompleteRows, QStringList());
}

TEST(AppLanguageOptions, ListsTheThreeLanguagesInOrder)
{
    const auto& options = appLanguageOptions();
    // Has to stop the test on a mismatch, since the lines below index the list up to 2.
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0], (AppLanguageOption{"en", "English", "English"}));
    EXPECT_EQ(options[1], (AppLanguageOption{"hi", "हिंदी", "Hindi"}));
    EXPECT_EQ(options[2], (AppLanguageOption{"mr", "मराठी", "Marathi"}));
    EXPECT_EQ(appLanguageOption(QStringLiteral("mr")).englishName, QStringLiteral("Marathi"));
    // An unknown code gets the English option here, whereas `I18n` itself keeps such a code as it
    // is.
    EXPECT_EQ(appLanguageOption(QStringLiteral("fr")).code, QStringLiteral("en"));
}

class I18nStorage : public testing::Test {
protected:
    // Runs before each test of this fixture. The storage double is kept so that a test can preset
    // values, make reads or writes fail, and look at the log of calls.
    void SetUp() override { storage = testing_support::installPlatformDoubles().storage; }
    std::shared_ptr<testing_support::MemorySecureStorage> storage;
};

TEST_F(I18nStorage, ChoiceSurvivesARestart)
{
    {
        // The inner block ends this object's life before the next one is made, so the choice can
        // reach `next` only through the storage.
        I18n first;
        runSync(first.set(QStringLiteral("mr")));
        EXPECT_EQ(first.code(), QStringLiteral("mr"));
    }
    EXPECT_EQ(storage->values.value(I18n::storageKey), QStringLiteral("mr"));

    I18n next;
    // A new object starts in English and learns the stored choice only from `load`, which
    // announces the change.
    EXPECT_EQ(next.code(), QStringLiteral("en"));
    QSignalSpy changed(&next, &I18n::codeChanged);
    runSync(next.load());
    EXPECT_EQ(next.code(), QStringLiteral("mr"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(next.tr(QStringLiteral("Save")), QStringLiteral("जतन करा"));
}

TEST_F(I18nStorage, NothingStoredOrUnreadableLeavesTheLanguage)
{
    I18n i18n;
    runSync(i18n.load());
    EXPECT_EQ(i18n.code(), QStringLiteral("en"));

    storage->values.insert(I18n::storageKey, QStringLiteral("hi"));
    // A value is stored now, but the read fails. `load` must swallow the failure and leave the
    // language as it was, instead of passing the exception on.
    storage->failReads = true;
    EXPECT_NO_THROW(runSync(i18n.load()));
    EXPECT_EQ(i18n.code(), QStringLiteral("en"));

    // Starting from Marathi shows that a failed read keeps the current language and does not reset
    // it to English.
    i18n.setCode(QStringLiteral("mr"));
    EXPECT_NO_THROW(runSync(i18n.load()));
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));
}

TEST_F(I18nStorage, FailedWriteKeepsTheChoiceInMemory)
{
    // The log shows that the write was tried, and the storage stays empty. The choice then holds
    // for this object, but a new one would not find it.
    storage->failWrites = true;
    I18n i18n;
    QSignalSpy changed(&i18n, &I18n::codeChanged);
    EXPECT_NO_THROW(runSync(i18n.set(QStringLiteral("hi"))));
    EXPECT_EQ(i18n.code(), QStringLiteral("hi"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(storage->values.contains(I18n::storageKey));
    EXPECT_EQ(storage->log, QStringList{QStringLiteral("write app_language")});
}

TEST_F(I18nStorage, SetNotifiesOnlyOnAChangeButAlwaysWrites)
{
    I18n i18n;
    QSignalSpy changed(&i18n, &I18n::codeChanged);
    runSync(i18n.set(QStringLiteral("hi")));
    // The same choice again changes nothing, so no signal is sent, but it is still written.
    // Picking a language a second time can thus store a choice whose first write failed.
    runSync(i18n.set(QStringLiteral("hi")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storage->log.count(QStringLiteral("write app_language")), 2);
}

TEST_F(I18nStorage, AnUnknownStoredCodeIsKeptAndShowsEnglish)
{
    // "ta" is none of the three languages offered. The code is kept as read and, having no
    // translations, shows the English texts.
    storage->values.insert(I18n::storageKey, QStringLiteral("ta"));
    I18n i18n;
    runSync(i18n.load());
    EXPECT_EQ(i18n.code(), QStringLiteral("ta"));
    EXPECT_EQ(i18n.tr(QStringLiteral("Save")), QStringLiteral("Save"));
}

// A keyring that answers a read only when told to.
class SlowStorage final : public platform::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await released.wait();
        co_return answer;  // what was stored when the read began
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // Kept apart from `answer`, so a read that is still waiting returns the old value even
        // when a write has come in between.
        written = value;
        co_return;
    }
    QCoro::Task<> remove(QString key) override { co_return; }

    testing_support::Latch released;
    QString answer;
    QString written;
};

TEST(I18nLoad, AChoiceMadeWhileLoadingWins)
{
    // Declared first, so it is destroyed last, also when an assertion ends the test early. Without
    // it, the slow storage would stay in place for the tests that follow.
    struct Restore {
        ~Restore() { testing_support::installPlatformDoubles(); }
    } restore;
    auto storage = std::make_shared<SlowStorage>();
    storage->answer = QStringLiteral("mr");
    platform::setSecureStorage(storage);

    I18n i18n;
    bool loaded = false;
    // The object and the flag are passed as parameters because a coroutine keeps copies of those.
    // Captures would live in the lambda, which is gone at the end of this statement while the task
    // is still waiting. The task starts at once and stops at the storage's read.
    auto loading = [](I18n* i, bool* done) -> QCoro::Task<> {
        co_await i->load();
        *done = true;
    }(&i18n, &loaded);
    runSync(i18n.set(QStringLiteral("hi")));  // the user picks Hindi before the read answers
    // Proves the order the test depends on: the choice was made and written while the read was
    // still waiting on the latch.
    EXPECT_FALSE(loaded);
    storage->released.open();
    ASSERT_TRUE(testing_support::spinUntil([&] { return loaded; }));
    // The read answered "mr" after Hindi was chosen. That late answer has to be dropped, or it
    // would undo the user's choice on screen while the storage holds "hi".
    EXPECT_EQ(i18n.code(), QStringLiteral("hi"));
    EXPECT_EQ(storage->written, QStringLiteral("hi"));
}

}  // namespace
