// Reading pasted contact lists: delimiters, quotes, line breaks, headers, line numbers, the row
// cap and the one failure.
#include "features/contacts/contact_rows.h"

#include "support/gtest_printers.h"

#include <gtest/gtest.h>

namespace contacts {

// Checks readContactRows, which turns pasted text into rows of line, name, phone, opening and
// note. A table of texts covers the delimiter choice, quoting, line breaks and header matching,
// then two tests cover the row cap and the one exception. PrintTo sits in the namespace of
// ContactRow because GoogleTest finds it by argument-dependent lookup, and a mismatch then prints
// the fields instead of raw bytes.
void PrintTo(const ContactRow& row, std::ostream* out)
{
    *out << "{line " << row.line << ", name \"" << row.name.toStdString() << "\", phone \"" << row.phone.toStdString()
         << "\", opening \"" << row.opening.toStdString() << "\", note \"" << row.note.toStdString() << "\"}";
}

namespace {

// Without a header the columns are taken as name, phone, opening, note. A first line counts as a
// header only if it has both a phone word and a name word, and then the columns may stand in any
// order: "balance,name,opening balance,phone" over "1,Ravi,2,3" gives name Ravi, phone 3 and
// opening 2.
TEST(ContactRows, ReadsWhatASpreadsheetOrACsvFileGives)
{
    const struct {
        const char* what;
        QString text;
        QList<ContactRow> rows;
    } cases[] = {
        {"no text", QString(), {}},
        {"only blanks and line breaks", QStringLiteral("  \n\t\r\n "), {}},
        {"two tabs against one comma outside quotes (the quoted commas do not count): tabs, and later "
         "commas stay inside their fields",
         QStringLiteral("\"a,b,c\"\tx\ty,z\nRavi\t98765 43210\t1,500\tshop, corner"),
         {{1, "a,b,c", "x", "y,z", ""}, {2, "Ravi", "98765 43210", "1,500", "shop, corner"}}},
        {"as many tabs as commas: a comma",
         QStringLiteral("Ravi\t9876543210,5\nAsha,1"),
         {{1, "Ravi\t9876543210", "5", "", ""}, {2, "Asha", "1", "", ""}}},
        {"leading blank lines are passed over when choosing",
         QStringLiteral("\n  \nRavi\t1\t2,3"),
         {{3, "Ravi", "1", "2,3", ""}}},
        {"one column: a comma, and the other values are empty",
         QStringLiteral("Ravi\nAsha"),
         {{1, "Ravi", "", "", ""}, {2, "Asha", "", "", ""}}},
        {"a quote opening mid-field joins the text around it",
         QStringLiteral("ab\"c,d\"ef,123\nR\"a\"vi,5"),
         {{1, "abc,def", "123", "", ""}, {2, "Ravi", "5", "", ""}}},
        {"doubled quotes inside quotes are one quote; a quote at the very end closes",
         QStringLiteral("\"Ravi \"\"Bhai\"\"\",9876543210,,\"say \"\"hi\"\"\""),
         {{1, "Ravi \"Bhai\"", "9876543210", "", "say \"hi\""}}},
        {"CR, CRLF and LF each end a row; a final break adds none",
         QStringLiteral("a,1\rb,2\r\nc,3\n"),
         {{1, "a", "1", "", ""}, {2, "b", "2", "", ""}, {3, "c", "3", "", ""}}},
        {"header Phone, Contact Name, Notes in any case with blanks",
         QStringLiteral(" Phone ,CONTACT NAME,  notes\n9876543210,Ravi,regular\n"),
         {{2, "Ravi", "9876543210", "", "regular"}}},
        {"header with both name and contact: name wins; balance and note found by their words",
         QStringLiteral("Name\tContact\tMobile\tBalance\tNote\nRavi\tR. Kumar\t98765\t150\tx"),
         {{2, "Ravi", "98765", "150", "x"}}},
        {"opening balance preferred over balance",
         QStringLiteral("balance,name,opening balance,phone\n1,Ravi,2,3"),
         {{2, "Ravi", "3", "2", ""}}},
        {"a name word without a phone word is data",
         QStringLiteral("name,amount\nRavi,5"),
         {{1, "name", "amount", "", ""}, {2, "Ravi", "5", "", ""}}},
        {"blank and delimiter-only lines yield no rows but keep the numbering",
         QStringLiteral("name,phone\n\n , ,\nRavi,1\n\nAsha,2"),
         {{4, "Ravi", "1", "", ""}, {6, "Asha", "2", "", ""}}},
        {"a quoted note over two lines is one row; the next row's line follows both",
         QStringLiteral("Ravi,1,0,\"first line\nsecond line\"\nAsha,2"),
         {{1, "Ravi", "1", "0", "first line\nsecond line"}, {3, "Asha", "2", "", ""}}},
        {"a record shorter than the header is padded, a longer one is cut",
         QStringLiteral("phone,name\n1\n2,Asha,extra,more"),
         {{2, "", "1", "", ""}, {3, "Asha", "2", "", ""}}},
        {"a header alone gives no rows", QStringLiteral("name,phone\n"), {}},
    };
    // Every case runs even after a mismatch, and its description names the one that failed.
    for (const auto& c : cases)
        EXPECT_EQ(readContactRows(c.text), c.rows) << c.what;
}

TEST(ContactRows, KeepsTheFirstFiveHundredRows)
{
    QString text = QStringLiteral("name,phone\n");
    for (int i = 1; i <= 600; ++i)
        text += QStringLiteral("Person %1,%2\n").arg(i).arg(9000000000LL + i);
    const QList<ContactRow> rows = readContactRows(text);
    // The rows past the cap are dropped without an exception, and the check must stop here on a
    // wrong size because first() and last() need a row.
    ASSERT_EQ(rows.size(), 500);
    EXPECT_EQ(rows.first(), (ContactRow{2, "Person 1", "9000000001", "", ""}));
    EXPECT_EQ(rows.last(), (ContactRow{501, "Person 500", "9000000500", "", ""}));
}

TEST(ContactRows, AQuoteLeftOpenFailsTheWholeText)
{
    // In the first text the open quote swallows the line break and the next contact, so no row
    // boundary can be trusted and even complete rows are not returned.
    const QString texts[] = {
        QStringLiteral("Ravi,\"9876543210\nAsha,1"),
        // The last character is an escaped quote inside the open field.
        QStringLiteral("Ravi,1,0,\"note\"\""),
        QStringLiteral("\""),
    };
    for (const QString& text : texts) {
        try {
            readContactRows(text);
            // Reached only when the reader returned normally, which would let a broken list
            // through as rows.
            ADD_FAILURE() << "no failure for " << text.toStdString();
        } catch (const ContactFormatError& error) {
            // Only ContactFormatError is caught. Another exception type would leave the loop and
            // fail the test.
            EXPECT_STREQ(error.what(), "Unmatched quote");
        }
    }
}

}  // namespace
}  // namespace contacts
