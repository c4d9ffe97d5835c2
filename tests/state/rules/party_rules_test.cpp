/*
 * Tests the text rules for party forms: validators that answer with nothing or with the message to
 * show, helpers that shape phone numbers and labels, and the copying of text to the clipboard. The
 * validators share one signature, so a single table drives them all through the same loop. The
 * clipboard test runs against platform doubles, which have to be installed before the call.
 */
#include "platform/services.h"
#include "state/party_rules.h"
#include "support/gtest_printers.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace {

using Validator = std::optional<QString> (*)(const QString&);

// One row of the table: the validator to call, the raw text as typed, and the expected answer.
struct ValidatorCase {
    Validator validate;
    const char* input;
    const char* message;  // nullptr: valid
};

// The inputs go in untrimmed, since trimming is part of what the validators do. Empty text is
// valid for the amount, GSTIN, email and Aadhaar, but not for the phone.
TEST(PartyValidators, AcceptTrimmedInputAndNameTheFault)
{
    const char* amount = "Enter an amount of zero or more";
    const char* gstin = "Enter a valid 15-character GSTIN";
    const char* phone = "Mobile number must be exactly 10 digits";
    const char* email = "Enter a valid email address";
    const char* aadhaar = "Aadhaar number must be exactly 12 digits";
    // An amount must be a finite number as a whole: "1e3" and "+5" pass, while "12abc" fails on
    // its tail and "1e400" is beyond the range of a double. Trimming removes only the outer
    // blanks, so "98765 43210" and "1234 1234 1234" fail although their digits are enough. An
    // email needs exactly one @ and a dot in the domain.
    const ValidatorCase cases[] = {
        {validateAmountOrEmpty, "", nullptr},
        {validateAmountOrEmpty, "   ", nullptr},
        {validateAmountOrEmpty, "0", nullptr},
        {validateAmountOrEmpty, " 250.50 ", nullptr},
        {validateAmountOrEmpty, "1e3", nullptr},
        {validateAmountOrEmpty, "+5", nullptr},
        {validateAmountOrEmpty, "-1", amount},
        {validateAmountOrEmpty, "abc", amount},
        {validateAmountOrEmpty, "12abc", amount},
        {validateAmountOrEmpty, "Infinity", amount},
        {validateAmountOrEmpty, "inf", amount},
        {validateAmountOrEmpty, "NaN", amount},
        {validateAmountOrEmpty, "1e400", amount},

        {validateGstin, "", nullptr},
        {validateGstin, "27ABCDE1234F1Z5", nullptr},
        {validateGstin, " 27abcde1234f1z5 ", nullptr},  // upper-cased first
        {validateGstin, "27ABCDE1234F1Y5", gstin},  // position 14 must be Z
        {validateGstin, "27ABCDE1234F1Z", gstin},
        {validateGstin, "27ABCDE1234F1Z55", gstin},
        {validateGstin, "2XABCDE1234F1Z5", gstin},

        {validateTenDigitPhone, "9876543210", nullptr},
        {validateTenDigitPhone, "  9876543210 ", nullptr},
        {validateTenDigitPhone, "", phone},
        {validateTenDigitPhone, "+919876543210", phone},
        {validateTenDigitPhone, "98765 43210", phone},
        {validateTenDigitPhone, "987654321", phone},
        {validateTenDigitPhone, "\u0969\u096E\u096D\u096C\u096B\u096A\u0969\u0968\u0967\u0966",
         phone},  // Devanagari digits

        {validateEmail, "", nullptr},
        {validateEmail, " shop@example.in ", nullptr},
        {validateEmail, "shop@example", email},
        {validateEmail, "sh op@example.in", email},
        {validateEmail, "a@b@c.in", email},

        {validateAadhaar, "", nullptr},
        {validateAadhaar, " 123412341234 ", nullptr},
        {validateAadhaar, "1234 1234 1234", aadhaar},
        {validateAadhaar, "12341234123", aadhaar},
    };
    for (const ValidatorCase& c : cases) {
        // Decoded as UTF-8 because one phone row holds Devanagari digits; they count as digits in
        // Unicode, but the phone rule takes only 0 to 9.
        const auto result = c.validate(QString::fromUtf8(c.input));
        if (c.message)
            EXPECT_EQ(result, QString::fromUtf8(c.message)) << c.input;
        else
            EXPECT_EQ(result, std::nullopt) << c.input;
    }
    // An absent field counts as empty: only the phone is required.
    EXPECT_EQ(validateEmail(QString()), std::nullopt);
    // A null QString must give the same message as the empty text in the table.
    EXPECT_EQ(validateTenDigitPhone(QString()), QString::fromUtf8(phone));
}

TEST(PartyTexts, DigitsCaseAndOpeningTexts)
{
    // Everything but the digits is dropped first and the last ten are kept: "+91 98765-43210"
    // becomes 919876543210, then 9876543210. This removes a country code in either form, +91 or
    // 0091.
    EXPECT_EQ(lastTenDigits(QStringLiteral("+91 98765-43210")), QStringLiteral("9876543210"));
    EXPECT_EQ(lastTenDigits(QStringLiteral("0091 98765 43210")), QStringLiteral("9876543210"));
    // With fewer than ten digits, all of them are kept, without padding.
    EXPECT_EQ(lastTenDigits(QStringLiteral("12-34")), QStringLiteral("1234"));
    EXPECT_EQ(lastTenDigits(QString()), QString());

    // Only the first letter of the text is raised, not that of each word.
    EXPECT_EQ(titleCase(QStringLiteral("bank transfer")), QStringLiteral("Bank transfer"));
    EXPECT_EQ(titleCase(QString()), QString());

    EXPECT_EQ(openingTypeLabel(QStringLiteral("credit")), QStringLiteral("You gave"));
    EXPECT_EQ(openingTypeLabel(QStringLiteral("debit")), QStringLiteral("You got"));
    // The type alone fixes "You gave" or "You got"; the kind of party decides which side is the
    // advance. For a customer that is debit, for a supplier credit.
    EXPECT_EQ(openingTypeExplain(PartyKind::customer, QStringLiteral("credit")),
              QStringLiteral("You gave: the customer owes you this amount."));
    EXPECT_EQ(openingTypeExplain(PartyKind::customer, QStringLiteral("debit")),
              QStringLiteral("You got: you owe the customer this amount (advance)."));
    EXPECT_EQ(openingTypeExplain(PartyKind::supplier, QStringLiteral("debit")),
              QStringLiteral("You got: you owe the supplier this amount."));
    EXPECT_EQ(openingTypeExplain(PartyKind::supplier, QStringLiteral("credit")),
              QStringLiteral("You gave: the supplier owes you this amount (advance)."));
}

TEST(PartyTexts, CopyToClipboardPutsPlainText)
{
    // The doubles are held in a local so that the recorded clipboard can be read after the call.
    auto doubles = testing_support::installPlatformDoubles();
    testing_support::runSync(copyToClipboard(QStringLiteral("Account statement for <b>Asha</b>\n")));
    // Comparing the whole list also proves that there was a single write; the tags and the final
    // line break must arrive unchanged.
    EXPECT_EQ(doubles.clipboard->texts, QStringList{QStringLiteral("Account statement for <b>Asha</b>\n")});
}

}  // namespace
