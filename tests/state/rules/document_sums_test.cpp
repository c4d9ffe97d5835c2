#include "state/billing_bill.h"
#include "state/records.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Every expected figure is worked out by hand in decimal: each line's quantity × rate rounded once
// to the paisa, its CGST and SGST at half the rate each rounded to the paisa (or IGST at the whole
// rate), the rows summed over the lines, and the total the sum of the shown rows.
struct Line {
    double quantity;
    double rate;
    double discount = 0;
    double gstRate = 0;
};

struct Case {
    const char* what;
    QList<Line> lines;
    bool gst = false;
    bool interState = false;
    double billDiscount = 0;
    std::optional<double> roundOff;  // none: the automatic round-off
    // Expected rows in paise.
    std::int64_t subtotal;
    std::int64_t discounts;
    std::int64_t cgst;
    std::int64_t sgst;
    std::int64_t igst;
    std::int64_t roundOff_;
    std::int64_t total;
};

DemoBill billOf(const Case& c)
{
    DemoBill bill;
    for (const Line& l : c.lines) {
        BillLine line;
        line.name = QStringLiteral("Item");
        line.quantity = l.quantity;
        line.rate = l.rate;
        line.discount = l.discount;
        line.gstRate = l.gstRate;
        bill.lines.append(line);
    }
    bill.includeGst = c.gst;
    bill.interState = c.interState;
    bill.billDiscount = c.billDiscount;
    bill.roundOff = c.roundOff.value_or(0);
    if (!c.roundOff)
        bill.roundOff = automaticRoundOff(bill.sums().beforeRoundOff()).rupees();
    return bill;
}

TEST(DocumentSums, TheShownRowsAddUpToTheTotalToThePaisa)
{
    const QList<Line> fiveHundred(500, Line{0.25, 12.34, 0, 5});
    const Case cases[] = {
        // 3.085 is an exact half: 3.09, and the total reads the same paise.
        {"quarter of 12.34", {{0.25, 12.34}}, false, false, 0, 0.0, 309, 0, 0, 0, 0, 0, 309},
        // 0.51 of GST split as 0.255 + 0.255: each half rounds to 0.26, so the total is 10.72.
        {"5 % of 10.20", {{1, 10.20, 0, 5}}, true, false, 0, 0.0, 1020, 0, 26, 26, 0, 0, 1072},
        // 0.0225 + 0.0225 -> 0.02 + 0.02; 0.29 rounds to the rupee 0.00 with -0.29.
        {"18 % of 0.25, automatic round-off", {{1, 0.25, 0, 18}}, true, false, 0, std::nullopt, 25, 0, 2, 2, 0, -29, 0},
        // IGST of 1.005 is an exact half: 1.01.
        {"IGST ending in half a paisa", {{1, 20.10, 0, 5}}, true, true, 0, 0.0, 2010, 0, 0, 0, 101, 0, 2111},
        {"discount equal to the subtotal", {{2, 100, 200, 18}}, true, false, 0, 0.0, 20000, 20000, 0, 0, 0, 0, 0},
        {"discount above the line is held to it",
         {{2, 100, 250, 18}},
         true,
         false,
         0,
         0.0,
         20000,
         20000,
         0,
         0,
         0,
         0,
         0},
        // 99.999 is one line amount of 100.00; 9 % of it 9.00 each.
        {"3 x 33.333 at 18 %", {{3, 33.333, 0, 18}}, true, false, 0, 0.0, 10000, 0, 900, 900, 0, 0, 11800},
        // 480 taxable, IGST 57.60, less 10, plus a manual 0.30.
        {"discounts, IGST and a manual round-off",
         {{2, 250, 20, 12}},
         true,
         true,
         10,
         0.30,
         50000,
         2000,
         0,
         0,
         5760,
         30,
         52790},
        // Three lines of 0.335 are 0.34 each: 1.02 shown, rounded to 1.00.
        {"round-off from the rounded lines",
         {{1, 0.335}, {1, 0.335}, {1, 0.335}},
         false,
         false,
         0,
         std::nullopt,
         102,
         0,
         0,
         0,
         0,
         -2,
         100},
        {"round-off upwards", {{1, 1180.60}}, false, false, 0, std::nullopt, 118060, 0, 0, 0, 0, 40, 118100},
        {"GST switched off keeps no tax", {{1, 10.20, 0, 5}}, false, false, 0, 0.0, 1020, 0, 0, 0, 0, 0, 1020},
        // Each line 3.09 with 0.08 + 0.08 (2.5 % of 3.09 is 0.07725): 500 lines.
        {"500 lines", fiveHundred, true, false, 0, 0.0, 154500, 0, 4000, 4000, 0, 0, 162500},
    };
    for (const Case& c : cases) {
        const DemoBill bill = billOf(c);
        const DocumentSums sums = bill.sums();
        EXPECT_EQ(sums.subtotal.paise(), c.subtotal) << c.what;
        EXPECT_EQ(sums.discountTotal.paise(), c.discounts) << c.what;
        EXPECT_EQ(sums.cgst.paise(), c.cgst) << c.what;
        EXPECT_EQ(sums.sgst.paise(), c.sgst) << c.what;
        EXPECT_EQ(sums.igst.paise(), c.igst) << c.what;
        EXPECT_EQ(sums.roundOff.paise(), c.roundOff_) << c.what;
        EXPECT_EQ(bill.total().paise(), c.total) << c.what;
        // The rows as shown, added up independently of the sums' own total.
        EXPECT_EQ(c.subtotal - c.discounts + c.cgst + c.sgst + c.igst - std::int64_t(c.billDiscount * 100) +
                      c.roundOff_,
                  c.total)
            << c.what;

        // What is sent: each line's GST is its CGST + SGST (or IGST) and sits inside its amount;
        // the document's figures are the same rows.
        const QJsonObject body = billBody(bill);
        std::int64_t lineGst = 0;
        std::int64_t lineAmounts = 0;
        for (const QJsonValue& item : body.value("lineItems").toArray()) {
            lineGst += Money::fromRupees(item.toObject().value("gstAmount").toDouble()).paise();
            lineAmounts += Money::fromRupees(item.toObject().value("amount").toDouble()).paise();
        }
        EXPECT_EQ(lineGst, c.cgst + c.sgst + c.igst) << c.what;
        EXPECT_EQ(lineAmounts, c.subtotal - c.discounts + c.cgst + c.sgst + c.igst) << c.what;
        EXPECT_EQ(Money::fromRupees(body.value("gstAmount").toDouble()).paise(), c.cgst + c.sgst + c.igst) << c.what;
        EXPECT_EQ(Money::fromRupees(body.value("totalAmount").toDouble()).paise(), c.total) << c.what;
        EXPECT_EQ(Money::fromRupees(body.value("dueAmount").toDouble()).paise(), c.total) << c.what;
    }
}

TEST(DocumentSums, AutomaticRoundOffGoesToTheNearestRupeeHalvesAwayFromZero)
{
    const struct {
        std::int64_t amount;
        std::int64_t roundOff;
    } cases[] = {
        {10040, -40}, {10050, 50}, {10045, -45}, {12345, -45}, {9999, 1}, {-250, -50}, {25000, 0}, {46347799, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(automaticRoundOff(Money::fromPaise(c.amount)).paise(), c.roundOff) << c.amount;
}

TEST(DocumentSums, ADocumentStoredUnderAnEarlierRuleKeepsItsStoredTotal)
{
    // Saved before whole paise: CGST 0.26 + SGST 0.26 on 10.20 with a stored total of 10.71.
    const QJsonObject stored{
        {"_id", "65a1b2c3d4e5f60718293a40"},
        {"billNumber", "INV-2026-001"},
        {"status", "sent"},
        {"gstAmount", 0.51},
        {"totalAmount", 10.71},
        {"paidAmount", 5},
        {"lineItems", QJsonArray{QJsonObject{{"name", "Soap"}, {"quantity", 1}, {"rate", 10.20}, {"gstRate", 5}}}}};
    const DemoBill bill = readBill(stored, false);
    EXPECT_EQ(bill.sums().total().paise(), 1072);  // the rows under the rule of today
    EXPECT_EQ(bill.total().paise(), 1071);
    EXPECT_EQ(BillingBill(bill).balanceDue().paise(), 571);
    const QJsonObject body = billBody(bill);
    EXPECT_EQ(body.value("totalAmount").toDouble(), 10.71);
    EXPECT_EQ(body.value("dueAmount").toDouble(), 5.71);
}

}  // namespace
