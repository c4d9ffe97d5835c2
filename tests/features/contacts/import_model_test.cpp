// The preview's checks and selection rules, without widgets.
#include "features/contacts/import_model.h"

#include "support/gtest_printers.h"

#include <gtest/gtest.h>

namespace contacts {
namespace {

// Covers the two steps behind the preview without widgets. checkContacts turns raw rows into
// candidates, each with a normalised phone, a parsed opening balance and at most one error, and
// ContactImportModel keeps those candidates with the selection, the search and the counts. Rows
// are addressed by their position in the candidate list, while the line number is carried along
// only to be shown. The checks run over a whole list in order, since a later row can be refused
// because of an earlier one.
TEST(ImportChecks, FirstFailingCheckInOrder)
{
    // Taken numbers are held as the bare ten digits, the form a pasted number is reduced to before
    // it is looked up.
    const QSet<QString> customers{"9812345603"};
    // A row reports only its first failure: row 1 lacks a name and also has a short phone and a
    // negative balance, yet only the name is told. Row 4 is told as taken before its balance of
    // -50 is looked at. Row 5 has eleven digits, and its last ten equal row 3's number, so it is a
    // repeat although it is written differently.
    const struct {
        ContactRow row;
        std::optional<QString> error;
        QString phone;
        std::int64_t openingPaise;
    } cases[] = {
        {{1, "", "123", "-5", ""}, "Name is required", "123", 0},
        {{2, "Nine", "98765 4321", "", ""}, "Enter a 10 digit phone number", "987654321", 0},
        // More than ten digits: the last ten count, so a country code is fine.
        {{3, "Code", "+91 98765-43210", "", ""}, std::nullopt, "9876543210", 0},
        {{4, "Taken", "98123 45603", "-50", ""}, "Already in customers", "9812345603", 0},
        {{5, "Again", "09876543210", "", ""}, "Repeated in this list", "9876543210", 0},
        {{6, "Comma", "9000000006", "1,500", ""}, "Opening balance must be zero or more", "9000000006", 0},
        {{7, "Rupee", "9000000007", "₹5", ""}, "Opening balance must be zero or more", "9000000007", 0},
        {{8, "Minus", "9000000008", "-50", ""}, "Opening balance must be zero or more", "9000000008", 0},
        {{9, "Infinite", "9000000009", "inf", ""}, "Opening balance must be zero or more", "9000000009", 0},
        // Row 8 failed, so its number is still free for this one.
        {{10, "Later", "9000000008", "250.5", ""}, std::nullopt, "9000000008", 25050},
        {{11, "Empty", "9000000011", "", ""}, std::nullopt, "9000000011", 0},
    };
    QList<ContactRow> rows;
    for (const auto& c : cases)
        rows.append(c.row);
    // All rows go in one call, because repeats are found only among rows checked together.
    const QList<ImportCandidate> checked = checkContacts(rows, customers, PartyKind::customer);
    ASSERT_EQ(checked.size(), rows.size());
    for (int i = 0; i < checked.size(); ++i) {
        EXPECT_EQ(checked[i].line, cases[i].row.line);
        EXPECT_EQ(checked[i].error, cases[i].error) << "line " << cases[i].row.line;
        // The phone is reduced to digits even for a refused row: "98765 4321" becomes 987654321.
        EXPECT_EQ(checked[i].phone, cases[i].phone) << "line " << cases[i].row.line;
        // Held in paise, so 250.5 becomes 25050. A refused row keeps zero.
        EXPECT_EQ(checked[i].opening.paise(), cases[i].openingPaise) << "line " << cases[i].row.line;
    }
    // Already and Repeated are duplicates; the rest need fixing.
    EXPECT_TRUE(checked[3].duplicate());
    EXPECT_TRUE(checked[4].duplicate());
    EXPECT_FALSE(checked[1].duplicate());
    EXPECT_FALSE(checked[2].duplicate());

    // The same set of taken numbers is passed, so only the wording follows the kind. The caller
    // has to pass the numbers that belong to that kind.
    const QList<ImportCandidate> asSuppliers = checkContacts({rows[3]}, customers, PartyKind::supplier);
    EXPECT_EQ(asSuppliers[0].error, "Already in suppliers");
}

TEST(ImportChecks, TrimsWhatIsKeptAndReadsPlainDecimals)
{
    const QList<ImportCandidate> checked =
        checkContacts({{1, "  Asha  ", "  98765 43210 ", " 12.50 ", "  regular  "}}, {}, PartyKind::customer);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0].name, "Asha");
    // The pasted form loses only its outer blanks; the inner one stays for display and search.
    EXPECT_EQ(checked[0].rawPhone, "98765 43210");
    EXPECT_EQ(checked[0].notes, "regular");
    EXPECT_EQ(checked[0].opening.paise(), 1250);
}

// After the balance reads as zero or more, the money field's own refusals: a third decimal (also
// one written with trailing zeros) and an amount past the largest one. Such a row is not ready.
TEST(ImportChecks, AnOpeningBalanceIsTakenOnlyAsTheMoneyFieldTakesIt)
{
    // The limit itself is accepted and one paisa more is not: 1000000000000 gives 100000000000000
    // paise, and 1000000000000.01 is refused. Decimals are counted as written, yet "12.340" passes
    // while "12.3450" does not, so a single trailing zero after two decimals does no harm.
    const struct {
        const char* opening;
        std::optional<QString> error;
        QString arg;
        std::int64_t paise;
    } cases[] = {
        {"12.345", "Enter at most two decimals", "", 0},
        {"12.3450", "Enter at most two decimals", "", 0},
        {"1000000000000.01", "Cannot exceed %1", "₹10,00,00,00,00,000", 0},
        {"1000000000000", std::nullopt, "", 100000000000000},
        {"1,500", "Opening balance must be zero or more", "", 0},
        {"₹500", "Opening balance must be zero or more", "", 0},
        // Below zero is told first, whatever its decimals.
        {"-12.345", "Opening balance must be zero or more", "", 0},
        {"100.5", std::nullopt, "", 10050},
        {"12.340", std::nullopt, "", 1234},
        {"0", std::nullopt, "", 0},
    };
    QList<ContactRow> rows;
    // Starting at 10 keeps the suffix at two digits, so the numbers run from 9000000010 to
    // 9000000019. They are ten digits long and all different, which leaves the balance as the only
    // thing that can fail.
    for (int i = 0; i < int(std::size(cases)); ++i)
        rows.append({i + 1, "Row", QStringLiteral("90000000%1").arg(i + 10), QString::fromUtf8(cases[i].opening), ""});
    const QList<ImportCandidate> checked = checkContacts(rows, {}, PartyKind::customer);
    ASSERT_EQ(checked.size(), rows.size());
    for (int i = 0; i < checked.size(); ++i) {
        SCOPED_TRACE(cases[i].opening);
        EXPECT_EQ(checked[i].error, cases[i].error);
        // The limit travels apart from the message, which keeps its %1 until it is shown.
        EXPECT_EQ(checked[i].errorArg, cases[i].arg);
        EXPECT_EQ(checked[i].opening.paise(), cases[i].paise);
        EXPECT_FALSE(checked[i].duplicate());
    }
}

TEST(ImportModel, SearchSelectionAndCounts)
{
    ContactImportModel model;
    model.setCandidates(checkContacts(
        {
            {1, "Ramesh Kumar", "9812345601", "", ""},
            {2, "Sunita", "9812345602", "", ""},
            {3, "Ramesh Kumar", "9812345601", "", ""},  // repeated
            {4, "Mohan", "98123", "", ""},  // too short
            {5, "Ramesh Traders", "9812345605", "", ""},
        },
        {}, PartyKind::customer));
    EXPECT_EQ(model.selectedInOrder(), (QList<int>{0, 1, 4}));

    // The search matches name and pasted phone, any case, trimmed.
    EXPECT_EQ(model.visible("  RAMESH "), (QList<int>{0, 2, 4}));
    // Also finds Mohan, whose number is too short: the search does not care whether a row is
    // ready.
    EXPECT_EQ(model.visible("98123"), (QList<int>{0, 1, 2, 3, 4}));
    // Name and phone are searched as one text with a blank between them, so the end of "Kumar" and
    // the start of 9812345601 match together.
    EXPECT_EQ(model.visible("mar 98"), (QList<int>{0, 2}));
    EXPECT_EQ(model.visible(""), (QList<int>{0, 1, 2, 3, 4}));

    const QList<int> ramesh = model.visible("ramesh");
    // Position 2 matches the search but is refused, and it does not count against "all selected".
    EXPECT_TRUE(model.allReadySelected(ramesh));
    // Only rows in the given list change, so position 1 stays selected although the search hides
    // it.
    model.selectReady(ramesh, false);
    EXPECT_EQ(model.selectedInOrder(), (QList<int>{1}));
    EXPECT_FALSE(model.allReadySelected(ramesh));
    model.selectReady(ramesh, true);
    EXPECT_EQ(model.selectedInOrder(), (QList<int>{0, 1, 4}));

    // A row with an error never joins the selection, and a list without ready rows offers nothing.
    model.setSelected(3, true);
    EXPECT_FALSE(model.isSelected(3));
    EXPECT_FALSE(model.anyReady(model.visible("mohan")));
    // With no ready row the answer is false, not the true that "all of none" would give.
    EXPECT_FALSE(model.allReadySelected(model.visible("mohan")));

    // The counts cover all candidates, whatever was searched or selected before.
    const ImportCounts counts = model.counts();
    EXPECT_EQ(counts.ready, 3);
    EXPECT_EQ(counts.duplicates, 1);
    EXPECT_EQ(counts.needFixing, 1);
}

// Follows one model through a good preview, a broken one, another good one and a clear, to show
// which parts of its state each step drops.
TEST(ImportModel, AnUnmatchedQuoteEmptiesThePreviewAndClearKeepsTheKind)
{
    ContactImportModel model;
    model.setKind(PartyKind::supplier);
    model.preview("Ravi,9812345601\nAsha,9812345602", {});
    ASSERT_EQ(model.candidates().size(), 2);
    EXPECT_TRUE(model.previewed());

    // The two rows of the earlier preview must go as well. Otherwise the selection would still
    // offer contacts that are no longer what the text says.
    model.preview("Ravi,\"9812345601", {});
    EXPECT_TRUE(model.candidates().isEmpty());
    EXPECT_EQ(model.selectedCount(), 0);
    EXPECT_FALSE(model.previewed());
    EXPECT_EQ(model.message(), "The list has an unmatched quote. Check the CSV text and preview again.");

    // A good preview removes the old message and gives clear() a row to drop.
    model.preview("Ravi,9812345601", {});
    EXPECT_FALSE(model.message().has_value());
    model.clear();
    EXPECT_FALSE(model.previewed());
    EXPECT_TRUE(model.candidates().isEmpty());
    EXPECT_EQ(model.kind(), PartyKind::supplier);
}

}  // namespace
}  // namespace contacts
