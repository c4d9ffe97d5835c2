/*
 * Checks how a ledger entry's JSON and note text become typed transaction details, and how
 * amounts, GST and labels are worked out from them. Entries with raw JSON go through
 * TxMeta::fromJson, while the totals tests fill a TxMeta by hand, so a reading error and an
 * arithmetic error show up apart. Sums are compared in whole paise, which makes the place of each
 * rounding visible. Entries that carry an itemized text in their note go through the note parsers
 * instead.
 */
#include "support/gtest_printers.h"
#include "state/round_money.h"
#include "state/tx_meta.h"
#include "support/json_literal.h"
#include "ui/tokens/app_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::obj;

// The constructor takes no JSON, so raw is set after it. The amount matters only where the JSON
// has no usable subtotal: fromJson then falls back to it, 500 unless the caller passes another.
LedgerEntry serviceEntry(const char* json, double amount = 500)
{
    LedgerEntry entry(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), QStringLiteral("e1"), false, {}, QStringLiteral("p1"),
                      amount);
    entry.raw = obj(json);
    return entry;
}

TEST(RoundMoney, HalvesAwayFromZeroOnTheDecimalTheDoubleStandsFor)
{
    EXPECT_DOUBLE_EQ(roundMoney(1.005), 1.01);  // the double lies just below 1.005; the amount is 1.005
    // 0.125 is exact in binary, so this is a true tie: 12.5 paise goes to 13, and the negative one
    // to -13 rather than -12.
    EXPECT_DOUBLE_EQ(roundMoney(0.125), 0.13);
    EXPECT_DOUBLE_EQ(roundMoney(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(roundMoney(2.675), 2.68);
    EXPECT_DOUBLE_EQ(roundMoney(99.999), 100);
    EXPECT_TRUE(std::isnan(roundMoney(std::nan(""))));
    EXPECT_EQ(roundMoney(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(TxMetaReading, PaymentModeAndCategoryMatchTheWireExactly)
{
    struct Case {
        const char* json;
        const char* mode;
    };
    // An absent or null mode reads as Cash, but a string outside the known set reads as Other, so
    // an unrecognised value is not shown as cash.
    const Case modes[] = {
        {R"({"paymentMode":"bank_transfer"})", "Bank Transfer"},
        {R"({"paymentMode":"upi"})", "UPI"},
        {R"({"paymentMode":"UPI"})", "Other"},  // not lower-cased before matching
        {R"({"paymentMode":"crypto"})", "Other"},
        {R"({"paymentMode":"cheque"})", "Cheque"},
        {R"({"paymentMode":null})", "Cash"},
        {R"({"note":"x"})", "Cash"},
    };
    for (const Case& c : modes)
        EXPECT_EQ(TxMeta::fromJson(serviceEntry(c.json)).paymentMode, QString::fromLatin1(c.mode)) << c.json;

    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"category":"gst"})")).category, TxCategory::gst);
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"category":"itemized"})")).category, TxCategory::itemized);
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"category":"GST"})")).category, TxCategory::simple);
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"x":1})")).category, TxCategory::simple);
}

TEST(TxMetaReading, NumbersLinesAndAttachments)
{
    // One record mixes the shapes a field may take: a number for referenceNo and for an
    // attachment, null for a rate, and a product given as an object or as a bare id.
    const TxMeta meta = TxMeta::fromJson(serviceEntry(R"({
        "category": "itemized", "referenceNo": 4471, "gstRate": null, "discountAmount": 10,
        "subtotal": 300, "attachments": ["https://x/a.png", 7],
        "lineItems": [
            {"product": {"_id": "64b0c0ffee0000000000000a"}, "name": "Soap", "quantity": 3, "rate": 33.333, "gstRate": 5},
            {"product": "64b0c0ffee0000000000000b", "name": "Oil", "quantity": 1, "rate": 200, "unit": "litre"},
            "not a line",
            {"name": "Loose"}
        ]})"));
    EXPECT_EQ(meta.referenceNo, QStringLiteral("4471"));
    EXPECT_EQ(meta.gstRate, 0);
    EXPECT_EQ(meta.discount, 10);
    // The stored 300 is kept as it is; the lines would add up to 99.999 + 200 = 299.999.
    EXPECT_EQ(meta.subtotal, 300);
    EXPECT_EQ(meta.attachments, (QStringList{QStringLiteral("https://x/a.png"), QStringLiteral("7")}));
    // Of the four array elements only the string is dropped; the object with nothing but a name
    // still makes a line.
    ASSERT_EQ(meta.lines.size(), 3);
    EXPECT_EQ(meta.lines[0],
              (TxLine{QStringLiteral("64b0c0ffee0000000000000a"), QStringLiteral("Soap"), 3, 33.333,
                      QStringLiteral("unit"), 5}));
    EXPECT_EQ(meta.lines[1].productId, QStringLiteral("64b0c0ffee0000000000000b"));
    EXPECT_EQ(meta.lines[1].unit, QStringLiteral("litre"));
    EXPECT_EQ(meta.lines[2].productId, std::nullopt);
    EXPECT_EQ(meta.lines[2].quantity, 0);

    // Without "subtotal" the entry's amount stands in; a null one counts as absent, a 0 as given.
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"category":"gst"})", 750)).subtotal, 750);
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"subtotal":null})", 750)).subtotal, 750);
    EXPECT_EQ(TxMeta::fromJson(serviceEntry(R"({"subtotal":0})", 750)).subtotal, 0);
}

TEST(TxMetaReading, FieldsFollowTheJsonTheEntryHolds)
{
    LedgerEntry entry = serviceEntry(R"({"paymentMode":"upi","referenceNo":"UTR-1","category":"gst","gstRate":18})");
    // Copied before raw is replaced, so the later checks on it show that assigning to one entry
    // leaves the other's JSON alone.
    const LedgerEntry copy = entry;
    EXPECT_EQ(TxMeta::fromJson(copy).paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(TxMeta::fromJson(copy).referenceNo, QStringLiteral("UTR-1"));

    // New JSON brings its own fields, whichever way it is assigned; the copy keeps the old ones.
    entry.raw = obj(R"({"paymentMode":"cheque"})");
    TxMeta meta = TxMeta::fromJson(entry);
    EXPECT_EQ(meta.paymentMode, QStringLiteral("Cheque"));
    // Category, reference and rate are missing from the new JSON and must fall back to their
    // defaults; gst, UTR-1 and 18 would be left over from the old one.
    EXPECT_EQ(meta.category, TxCategory::simple);
    EXPECT_TRUE(meta.referenceNo.isEmpty());
    EXPECT_EQ(meta.gstRate, 0);
    entry.raw = RecordJson::fromText(R"({"paymentMode":"card","referenceNo":"R2"})");
    meta = TxMeta::fromJson(entry);
    EXPECT_EQ(meta.paymentMode, QStringLiteral("Card"));
    EXPECT_EQ(meta.referenceNo, QStringLiteral("R2"));
    EXPECT_EQ(TxMeta::fromJson(copy).category, TxCategory::gst);

    // The amount stands in for a missing subtotal as it is when asked, not when the JSON was read.
    entry.amount = 640;
    // The entry has been read several times with the amount at 500, so a remembered fallback would
    // still give 500 here.
    EXPECT_EQ(TxMeta::fromJson(entry).subtotal, 640);
}

TEST(TxMetaTotals, RoundAtTheStatedPoints)
{
    TxMeta gst;
    gst.category = TxCategory::gst;
    gst.subtotal = 1000;
    gst.gstRate = 18;
    // 18 % is split in half first: 1000 × 9 % = 90.00, or 9000 paise, for each of CGST and SGST.
    EXPECT_EQ(gst.gstSplit().cgst.paise(), 9000);
    EXPECT_EQ(gst.gstAmount().paise(), 18000);
    EXPECT_EQ(gst.total().paise(), 118000);
    gst.subtotal = 99.99;  // 8.9991 -> 9.00 for CGST and SGST each
    EXPECT_EQ(gst.gstAmount().paise(), 1800);
    EXPECT_EQ(gst.total().paise(), 11799);
    gst.subtotal = 10.20;  // 5 %: 0.255 -> 0.26 each, so the GST is 0.52, not 0.51
    gst.gstRate = 5;
    EXPECT_EQ(gst.gstSplit().sgst.paise(), 26);
    EXPECT_EQ(gst.gstAmount().paise(), 52);
    EXPECT_EQ(gst.total().paise(), 1072);

    TxMeta simple;
    simple.subtotal = 999.999;
    simple.gstRate = 18;  // ignored for a simple transaction
    EXPECT_EQ(simple.gstAmount(), Money());
    EXPECT_EQ(simple.total().paise(), 100000);  // 999.999 is 1000.00 to the paisa

    TxMeta itemized;
    itemized.category = TxCategory::itemized;
    itemized.subtotal = 99.999;  // as stored, not recomputed from the lines
    itemized.discount = 10;
    itemized.lines = {TxLine{std::nullopt, QStringLiteral("Soap"), 3, 33.333, QStringLiteral("unit"), 5}};
    // Line amount 99.999 -> 100.00; its GST 5.00; the discount does not lower the GST base.
    EXPECT_EQ(itemized.gstAmount().paise(), 500);
    // 100.00 + 5.00 - 10.00 = 95.00. Had the discount come off first, the GST would be 5 % of 90,
    // or 4.50.
    EXPECT_EQ(itemized.total().paise(), 9500);

    // Each line is rounded before the sum: 5.00 + 1.22 = 6.22. Taking 12 % of 10.10 in one step
    // would give 1.212, so 1.21 and a total of 6.21.
    itemized.lines.append(TxLine{std::nullopt, QStringLiteral("Tea"), 1, 10.1, QStringLiteral("unit"), 12});
    // 10.10 × 6 % = 0.606 -> 0.61 for CGST and SGST each: 1.22 for the line.
    EXPECT_EQ(itemized.gstAmount().paise(), 622);

    // 2 × 250 at 5 % less 20: GST 12.50 + 12.50 on 500, and the discount after it.
    TxMeta discounted;
    discounted.category = TxCategory::itemized;
    discounted.subtotal = 500;
    discounted.discount = 20;
    discounted.lines = {TxLine{std::nullopt, QStringLiteral("Rice"), 2, 250, QStringLiteral("kg"), 5}};
    EXPECT_EQ(discounted.gstAmount().paise(), 2500);
    EXPECT_EQ(discounted.total().paise(), 50500);

    EXPECT_EQ(formatGstNumber(18), QStringLiteral("18"));
    EXPECT_EQ(formatGstNumber(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(formatGstNumber(0), QStringLiteral("0"));
}

TEST(TxLegacyNote, ItemLinesAndNoteAreReadBack)
{
    LedgerEntry entry;
    // The layout the parser expects: a header line, then one line per item as name, middle dot,
    // quantity, multiplication sign, rate, equals sign and amount, then the user's own text after
    // "Note: ".
    entry.note = QStringLiteral("Itemized transaction\n"
                                "Rice \u00B7 2 \u00D7 \u20B945.5 = \u20B991\n"
                                "Dal \u00B7 1.5 \u00D7 \u20B9120 = \u20B9180\n"
                                "Note: pay by Friday\nsecond line");
    const QList<ItemizedLine> lines = savedItemLines(entry);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("Rice"));
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].rate, 45.5);
    EXPECT_EQ(lines[1].name, QStringLiteral("Dal"));
    EXPECT_DOUBLE_EQ(lines[1].quantity, 1.5);
    EXPECT_TRUE(isItemizedTransaction(entry));
    EXPECT_EQ(savedExtraNote(entry), QStringLiteral("pay by Friday\nsecond line"));
    EXPECT_EQ(noteOf(entry), QStringLiteral("pay by Friday\nsecond line"));

    // Malformed item lines are skipped; a line after "Note: " is never an item.
    entry.note = QStringLiteral("Itemized transaction\n"
                                "Bad \u00B7 1.2.3 \u00D7 \u20B910 = \u20B910\n"
                                "Short \u00B7 2 \u00D7 \u20B910\n"
                                "Good \u00B7 2 \u00D7 \u20B910 = \u20B920\n"
                                "Note: x\n"
                                "Late \u00B7 1 \u00D7 \u20B91 = \u20B91");
    // Bad has a quantity that is no number, Short lacks the "= amount" part and Late stands after
    // the note mark, which leaves Good alone.
    const QList<ItemizedLine> kept = savedItemLines(entry);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].name, QStringLiteral("Good"));

    // Not the legacy header: no lines, and the whole note is the user's.
    LedgerEntry plain;
    plain.note = QStringLiteral("Itemized transaction without a break");
    EXPECT_TRUE(savedItemLines(plain).isEmpty());
    EXPECT_FALSE(isItemizedTransaction(plain));
    EXPECT_EQ(noteOf(plain), plain.note);

    // Typed item lines win over the note.
    LedgerEntry typed;
    typed.itemLines = {ItemizedLine{QStringLiteral("Soap"), 1, 20}};
    typed.itemizedNote = QStringLiteral("extra");
    // The note holds a well-formed old line, so a result of one line is not enough: the name Soap,
    // not Old, tells which source was used.
    typed.note = QStringLiteral("Itemized transaction\nOld \u00B7 1 \u00D7 \u20B91 = \u20B91");
    EXPECT_EQ(savedItemLines(typed).size(), 1);
    EXPECT_EQ(savedItemLines(typed)[0].name, QStringLiteral("Soap"));
    EXPECT_EQ(noteOf(typed), QStringLiteral("extra"));
}

TEST(TxDirection, ReducingAndIncreasingEntries)
{
    LedgerEntry got;
    got.amount = 250;
    got.increases = false;
    // Copied from got with just the flag flipped, so the differences below come from increases and
    // not from the amount.
    LedgerEntry gave = got;
    gave.increases = true;

    EXPECT_TRUE(isGotEntry(got));
    EXPECT_EQ(directionTone(got), BadgeTone::success);
    EXPECT_EQ(directionColor(got), AppColors::success);
    EXPECT_EQ(directionIcon(got), QStringLiteral("call_received"));
    // The sign is opposite to the effect on the balance: an entry that lowers it shows plus, one
    // that raises it shows minus. The amount itself stays positive.
    EXPECT_EQ(signedMoney(got), QStringLiteral("+\u20B9250"));

    EXPECT_FALSE(isGotEntry(gave));
    EXPECT_EQ(directionTone(gave), BadgeTone::danger);
    EXPECT_EQ(directionColor(gave), AppColors::danger);
    EXPECT_EQ(directionIcon(gave), QStringLiteral("call_made"));
    EXPECT_EQ(signedMoney(gave), QStringLiteral("-\u20B9250"));

    EXPECT_EQ(txCategoryLabel(TxCategory::gst), QStringLiteral("With GST"));
    EXPECT_EQ(txCategoryTitle(TxCategory::itemized), QStringLiteral("Itemized transaction"));
}

}  // namespace
