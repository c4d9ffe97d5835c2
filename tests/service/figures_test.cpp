// The derived balances and ledger lines, and the figures read from them.
#include "harness.h"

#include <ctime>

using namespace svctest;

namespace {

// Each test gets a fresh fixture, and so its own service and one signed-in user. That is why the
// tests can compare whole-shop totals exactly instead of measuring differences.
class Figures : public ::testing::Test {
protected:
    RunningService service;
    // Must stay declared after service: members are initialised in declaration order, and signing
    // in needs the service already constructed.
    Api api = signedIn(service, "9811111111");

    json create(const std::string& path, const std::string& key, const json& body)
    {
        return created(api, path, key, body);
    }
    // Posts one ledger entry and returns the saved record. The type reads differently by party: a
    // customer's debit raises what they owe the shop and a credit lowers it, while a supplier's
    // debit raises what the shop owes them and a credit lowers that. The default date is fixed, so
    // tests about date windows pass their own.
    json entry(const json& party, const std::string& kind, const std::string& type, double amount,
               const std::string& at = "2026-03-05T10:00:00.000")
    {
        return create(
            "/transactions", "transaction",
            {{"party", partyRef(party, kind)}, {"type", type}, {"totalAmount", amount}, {"transactionDate", at}});
    }
    // Reads the store inside this process rather than over HTTP. The user is dereferenced
    // unchecked, which relies on the phone being the one the fixture signed in with.
    std::string shop() { return service.service().store().userByPhone("9811111111")->shop; }
    // The record must carry a string "_id"; otherwise get throws and the test fails here.
    std::string path(const std::string& base, const json& rec) { return base + "/" + rec["_id"].get<std::string>(); }
};

// Local date-time text without zone, `days` from today at the given time.
std::string localAt(int days, int hour, int minute, int second = 0)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // May leave the month's range: on the 3rd, -6 days gives day -3. mktime below normalises that
    // into the previous month, so callers need no calendar arithmetic.
    tm.tm_mday += days;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving applies on the target day, which may differ
    // from today.
    tm.tm_isdst = -1;
    std::time_t at = std::mktime(&tm);
    localtime_r(&at, &tm);
    char buf[40];
    // Milliseconds are fixed at .000, so two calls with the same arguments on one day give the
    // same text. The 23 characters fit the buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000", &tm);
    return buf;
}

}  // namespace

// The derived tables are updated as each change arrives. The test makes many kinds of change, then
// checks that those running updates left the same content as a recalculation from the stored
// records, and that the totals match a sum done by hand.
TEST_F(Figures, AfterEveryKindOfChangeTheTablesEqualARebuildAndTheFiguresAddUp)
{
    json a = create("/customers", "customer", {{"name", "Anil"}, {"phone", "9000000001"}, {"openingBalance", 1000}});
    // A debit opening puts the customer at -200, meaning the shop owes her. It is here to show how
    // a negative balance affects the totals.
    json b =
        create("/customers", "customer",
               {{"name", "Bina"}, {"phone", "9000000002"}, {"openingBalance", 200}, {"openingBalanceType", "debit"}});
    json s = create("/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000003"}, {"openingBalance", 500}});
    json t = create("/suppliers", "supplier", {{"name", "Gokul"}, {"phone", "9000000004"}, {"openingBalance", 90}});
    json e1 = entry(a, "customer", "debit", 300);
    json e2 = entry(a, "customer", "credit", 100);
    json e3 = entry(b, "customer", "debit", 50);
    entry(s, "supplier", "debit", 2000);
    entry(s, "supplier", "credit", 700);
    entry(t, "supplier", "debit", 100);

    // Edited, moved to another party, deleted.
    ASSERT_EQ(api.put(path("/transactions", e1), {{"totalAmount", 350}}).status, 200);
    // The 50 must leave Bina and arrive at Anil. Updating one side alone would count it twice or
    // lose it.
    ASSERT_EQ(api.put(path("/transactions", e3), {{"party", partyRef(a)}}).status, 200);
    ASSERT_EQ(api.del(path("/transactions", e2)).status, 200);
    // A party renamed, an opening changed, a party deleted with its entries.
    ASSERT_EQ(api.put(path("/customers", b), {{"name", "Bina Shah"}}).status, 200);
    ASSERT_EQ(api.put(path("/customers", a), {{"openingBalance", 1200}}).status, 200);
    // Takes both the opening 90 and the entry of 100 with it; either one left behind would raise
    // the payable total above 1500.
    ASSERT_EQ(api.del(path("/suppliers", t)).status, 200);
    // Payments completed and cancelled.
    json p400 = create("/payments", "payment",
                       {{"party", partyRef(a)}, {"amount", 400}, {"type", "received"}, {"status", "completed"}});
    // Created pending and completed by a later edit, so its 50 has to enter the balance through
    // the status change rather than at creation.
    json p50 = create("/payments", "payment",
                      {{"party", partyRef(a)}, {"amount", 50}, {"type", "received"}, {"status", "pending"}});
    ASSERT_EQ(api.put(path("/payments", p50), {{"status", "completed"}}).status, 200);
    // Cancelling must give back the 400 that completion had taken off Anil's balance.
    ASSERT_EQ(api.patch(path("/payments", p400) + "/cancel").status, 200);
    create("/payments", "payment",
           {{"party", partyRef(s, "supplier")}, {"amount", 300}, {"type", "paid"}, {"status", "completed"}});
    // Refused requests change nothing.
    EXPECT_EQ(api.put(path("/transactions", e1), {{"party", {{"partyId", "0123456789abcdef01234567"}}}}).status, 404);
    EXPECT_EQ(api.post("/transactions", {{"party", partyRef(a)}, {"type", "debit"}, {"totalAmount", -5}}).status, 400);

    auto& derived = service.service().store().derived();
    // Taken before the rebuild, because the rebuild overwrites the rows being compared. It also
    // comes after the refused requests, so any trace they left in the tables would show as a
    // difference.
    std::string kept = derived.snapshot(shop());
    derived.rebuild(shop());
    EXPECT_EQ(derived.snapshot(shop()), kept);

    // Anil 1200 + 350 + 50 - 50; Bina -200; Metro 500 + 2000 - 700 - 300.
    EXPECT_EQ(api.get("/dashboard").data(),
              json({{"summary", {{"youWillGet", {{"amount", 1550.0}}}, {"youWillGive", {{"amount", 1500.0}}}}}}));
    // Bina's -200 is neither netted against Anil's 1550 nor added to the 1500 owed to suppliers.
    // Both endpoints must agree on this.
    EXPECT_EQ(api.get("/insights/outstanding").data(), json({{"totalReceivable", 1550.0}, {"totalPayable", 1500.0}}));
    // The search rows follow the rename too, and the lower-case query still matches.
    EXPECT_EQ(api.get("/search?q=bina").data()["results"]["customers"][0]["name"], "Bina Shah");
}

// Income is what customers paid and expenses are what suppliers were paid. Goods given on credit
// and supplier purchases do not count until money moves, so the debits of 1000 and 999 below must
// stay out of both.
TEST_F(Figures, ProfitAndLossCountsCollectionsAgainstSupplierPaymentsWithinWholeSeconds)
{
    json c = create("/customers", "customer", {{"name", "Chetan"}, {"phone", "9000000001"}});
    json u = create("/suppliers", "supplier", {{"name", "Usha Traders"}, {"phone", "9000000002"}});
    entry(c, "customer", "credit", 100, "2026-05-01T00:00:00.000");
    // Half a second past the "to" bound used below, yet counted: the bound covers its whole
    // second. The entries of 400 and 800 sit just outside either end of May.
    entry(c, "customer", "credit", 200, "2026-05-31T23:59:59.500");
    entry(c, "customer", "credit", 400, "2026-06-01T00:00:00.000");
    entry(c, "customer", "credit", 800, "2026-04-30T23:59:59.999");
    entry(c, "customer", "debit", 1000, "2026-05-10T10:00:00.000");
    entry(u, "supplier", "debit", 999, "2026-05-12T10:00:00.000");
    create("/payments", "payment",
           {{"party", partyRef(u, "supplier")},
            {"amount", 150},
            {"type", "paid"},
            {"status", "completed"},
            {"paidAt", "2026-05-15T10:00:00.000"}});

    auto may = api.get("/insights/profit-loss?from=2026-05-01T00:00:00.000&to=2026-05-31T23:59:59.000");
    ASSERT_EQ(may.status, 200) << may.raw;
    // Income is 100 + 200 = 300, expenses 150, net 150, and the margin 150 / 300 = 50 percent.
    EXPECT_EQ(may.data(), json({{"income", 300.0}, {"expenses", 150.0}, {"net", 150.0}, {"profitMargin", 50.0}}));
    auto all = api.get("/insights/profit-loss").data();
    // Without bounds all four credits count: 100 + 200 + 400 + 800.
    EXPECT_EQ(all["income"], 1500.0);
    EXPECT_EQ(all["expenses"], 150.0);
    EXPECT_DOUBLE_EQ(all["profitMargin"].get<double>(), 1350.0 / 1500.0 * 100);
    auto none = api.get("/insights/profit-loss?from=2027-01-01T00:00:00.000&to=2027-01-31T23:59:59.000").data();
    // With no income the margin is reported as 0 instead of dividing by zero.
    EXPECT_EQ(none["profitMargin"], 0.0);
    // Refused in turn: a "from" without a "to", a date that does not parse, and a range that ends
    // before it starts.
    for (const char* bad : {"/insights/profit-loss?from=2026-05-01T00:00:00.000",
                            "/insights/profit-loss?from=May&to=2026-05-31T23:59:59.000",
                            "/insights/profit-loss?from=2026-06-01T00:00:00.000&to=2026-05-31T23:59:59.000"}) {
        EXPECT_EQ(api.get(bad).status, 400) << bad;
    }
}

TEST_F(Figures, TrendsAndCashFlowGroupCustomersEntriesByLocalDayAndMonth)
{
    json k = create("/customers", "customer", {{"name", "Kiran"}, {"phone", "9000000001"}});
    json u = create("/suppliers", "supplier", {{"name", "Usha"}, {"phone", "9000000002"}});
    // Half past midnight local time is still the previous day in UTC for zones ahead of it, so
    // grouping by UTC day would put this entry under the wrong date there.
    entry(k, "customer", "credit", 70, localAt(0, 0, 30));
    entry(k, "customer", "debit", 30, localAt(0, 0, 45));
    // The default window is today and the six days before it. This entry falls on its first
    // instant, and the 999 below on the second before, so an error of one day in either direction
    // changes the result.
    entry(k, "customer", "credit", 20, localAt(-6, 0, 0));
    entry(k, "customer", "credit", 999, localAt(-7, 23, 59, 59));
    // A supplier payment is no collection.
    create("/payments", "payment",
           {{"party", partyRef(u, "supplier")},
            {"amount", 500},
            {"type", "paid"},
            {"status", "completed"},
            {"paidAt", localAt(0, 0, 40)}});
    auto trends = api.get("/insights/trends");
    ASSERT_EQ(trends.status, 200) << trends.raw;
    auto item = [](const std::string& day, const char* type, double total) {
        return json{{"_id", {{"date", day.substr(0, 10)}, {"type", type}}}, {"total", total}};
    };
    // The array comparison also fixes the order, by date and then credit before debit, and proves
    // that neither the 999 nor the supplier's 500 got in.
    EXPECT_EQ(trends.data()["trends"],
              json::array({item(localAt(-6, 0, 0), "credit", 20), item(localAt(0, 0, 0), "credit", 70),
                           item(localAt(0, 0, 0), "debit", 30)}));

    // Across a year end: the last day of last year and the first of this one each count in their month.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int year = tm.tm_year + 1900;
    // Returns the credit total of one month, or 0 when the reply has no group for it. Asking for
    // 24 months keeps last December and this January in range whatever month the test runs in.
    auto monthTotal = [&](int y, int m) {
        auto flow = api.get("/insights/cash-flow?months=24");
        EXPECT_EQ(flow.status, 200) << flow.raw;
        for (const auto& i : flow.data()["cashFlow"]) {
            if (i["_id"] == json({{"year", y}, {"month", m}, {"type", "credit"}})) {
                return i["total"].get<double>();
            }
        }
        return 0.0;
    };
    // Measured before the new entries, because the ones above are dated relative to today and may
    // already fall in these months when the test runs around the new year.
    const double december = monthTotal(year - 1, 12), january = monthTotal(year, 1);
    entry(k, "customer", "credit", 5, std::to_string(year - 1) + "-12-31T23:30:00.000");
    entry(k, "customer", "credit", 6, std::to_string(year) + "-01-01T00:30:00.000");
    EXPECT_EQ(monthTotal(year - 1, 12), december + 5);
    EXPECT_EQ(monthTotal(year, 1), january + 6);
    // Values just outside the accepted ranges (0 and 367 days, 25 months) and one that is not a
    // number.
    for (const char* bad : {"/insights/trends?days=0", "/insights/trends?days=367", "/insights/cash-flow?months=25",
                            "/insights/cash-flow?months=x"}) {
        EXPECT_EQ(api.get(bad).status, 400) << bad;
    }
}

// Simulates a data file from before the derived tables existed, and checks that opening it fills
// them from the stored records.
TEST_F(Figures, ADataFileWithoutTheTablesGainsThemAtStart)
{
    json c =
        create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}, {"openingBalance", 300}});
    entry(c, "customer", "debit", 200);
    const std::string file = service.service().options().dataPath;
    {
        // Scoped so that this connection is closed before the file is opened again below. The
        // version key goes along with the tables, leaving no mark that they were ever built.
        svc::Db db(file);
        db.exec("DROP TABLE d_parties; DROP TABLE d_ledger; DROP TABLE d_search; DELETE FROM meta WHERE key = "
                "'derived_version';");
    }
    svc::Storage reopened(file);
    // Opening 300 plus the debit of 200, recomputed from the records.
    EXPECT_EQ(reopened.derived().positiveBalances(shop(), "customer").rupees(), 500.0);
    EXPECT_EQ(reopened.derived().search(shop(), svc::SearchGroup::customers, "ravi", 5).size(), 1u);
    // The entry was given no text of its own here, so it is found through its party's name.
    EXPECT_EQ(reopened.derived().search(shop(), svc::SearchGroup::transactions, "kumar", 5).size(), 1u);
}

// A payment whose entry was deleted alone (stored before that was refused) counts once, as itself:
// in balances, the dashboard, the insights and the statement alike.
TEST_F(Figures, ACompletedPaymentWhoseEntryIsGoneCountsOnceAsItself)
{
    json ravi = create("/customers", "customer", {{"name", "Ravi"}, {"phone", "9000000001"}});
    entry(ravi, "customer", "debit", 1000, localAt(0, 9, 0));
    json payment = create("/payments", "payment",
                          {{"party", partyRef(ravi)},
                           {"amount", 400},
                           {"type", "received"},
                           {"status", "completed"},
                           {"paidAt", localAt(0, 10, 0)}});
    {
        // Goes straight to the store, since the API refuses to delete a payment's entry alone. The
        // lock is held for this block and released before the requests below.
        auto& store = service.service().store();
        std::lock_guard lock(store.db().mutex());
        ASSERT_TRUE(store.deleteRecord(shop(), "transactions", payment["transaction"].get<std::string>()));
    }

    // 1000 given, 400 got: 600 due, 400 collected.
    EXPECT_EQ(api.get("/dashboard").data()["summary"]["youWillGet"]["amount"], 600.0);
    EXPECT_EQ(api.get("/insights/outstanding").data()["totalReceivable"], 600.0);
    EXPECT_EQ(api.get("/insights/profit-loss").data()["income"], 400.0);
    // The statement must show the payment as its own line with the running balance after it: 1000
    // - 400 = 600.
    const std::string statement = api.get(path("/customers", ravi) + "/statement").raw;
    EXPECT_NE(statement.find("\"You got\",400,600\n"), std::string::npos) << statement;
    auto& derived = service.service().store().derived();
    std::string kept = derived.snapshot(shop());
    derived.rebuild(shop());
    EXPECT_EQ(derived.snapshot(shop()), kept);

    // Cancelled, it counts no more; deleted, neither.
    ASSERT_EQ(api.patch(path("/payments", payment) + "/cancel").status, 200);
    // The full 1000 is due again, so the payment had been counted directly and its cancellation is
    // honoured even without an entry.
    EXPECT_EQ(api.get("/dashboard").data()["summary"]["youWillGet"]["amount"], 1000.0);
    ASSERT_EQ(api.del(path("/payments", payment)).status, 200);
    EXPECT_EQ(api.get("/insights/profit-loss").data()["income"], 0.0);
    // Compared a second time because cancelling and deleting such a payment update the tables by a
    // path with no ledger entry to undo.
    kept = derived.snapshot(shop());
    derived.rebuild(shop());
    EXPECT_EQ(derived.snapshot(shop()), kept);
}
