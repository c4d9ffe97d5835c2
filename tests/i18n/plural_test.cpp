// Counts through the built-in tables: each language picks its own form (Hindi counts 0 as one,
// Marathi and English do not), and the count fills the form's placeholder.
#include "support/gtest_printers.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. The one and other texts are the English source forms handed to the lookup,
// and expected is the full text on screen, count included. All three are decoded as UTF-8, so the
// Hindi and Marathi rows can be written out directly.
struct CountCase {
    const char* code;
    qint64 n;
    const char* one;
    const char* other;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// CountCase. A failing row is then named by language, count and plural form instead of by raw
// bytes.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.code << " " << c.n << " " << c.other;
}

// Every row gets its own I18n, installed as the shared instance for the length of the test.
// TearDown runs before the member is destroyed, so the shared pointer is cleared while the object
// still exists.
class Counts : public ::testing::TestWithParam<CountCase> {
protected:
    void SetUp() override { I18n::setInstance(&i18n); }
    void TearDown() override { I18n::setInstance(nullptr); }
    I18n i18n;
};

// The language isn't passed to counted(): it comes from the installed instance, which is why
// setCode() runs first. For "hi" with 0 the singular is expected, "0 अपठित सूचना", while "mr" with
// 0 expects the plural "0 न वाचलेल्या सूचना".
TEST_P(Counts, PickTheFormOfTheLanguage)
{
    const CountCase& c = GetParam();
    i18n.setCode(QString::fromLatin1(c.code));
    EXPECT_EQ(UiText::counted(c.n, QString::fromUtf8(c.one), QString::fromUtf8(c.other)).shown(),
              QString::fromUtf8(c.expected));
}

constexpr const char* kPending = "%1 pending payment due soon";
constexpr const char* kPendings = "%1 pending payments due soon";
constexpr const char* kDone = "%1 completed payment";
constexpr const char* kDones = "%1 completed payments";
constexpr const char* kUnread = "%1 unread notification";
constexpr const char* kUnreads = "%1 unread notifications";
constexpr const char* kSent = "%1 WhatsApp reminder was sent to an overdue customer.";
constexpr const char* kSents = "%1 WhatsApp reminders were sent to overdue customers.";
// One English form for any count: the other form's row is kept under a note English never shows.
constexpr const char* kPaid = "%1 paid in full";
// The note keeps the two forms distinct as source texts although English reads the same: "en" with
// 0 expects "0 paid in full", without the bracket, while "hi" with 3 expects a plural of its own.
constexpr const char* kPaids = "%1 paid in full [many]";

// The 11 row checks that English goes by the whole number and not by its last digit. In the Hindi
// and Marathi reminder rows the count stands inside the sentence and moves from the customer to
// the reminders in the plural, so each translated form must place %1 itself.
INSTANTIATE_TEST_SUITE_P(
    ThreeLanguages, Counts,
    ::testing::Values(
        CountCase{"en", 0, kPending, kPendings, "0 pending payments due soon"},
        CountCase{"en", 1, kPending, kPendings, "1 pending payment due soon"},
        CountCase{"en", 2, kPending, kPendings, "2 pending payments due soon"},
        CountCase{"en", 1, kDone, kDones, "1 completed payment"},
        CountCase{"en", 11, kDone, kDones, "11 completed payments"},
        CountCase{"en", 1, kSent, kSents, "1 WhatsApp reminder was sent to an overdue customer."},
        CountCase{"en", 3, kSent, kSents, "3 WhatsApp reminders were sent to overdue customers."},
        CountCase{"en", 1, kPaid, kPaids, "1 paid in full"}, CountCase{"en", 0, kPaid, kPaids, "0 paid in full"},
        CountCase{"hi", 0, kPaid, kPaids, "0 बिल का पूरा भुगतान"},
        CountCase{"hi", 3, kPaid, kPaids, "3 बिलों का पूरा भुगतान"}, CountCase{"mr", 1, kPaid, kPaids, "1 बिल पूर्ण भरले"},
        CountCase{"mr", 0, kPaid, kPaids, "0 बिले पूर्ण भरली"}, CountCase{"hi", 0, kUnread, kUnreads, "0 अपठित सूचना"},
        CountCase{"hi", 1, kUnread, kUnreads, "1 अपठित सूचना"}, CountCase{"hi", 2, kUnread, kUnreads, "2 अपठित सूचनाएँ"},
        CountCase{"hi", 1, kDone, kDones, "1 पूरा हुआ भुगतान"}, CountCase{"hi", 5, kDone, kDones, "5 पूरे हुए भुगतान"},
        CountCase{"hi", 1, kSent, kSents, "तारीख पार वाले 1 ग्राहक को WhatsApp रिमाइंडर भेजा गया।"},
        CountCase{"hi", 4, kSent, kSents, "तारीख पार वाले ग्राहकों को 4 WhatsApp रिमाइंडर भेजे गए।"},
        CountCase{"mr", 0, kUnread, kUnreads, "0 न वाचलेल्या सूचना"},
        CountCase{"mr", 1, kUnread, kUnreads, "1 न वाचलेली सूचना"},
        CountCase{"mr", 2, kUnread, kUnreads, "2 न वाचलेल्या सूचना"},
        CountCase{"mr", 1, kSent, kSents, "थकीत 1 ग्राहकाला WhatsApp रिमाइंडर पाठवला."},
        CountCase{"mr", 2, kSent, kSents, "थकीत ग्राहकांना 2 WhatsApp रिमाइंडर पाठवले."}));

}  // namespace
