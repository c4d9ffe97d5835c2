// The report data: period ranges, the got rule, the report of a range and its CSV.
#include "reports_fixture.h"

#include "features/reports/report_data.h"
#include "state/demo_store.h"

namespace state_test {
namespace {

// Each case gives a period and an anchor inside it, and expects the range from the first midnight
// to 23:59:59 of the last day. The anchors include both edges of a week and a leap February, where
// 2028 gives 29 days.
TEST(ReportRange, PeriodsAroundAnAnchor)
{
    const struct {
        ReportPeriod period;
        QDateTime anchor;
        QDateTime from;
        QDateTime to;
        // Counted with both end days: 8 to 14 June is 7, not 6.
        int days;
    } cases[] = {
        // Sunday 14 June 2026 ends the week that began on Monday 8 June.
        {ReportPeriod::weekly, at(2026, 6, 14, 21, 5), at(2026, 6, 8), at(2026, 6, 14, 23, 59, 59), 7},
        {ReportPeriod::weekly, at(2026, 6, 15, 0, 0), at(2026, 6, 15), at(2026, 6, 21, 23, 59, 59), 7},
        // A week across the turn of the year.
        {ReportPeriod::weekly, at(2027, 1, 1, 12), at(2026, 12, 28), at(2027, 1, 3, 23, 59, 59), 7},
        {ReportPeriod::monthly, at(2028, 2, 10, 8), at(2028, 2, 1), at(2028, 2, 29, 23, 59, 59), 29},
        {ReportPeriod::monthly, at(2026, 12, 31, 23, 59), at(2026, 12, 1), at(2026, 12, 31, 23, 59, 59), 31},
        {ReportPeriod::yearly, at(2026, 6, 14), at(2026, 1, 1), at(2026, 12, 31, 23, 59, 59), 365},
        // Custom without a range of its own is the anchor's month.
        {ReportPeriod::custom, at(2026, 4, 30, 23), at(2026, 4, 1), at(2026, 4, 30, 23, 59, 59), 30},
    };
    for (const auto& c : cases) {
        // Called without a custom range, so the custom case has to fall back on the anchor's
        // month.
        const ReportRange range = ReportRange::of(c.period, c.anchor);
        EXPECT_EQ(range.from, c.from) << c.anchor.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(range.to, c.to) << c.anchor.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(range.days(), c.days);
    }
    // 5 March to 5 May is 27 days of March, 30 of April and 5 of May, 62 in all. When such a range
    // is handed over it comes back unchanged, and the anchor in 2030 plays no part.
    const ReportRange custom{at(2025, 3, 5), at(2025, 5, 5, 23, 59, 59)};
    EXPECT_EQ(ReportRange::of(ReportPeriod::custom, at(2030, 1, 1), custom), custom);
    EXPECT_EQ(custom.days(), 62);
}

TEST(ReportRange, TheLastSecondOfARangeBelongsToIt)
{
    const ReportRange june = ReportRange::of(ReportPeriod::monthly, at(2026, 6, 10));
    EXPECT_TRUE(june.contains(at(2026, 6, 1)));
    EXPECT_TRUE(june.contains(at(2026, 6, 30, 23, 59, 59)));
    // The range ends at 23:59:59, yet an entry half a second later is still June's. Compared
    // strictly with that end, it would belong neither to June nor to July.
    EXPECT_TRUE(june.contains(at(2026, 6, 30, 23, 59, 59, 500)));
    EXPECT_TRUE(june.contains(at(2026, 6, 30, 23, 59, 59, 999)));
    EXPECT_FALSE(june.contains(at(2026, 7, 1)));
    // The widened end must not reach backwards: the last millisecond of May stays outside.
    EXPECT_FALSE(june.contains(at(2026, 5, 31, 23, 59, 59, 999)));
    // The shown and sent end stays the whole second.
    EXPECT_EQ(june.to.time(), QTime(23, 59, 59));
}

// For a customer a decrease is money got, for a supplier an increase is. A party the store does
// not know follows the customer's rule, and an entry that comes from a payment goes by the
// payment's direction, whatever its party and sign.
TEST_F(ReportsShopTest, WhatCountsAsGot)
{
    // Only the party, the sign and the raw fields differ between cases; the date, the id and the
    // amount of 100 have no part in the rule.
    const auto made = [](const char* party, bool increases, QJsonObject raw = {}) {
        LedgerEntry e(at(2026, 6, 1), QStringLiteral("x"), increases, QString(), QString::fromLatin1(party), 100);
        e.raw = raw;
        return e;
    };
    // The two raw objects mark an entry as made from a payment. The cases pair each with a sign
    // that would give the opposite answer for that party, so the direction is seen to win.
    const QJsonObject received{{"source", "payment"}, {"direction", "Received"}};
    const QJsonObject paid{{"source", "payment"}, {"direction", "Paid"}};
    const struct {
        LedgerEntry entry;
        bool got;
        const char* what;
    } cases[] = {
        {made("c1", false), true, "a customer paying"},
        {made("c1", true), false, "credit given to a customer"},
        {made("s1", true), true, "goods from a supplier on credit"},
        {made("s1", false), false, "paying a supplier"},
        {made("gone", false), true, "a deleted party counts as a customer"},
        {made("gone", true), false, "a deleted party's increase"},
        {made("s1", false, received), true, "a payment received, whatever the party"},
        {made("c1", true, received), true, "a payment received from a customer"},
        {made("c1", false, paid), false, "a payment paid, whatever the party"},
        {made("s1", true, paid), false, "a payment paid to a supplier"},
    };
    // The index answers the same question from what it gathered out of the store, so both ways
    // must agree on every case; a rule changed in one has to change in the other.
    const PartyIndex index(*store);
    for (const auto& c : cases) {
        EXPECT_EQ(entryIsGot(*store, c.entry), c.got) << c.what;
        EXPECT_EQ(index.isGot(c.entry), c.got) << c.what;
    }
}

// As on the dashboard, in the insights and in the balances: p4 made t2, which is stored, and counts
// through it; p5's entry is gone, and p5 counts as itself, once.
TEST_F(ReportsShopTest, ACompletedPaymentCountsOnceThroughItsEntryOrAsItself)
{
    // This replaces the fixture's payments. "t2" is among the served transactions and "gone" is
    // not, which is the whole difference between the two payments.
    serveList("/payments", "payments",
              {QJsonArray{obj(R"({"_id": "p4", "party": {"partyId": "c1"}, "amount": 99.5, "type": "received",
                                  "status": "completed", "paidAt": "2026-06-12T09:30:00", "transaction": "t2"})"),
                          obj(R"({"_id": "p5", "party": {"partyId": "c1"}, "amount": 40, "type": "received",
                                  "status": "completed", "paidAt": "2026-06-16T09:30:00", "transaction": "gone"})")}});
    runSync(store->refresh());
    const ReportResult ravi = buildReport(*store, QStringLiteral("c1"),
                                          ReportRange::of(ReportPeriod::monthly, at(2026, 6, 20)), ReportType::got);
    // Newest first: p5 of 16 June under its own "payment:" id, then t2 of 12 June. There is no
    // "payment:p4", since its money is already in t2.
    EXPECT_EQ(ids(ravi.entries), (QStringList{"payment:p5", "t2"}));
    // 99.5 + 40. Counting p4 beside its entry would give 239.
    EXPECT_DOUBLE_EQ(ravi.gotTotal.rupees(), 139.5);
    // 2500 given, then 99.5 and 40 got, and July's 70 given.
    EXPECT_DOUBLE_EQ(store->balanceFor("c1"), 2430.5);
}

TEST_F(ReportsShopTest, AMonthsReportWithTotalsPerParty)
{
    const ReportRange june = ReportRange::of(ReportPeriod::monthly, at(2026, 6, 20));
    // No party given means all of them, including the deleted one.
    const ReportResult all = buildReport(*store, std::nullopt, june, ReportType::all);
    // Newest first; the scheduled payment and July's entry are out, the last second of June in.
    EXPECT_EQ(ids(all.entries), (QStringList{"t6", "payment:p2", "payment:p1", "t4", "t2", "t3", "t1", "t5"}));
    // The amounts stand in the order of the entries above: t6, p1, t2, t3 and t5. The line below
    // does the same with p2, t4 and t1.
    EXPECT_DOUBLE_EQ(all.gotTotal.rupees(), 50 + 800 + 99.5 + 1200 + 400);
    EXPECT_DOUBLE_EQ(all.gaveTotal.rupees(), 300 + 300 + 2500);
    EXPECT_EQ(all.gotCount, 5);
    EXPECT_EQ(all.gaveCount, 3);

    // By lower-case name: "asha", "deleted party", "mill traders", "ravi ...".
    ASSERT_EQ(all.parties.size(), 4);
    // For "s1" the 2000 got is p1's 800 and t3's 1200, and the 300 gave is t4. Sorting by the name
    // as written would put "asha" after the capital letters.
    const struct {
        const char* id;
        int count;
        double got;
        double gave;
    } expected[] = {{"c2", 2, 50, 300}, {"gone", 1, 400, 0}, {"s1", 3, 2000, 300}, {"c1", 2, 99.5, 2500}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all.parties[i].partyId, expected[i].id);
        EXPECT_EQ(all.parties[i].count, expected[i].count) << expected[i].id;
        EXPECT_DOUBLE_EQ(all.parties[i].got.rupees(), expected[i].got) << expected[i].id;
        EXPECT_DOUBLE_EQ(all.parties[i].gave.rupees(), expected[i].gave) << expected[i].id;
    }

    // Filters for party and type work together, and the side filtered out counts nothing instead
    // of keeping its full total.
    const ReportResult supplierGot = buildReport(*store, QStringLiteral("s1"), june, ReportType::got);
    EXPECT_EQ(ids(supplierGot.entries), (QStringList{"payment:p1", "t3"}));
    EXPECT_EQ(supplierGot.gaveCount, 0);
    const ReportResult gave = buildReport(*store, std::nullopt, june, ReportType::gave);
    EXPECT_EQ(ids(gave.entries), (QStringList{"payment:p2", "t4", "t1"}));
    EXPECT_DOUBLE_EQ(gave.gotTotal.rupees(), 0);

    // t7 falls on the first instant of July, so it has to be here and not in June: neighbouring
    // months neither share an entry nor lose one.
    const ReportResult july =
        buildReport(*store, std::nullopt, ReportRange::of(ReportPeriod::monthly, at(2026, 7, 2)), ReportType::all);
    EXPECT_EQ(ids(july.entries), (QStringList{"t7"}));
}

TEST_F(ReportsShopTest, CsvGuardsFormulasAndQuotesTexts)
{
    // Only the entries are filled in, so the CSV has to come from them and not from totals or
    // counts. The list is taken by value so that its entries can be moved into shared pointers.
    const auto csvOf = [this](QList<LedgerEntry> entries) {
        ReportResult result;
        for (LedgerEntry& e : entries)
            result.entries.append(std::make_shared<LedgerEntry>(std::move(e)));
        return reportCsv(*store, result);
    };
    const auto line = [](const char* party, bool increases, double amount, QString note) {
        return LedgerEntry(at(2026, 3, 7, 10), QStringLiteral("x"), increases, note, QString::fromLatin1(party),
                           amount);
    };
    // With no entries the header still comes, closed by its line feed.
    EXPECT_EQ(csvOf({}), "Date,Party,Type,Note,You got,You gave\n");

    // The notes start with the characters a spreadsheet may read as a formula, some behind blanks
    // or a no-break space. Each of these gets a leading apostrophe inside its quotes; "plain note"
    // and the empty note stay as they are.
    const QString csv = csvOf({
        line("c1", true, 2500, "=SUM(A1)"),
        line("c2", false, 99.5, "  -5 kg short"),
        line("s1", true, 1500.25, "+91 calls"),
        line("c2", false, 10, "@cell"),
        line("c2", false, 10, "\tTabbed"),
        line("c2", false, 10, "\rReturn"),
        line("c2", false, 10, QString::fromUtf8("\u00A0=HYPERLINK()")),
        line("gone", false, 12, "plain note"),
        line("c2", false, 0.5, ""),
    });
    const QStringList lines = csv.split(QLatin1Char('\n'));
    // The header, nine rows and the empty piece after the last line feed make 11. The split is at
    // line feeds only, so the carriage return in one note does not break its row.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.last(), "") << "the last line ends with a line feed";
    // A quote inside a name is doubled. The amount stands under its own side and leaves the other
    // empty, hence the two commas before 2500; whole amounts have no decimals and others have two,
    // as in 99.50.
    EXPECT_EQ(lines[1], "2026-03-07,\"Ravi \"\"Bhai\"\" Stores\",You gave,\"'=SUM(A1)\",,2500");
    EXPECT_EQ(lines[2], "2026-03-07,\"asha\",You got,\"'  -5 kg short\",99.50,");
    EXPECT_EQ(lines[3], "2026-03-07,\"Mill Traders\",You got,\"'+91 calls\",1500.25,");
    EXPECT_EQ(lines[4], "2026-03-07,\"asha\",You got,\"'@cell\",10,");
    EXPECT_EQ(lines[5], "2026-03-07,\"asha\",You got,\"'\tTabbed\",10,");
    EXPECT_EQ(lines[6], "2026-03-07,\"asha\",You got,\"'\rReturn\",10,");
    EXPECT_EQ(lines[7], QString::fromUtf8("2026-03-07,\"asha\",You got,\"'\u00A0=HYPERLINK()\",10,"));
    EXPECT_EQ(lines[8], "2026-03-07,\"Deleted party\",You got,\"plain note\",12,");
    EXPECT_EQ(lines[9], "2026-03-07,\"asha\",You got,\"\",0.50,");
    // The text starts with the header itself, without a byte order mark, and its lines end in a
    // bare line feed.
    EXPECT_FALSE(csv.startsWith(QChar(0xFEFF)));
    EXPECT_FALSE(csv.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(formatIso(at(2026, 3, 7, 23, 59)), "2026-03-07");
}

}  // namespace
}  // namespace state_test
