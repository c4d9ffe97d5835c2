// Money in whole paise: the service's own type, the amounts it takes, and documents whose printed
// rows add up to their Total. Every expected figure below is worked out by hand in decimal.
#include "harness.h"
#include "money.h"
#include "pdf_tools.h"

#include <set>

using namespace svctest;
using svc::Decimal;
using svc::Money;

namespace {

// Unwraps the parse result without testing it, so it suits only literals known to be numbers. Text
// that may fail to parse has to be checked first, as ANumbersTextDecidesItsDecimals does with
// ASSERT_TRUE.
Decimal dec(const char* text)
{
    return Decimal::parse(text).value();
}

}  // namespace

// The double has to be read as the decimal it prints as, not as its exact binary value. 1.005 is
// stored slightly below 1.005, so rounding the binary value would give 100 paise, while the
// decimal reading gives 100.5 and so 101. The sign does not change the rule: -0.005 goes to -1,
// away from zero, not to 0.
TEST(ServiceMoney, AmountsRoundTheirDecimalValueHalvesAwayFromZero)
{
    struct Case {
        double rupees;
        std::int64_t paise;
    };
    // 0.29 * 100 in doubles falls just under 29, so a conversion that cut off the fraction would
    // lose a paisa. The last row holds the opposite noise, 0.30000000000000004, which must still
    // be 30. The 1e12 row gives 10^14 paise, far beyond 32 bits.
    for (const auto& c : std::vector<Case>{{0.005, 1},
                                           {-0.005, -1},
                                           {0.004, 0},
                                           {1.005, 101},
                                           {2.675, 268},
                                           {3.085, 309},
                                           {-2.5, -250},
                                           {0.29, 29},
                                           {1.1, 110},
                                           {463477.99, 46347799},
                                           {999999999.99, 99999999999},
                                           {1e12, 100000000000000},
                                           {0.30000000000000004, 30}}) {
        EXPECT_EQ(Money::of(c.rupees).paise(), c.paise) << c.rupees;
    }
}

// The factors go in as exact decimals and only the result is rounded. 3 x 33.333 is 99.999, hence
// 10000 paise; rounding the rate to 33.33 first would give 9999. In the same way 0.001 would
// vanish before 1e3 could multiply it.
TEST(ServiceMoney, ProductsAndTaxesAreRoundedOnceToThePaisa)
{
    struct Product {
        const char* a;
        const char* b;
        std::int64_t paise;
    };
    for (const auto& c : std::vector<Product>{{"0.25", "12.34", 309},
                                              {"0.5", "2.01", 101},
                                              {"1.5", "2.01", 302},
                                              {"3", "33.333", 10000},
                                              {"0.125", "1", 13},
                                              {"-0.25", "12.34", -309},
                                              {"2", "250", 50000},
                                              {"1e3", "0.001", 100}}) {
        EXPECT_EQ(Money::product(dec(c.a), dec(c.b)).paise(), c.paise) << c.a << " x " << c.b;
    }
    // A tax row is base paise x rate / 100 / parts, rounded once at the end. With 25 paise at 18 %
    // in two parts, the tax is 4.5 and each part 2.25, so 2; rounding the whole tax to 5 before
    // halving would give 3.
    struct Tax {
        std::int64_t base;
        const char* rate;
        // Two parts stand for the equal CGST and SGST halves, one part for an undivided tax.
        // Because each half is rounded by itself, the halves can add up to more than the whole:
        // 1020 paise at 5 % gives 26 + 26 = 52 in two parts but 51 in one.
        int parts;
        std::int64_t paise;
    };
    for (const auto& c : std::vector<Tax>{{1020, "5", 2, 26},  // 0.255
                                          {1020, "5", 1, 51},  // 0.51
                                          {25, "18", 2, 2},  // 0.0225
                                          {9999, "18", 2, 900},  // 8.9991
                                          {309, "5", 2, 8},  // 0.07725
                                          {50000, "5", 2, 1250},  // 12.50
                                          {-1020, "5", 2, -26},  // -0.255
                                          {100000, "12.5", 1, 12500},
                                          {1, "50", 1, 1}}) {  // 0.005
        EXPECT_EQ(Money::fromPaise(c.base).percent(dec(c.rate), c.parts).paise(), c.paise)
            << c.base << " at " << c.rate << "/" << c.parts;
    }
}

TEST(ServiceMoney, ANumbersTextDecidesItsDecimals)
{
    struct Case {
        const char* text;
        bool taken;
    };
    for (const auto& c : std::vector<Case>{{"0.29", true},
                                           {"1.10", true},
                                           {"1.100", true},
                                           {"1234e-2", true},
                                           {"-0.01", true},
                                           {"12.345", false},
                                           {"0.001", false},
                                           {"1.2345e2", true},
                                           {"1.23456e2", false},
                                           {"0.1000000000000000055511151231257827", false}}) {
        // The refused rows must parse as well, since they are well-formed numbers with too many
        // decimals. A failure here would mean a different problem from the one the row tests.
        auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d) << c.text;
        // moneyProblem gives a problem or nothing, so the negation turns "no problem" into
        // "taken". It receives both the text and the double made from it.
        EXPECT_EQ(!svc::moneyProblem("amount", c.text, std::stod(c.text)), c.taken) << c.text;
    }
}

namespace {

// GoogleTest builds a new fixture object for each test, so a test starts with its own service,
// session and customer and can count stored records exactly. The members are initialised in the
// order they are declared, and that order matters: api needs the running service, and customer is
// created through api.
class MoneyService : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi Kumar");

    // Sends the body exactly as written. A json value would be printed again from its double,
    // which turns 1.10 into 1.1 and 12.3450 into 12.345, so tests about the spelling of a number
    // have to go through here.
    Reply postRaw(const std::string& path, const std::string& body)
    {
        return api.raw("POST", path, body, "application/json");
    }
    // The amount is pasted in without quotes, as a bare JSON number, so amountText must be a valid
    // number token such as 1e2 or 1000000000000.00. Quotes around it would make the request test a
    // text value instead.
    std::string entryWith(const std::string& amountText) const
    {
        return R"({"party":{"partyId":")" + customer["_id"].get<std::string>() +
            R"(","partyType":"customer"},"type":"debit","transactionDate":"2026-03-05T10:00:00.000","totalAmount":)" +
            amountText + "}";
    }
    // Saves the bill, then fetches its PDF by the new id and returns the printed text for
    // searching. The status is checked with EXPECT because the ASSERT macros return without a
    // value and so cannot be used in a function that returns a string. A failure prints only the
    // first 300 bytes of the answer.
    std::string pdfOfBill(const json& body)
    {
        json saved = created(api, "/bills", "bill", body);
        auto r = api.get("/bills/" + saved.value("_id", "") + "/pdf");
        EXPECT_EQ(r.status, 200) << r.raw.substr(0, 300);
        return pdfRows(r.raw);
    }
    // Builds a complete bill within one state, with zero discount, round-off and payment unless
    // totals says otherwise. The totals are the caller's own figures and are not worked out here,
    // so a case can send a total that differs from the sum of its lines.
    json bill(json lines, bool gst, const json& totals) const
    {
        json body = {{"customer", customer["_id"]},
                     {"status", "sent"},
                     {"billDate", "2026-03-05T10:00:00.000"},
                     {"interState", false},
                     {"placeOfSupply", "Maharashtra"},
                     {"lineItems", lines},
                     {"discountAmount", 0},
                     {"roundOff", 0},
                     {"paidAmount", 0},
                     {"payments", json::array()}};
        // A missing gstAmount becomes 0 here. The merge comes last, so keys in totals replace the
        // defaults above; totals must be an object, since merge_patch with any other value would
        // replace the whole body, and a null in it would remove the key.
        body["gstAmount"] = gst ? totals.value("gstAmount", 0.0) : 0.0;
        body.merge_patch(totals);
        return body;
    }
};

// The last two arguments are easy to swap: item(2, 250, 0, 500) is two at 250 with no GST and a
// discount of 500 rupees. The line carries no amount or tax of its own, so those printed figures
// have to be worked out from quantity, rate and gstRate.
json item(double quantity, double rate, double gstRate = 0, double discount = 0)
{
    return {{"name", "Rice"}, {"quantity", quantity}, {"rate", rate}, {"gstRate", gstRate}, {"discount", discount}};
}

}  // namespace

// The limit of 10^12 rupees is itself allowed, and one paisa more is refused on either side of
// zero. The six accepted texts are counted again after the refusals, which shows that a 400 leaves
// no transaction behind.
TEST_F(MoneyService, AmountsAreTakenInWholePaiseWithinTenLakhCrore)
{
    for (const char* text : {"0.29", "1.10", "463477.99", "1000000000000", "1000000000000.00", "1e2"}) {
        auto r = postRaw("/transactions", entryWith(text));
        EXPECT_EQ(r.status, 201) << text << " " << r.raw;
    }
    struct Refused {
        std::string path;
        std::string body;
        std::string message;
    };
    const std::string party = customer["_id"];
    // Each body breaks one rule, and the message is compared in full. In the bill cases the first
    // line or payment is acceptable and the second is not, so the path has to carry the zero-based
    // index 1. 1e308 is refused for its size, not for its decimals.
    for (const auto& c : std::vector<Refused>{
             {"/transactions", entryWith("12.345"),
              "\"totalAmount\" must be an amount in rupees with at most two decimals."},
             {"/transactions", entryWith("1000000000000.01"), "\"totalAmount\" must be at most 1000000000000 rupees."},
             {"/transactions", entryWith("1e308"), "\"totalAmount\" must be at most 1000000000000 rupees."},
             {"/transactions", entryWith("-1000000000000.01"), "\"totalAmount\" must be at most 1000000000000 rupees."},
             {"/customers", R"({"name":"Asha","phone":"9000000009","openingBalance":0.001})",
              "\"openingBalance\" must be an amount in rupees with at most two decimals."},
             {"/bills",
              R"({"customer":")" + party + R"(","lineItems":[{"name":"A","quantity":1,"rate":1},)" +
                  R"({"name":"B","quantity":1,"rate":1,"discount":0.005}]})",
              "\"lineItems[1].discount\" must be an amount in rupees with at most two decimals."},
             {"/bills",
              R"({"customer":")" + party + R"(","payments":[{"amount":10.5,"method":"cash"},{"amount":2.999}]})",
              "\"payments[1].amount\" must be an amount in rupees with at most two decimals."},
             {"/payments", R"({"party":{"partyId":")" + party + R"("},"amount":99.999,"type":"received"})",
              "\"amount\" must be an amount in rupees with at most two decimals."},
         }) {
        auto r = postRaw(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.body << " " << r.raw;
        EXPECT_EQ(r.body.value("message", ""), c.message) << c.body;
    }
    // Only the transactions taken above were stored.
    EXPECT_EQ(api.get("/transactions").data()["pagination"]["total"], 6);

    // Rates, prices, quantities and GST rates keep their decimals.
    json saved = created(
        api, "/bills", "bill",
        {{"customer", party},
         {"lineItems", json::array({{{"name", "Nails"}, {"quantity", 0.333}, {"rate", 0.125}, {"gstRate", 2.5}}})}});
    // 0.125 is exact in binary, so comparing doubles directly is sound here.
    EXPECT_EQ(saved["lineItems"][0]["rate"], 0.125);
}

// Each case takes a body the service accepts, sets one field in it and posts it, so a refusal can
// only come from that field. An empty field name means the changed body must still be accepted.
TEST_F(MoneyService, EveryMoneyFieldFollowsOneRuleWhereverItStands)
{
    // The figures agree with each other (2 x 5 = 10), so the base bodies give no reason for
    // refusal of their own.
    const json line = {{"name", "Rice"}, {"quantity", 2},  {"rate", 5},
                       {"discount", 0},  {"gstAmount", 0}, {"amount", 10}};
    const json bill = {
        {"customer", customer["_id"]}, {"lineItems", json::array({line})}, {"subtotal", 10}, {"totalAmount", 10}};
    const json entry = {
        {"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 10}, {"lineItems", json::array({line})}};
    struct Case {
        std::string what;
        std::string path;
        json body;
        // Where the value goes in the body. The key need not exist yet: assigning through the
        // pointer adds it, as with /openingBalance or /bankDetails.
        json::json_pointer at;
        json value;
        std::string field;  // named in the refusal; empty: taken
    };
    using P = json::json_pointer;
    // The cases show where fields differ. Amounts must be JSON numbers, so even "100" as text is
    // refused. Discounts, taxes, subtotals and dues may not be negative, but a round-off may. A
    // line's rate and a product's price may have three decimals, while costPrice may not. GST
    // rates run from 0 to 100, and stock may lie between -10^12 and 10^12.
    const std::vector<Case> cases = {
        {"a line amount as text", "/bills", bill, P("/lineItems/0/amount"), "12.345", "lineItems[0].amount"},
        {"a line amount as whole text", "/bills", bill, P("/lineItems/0/amount"), "100", "lineItems[0].amount"},
        {"a line amount as true", "/bills", bill, P("/lineItems/0/amount"), true, "lineItems[0].amount"},
        {"a line's tax with three decimals", "/bills", bill, P("/lineItems/0/gstAmount"), 1.005,
         "lineItems[0].gstAmount"},
        {"a negative line discount", "/bills", bill, P("/lineItems/0/discount"), -1, "lineItems[0].discount"},
        {"a payment as text", "/bills", bill, P("/payments"), json::array({{{"amount", "50"}, {"method", "cash"}}}),
         "payments[0].amount"},
        {"a negative subtotal", "/bills", bill, P("/subtotal"), -10, "subtotal"},
        {"a negative discount", "/bills", bill, P("/discountAmount"), -0.01, "discountAmount"},
        {"a negative tax", "/bills", bill, P("/gstAmount"), -1, "gstAmount"},
        {"a negative due amount", "/bills", bill, P("/dueAmount"), -5, "dueAmount"},
        {"a negative round-off", "/bills", bill, P("/roundOff"), -0.4, ""},
        {"a rate with three decimals", "/bills", bill, P("/lineItems/0/rate"), 4.995, ""},
        {"a rate of 1e308", "/bills", bill, P("/lineItems/0/rate"), 1e308, "lineItems[0].rate"},
        {"a quantity of 1e300", "/bills", bill, P("/lineItems/0/quantity"), 1e300, "lineItems[0].quantity"},
        {"an entry's line amount as text", "/transactions", entry, P("/lineItems/0/amount"), "12.345",
         "lineItems[0].amount"},
        {"an entry's negative tax", "/transactions", entry, P("/gstAmount"), -3, "gstAmount"},
        {"an opening balance as text",
         "/customers",
         {{"name", "Asha"}, {"phone", "9000000031"}},
         P("/openingBalance"),
         "100",
         "openingBalance"},
        {"money in a nested object",
         "/payments",
         {{"party", partyRef(customer)}, {"amount", 5}, {"type", "received"}},
         P("/bankDetails"),
         {{"bankName", "HDFC"}, {"amount", -1}},
         "bankDetails.amount"},
        {"a price of 1e308", "/products", {{"name", "Soap"}}, P("/price"), 1e308, "price"},
        {"a purchase price past the limit",
         "/products",
         {{"name", "Soap"}},
         P("/purchasePrice"),
         1000000000000.5,
         "purchasePrice"},
        {"a price with three decimals", "/products", {{"name", "Nails"}}, P("/price"), 0.125, ""},
        {"a line's GST rate of 1e300", "/bills", bill, P("/lineItems/0/gstRate"), 1e300, "lineItems[0].gstRate"},
        {"a line's GST rate of 100.5", "/bills", bill, P("/lineItems/0/gstRate"), 100.5, "lineItems[0].gstRate"},
        {"a line's negative GST rate", "/bills", bill, P("/lineItems/0/gstRate"), -5, "lineItems[0].gstRate"},
        {"a line's GST rate of 100", "/bills", bill, P("/lineItems/0/gstRate"), 100, ""},
        {"a line's GST rate of 0.25", "/bills", bill, P("/lineItems/0/gstRate"), 0.25, ""},
        {"an entry's GST rate of 101", "/transactions", entry, P("/gstRate"), 101, "gstRate"},
        {"a product's GST rate of 28", "/products", {{"name", "Soap"}}, P("/gstRate"), 28, ""},
        {"a product's stock of 1e308", "/products", {{"name", "Soap"}}, P("/stock"), 1e308, "stock"},
        {"a product's stock past 10^12", "/products", {{"name", "Soap"}}, P("/stock"), 1000000000001.0, "stock"},
        {"a product's stock of 10^12", "/products", {{"name", "Soap"}}, P("/stock"), 1000000000000.0, ""},
        // Stock may be below zero (sold before it was counted in), within the same bound.
        {"a product's stock of -25.5", "/products", {{"name", "Soap"}}, P("/stock"), -25.5, ""},
        {"a product's stock of -10^12", "/products", {{"name", "Soap"}}, P("/stock"), -1000000000000.0, ""},
        {"a product's stock past -10^12", "/products", {{"name", "Soap"}}, P("/stock"), -1000000000001.0, "stock"},
        {"a selling price of 1e308", "/products", {{"name", "Soap"}}, P("/sellingPrice"), 1e308, "sellingPrice"},
        {"a selling price as text", "/products", {{"name", "Soap"}}, P("/sellingPrice"), "100", "sellingPrice"},
        {"an MRP as true", "/products", {{"name", "Soap"}}, P("/mrp"), true, "mrp"},
        {"a negative MRP", "/products", {{"name", "Soap"}}, P("/mrp"), -1, "mrp"},
        {"a cost price with three decimals", "/products", {{"name", "Soap"}}, P("/costPrice"), 1.005, "costPrice"},
        {"a cost price of 12.50", "/products", {{"name", "Soap"}}, P("/costPrice"), 12.5, ""},
        {"a stock alert of 1e308", "/products", {{"name", "Soap"}}, P("/lowStockAlert"), 1e308, "lowStockAlert"},
        {"a stock alert as text", "/products", {{"name", "Soap"}}, P("/lowStockAlert"), "100", "lowStockAlert"},
        {"a minimum stock of 1e308", "/products", {{"name", "Soap"}}, P("/minStock"), 1e308, "minStock"},
        {"a minimum stock as true", "/products", {{"name", "Soap"}}, P("/minStock"), true, "minStock"},
        {"a minimum stock of 5", "/products", {{"name", "Soap"}}, P("/minStock"), 5, ""},
    };
    for (const auto& c : cases) {
        // Works on a copy, so a changed field does not carry over into later cases that share the
        // same base bill or entry.
        json body = c.body;
        body[c.at] = c.value;
        auto r = api.post(c.path, body);
        if (c.field.empty()) {
            EXPECT_EQ(r.status, 201) << c.what << " " << r.raw;
            continue;
        }
        EXPECT_EQ(r.status, 400) << c.what << " " << r.raw;
        // The quotes are part of the search, so the full path has to match: "gstRate" is not found
        // inside "lineItems[0].gstRate", and a refusal that names the wrong level fails.
        EXPECT_NE(r.body.value("message", "").find("\"" + c.field + "\""), std::string::npos) << c.what << " " << r.raw;
    }

    // A line's quantity x rate: 2 x 500,000,000,000 is the limit itself; half a paisa more of rate is past it.
    struct Product {
        const char* rate;
        int status;
    };
    // 2 x 500000000000.005 is 1000000000000.01, one paisa over. Neither factor is over the limit
    // alone, so the product itself has to be checked, and the message names the line,
    // "lineItems[0]", not its rate or quantity.
    for (const auto& p : {Product{"500000000000", 201}, Product{"500000000000.005", 400}}) {
        const std::string text = R"({"customer":")" + customer["_id"].get<std::string>() +
            R"(","lineItems":[{"name":"Gold","quantity":2,"rate":)" + p.rate + "}]}";
        auto r = postRaw("/bills", text);
        EXPECT_EQ(r.status, p.status) << p.rate << " " << r.raw;
        if (p.status == 400) {
            EXPECT_NE(r.body.value("message", "").find("\"lineItems[0]\""), std::string::npos) << r.raw;
        }
    }
}

// A bulk import refuses only the item whose amount it cannot take (12.3450 is 12.345 on the wire),
// counts it as invalid and creates the others, as it does for a text past its limit.
TEST_F(MoneyService, ABulkImportRefusesOnlyTheItemWithAnAmountItCannotTake)
{
    // Written as text so that the trailing zeros reach the service. 12.3450 still has three
    // decimals that count and is refused, while 12.340 is 12.34 and is created. D has only two
    // decimals and fails on the limit instead.
    const std::string body = R"({"items":[)"
                             R"({"name":"A","phone":"9100000001","openingBalance":100.5},)"
                             R"({"name":"B","phone":"9100000002","openingBalance":12.345},)"
                             R"({"name":"C","phone":"9100000003","openingBalance":12.3450},)"
                             R"({"name":"D","phone":"9100000004","openingBalance":1000000000000.01},)"
                             R"({"name":"E","phone":"9100000005","openingBalance":12.340}]})";
    auto r = postRaw("/suppliers/bulk", body);
    // The request as a whole succeeds even though three of its five items are refused; the outcome
    // of an item stands in its own result.
    ASSERT_EQ(r.status, 200) << r.raw;
    const json results = r.data()["results"];
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"created", ""},
        {"invalid", "\"openingBalance\" must be an amount in rupees with at most two decimals."},
        {"invalid", "\"openingBalance\" must be an amount in rupees with at most two decimals."},
        {"invalid", "\"openingBalance\" must be at most 1000000000000 rupees."},
        {"created", ""},
    };
    // The results are matched to the items by position, so the sizes must agree before the loop
    // indexes them.
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i]["status"], expected[i].first) << i;
        EXPECT_EQ(results[i].value("reason", ""), expected[i].second) << i;
    }
    EXPECT_EQ(r.data()["summary"], json({{"created", 2}, {"duplicate", 0}, {"invalid", 3}, {"limit", 0}}));
    const json suppliers = api.get("/suppliers").data()["suppliers"];
    ASSERT_EQ(suppliers.size(), 2u);
    // A set, because the order in which the list returns the suppliers is not under test. The two
    // amounts show that A and E were stored, with 12.340 read back as 12.34.
    std::set<double> openings;
    for (const json& s : suppliers) {
        openings.insert(s["openingBalance"].get<double>());
    }
    EXPECT_EQ(openings, (std::set<double>{100.5, 12.34}));
}

TEST_F(MoneyService, ABillsPrintedRowsAddUpToItsTotalAndTheWordsReadIt)
{
    struct Case {
        const char* what;
        json body;
        std::vector<std::string> shown;  // in the order printed, white space removed
    };
    // Shows that rounding happens on the line and not on the sum. Each line is 0.25 x 12.34 =
    // 3.085, so 3.09, and 500 of them make 1545.00; the unrounded sum would be 1542.50. Half of 5
    // % on 3.09 is 0.07725, so 0.08, which makes 40.00 for CGST and again for SGST.
    json manyLines = json::array();
    for (int i = 0; i < 500; ++i) {
        manyLines.push_back(item(0.25, 12.34, 5));
    }
    // Between states the tax is one IGST row, rounded once: 5 % of 10.20 is 0.51, against 0.52 for
    // two halves. bill() always sets interState to false, so the flag is turned on afterwards.
    json interState = bill(json::array({item(1, 10.20, 5)}), true, {{"gstAmount", 0.51}, {"totalAmount", 10.71}});
    interState["interState"] = true;
    // Where the total differs from subtotal plus tax, a Roundoff row closes the gap with its sign:
    // 99.99 + 9.00 + 9.00 + 0.01 = 118.00, and 0.25 + 0.02 + 0.02 - 0.29 = 0.00. In the last case
    // 10.20 + 0.26 + 0.26 is a paisa above the stored 10.71, so the print shows -0.01 although the
    // bill was sent with a zero round-off.
    std::vector<Case> cases = {
        {"a half paisa of a quantity",
         bill(json::array({item(0.25, 12.34)}), false, {{"totalAmount", 3.09}}),
         {"Subtotal₹3.09", "Total₹3.09", "ThreeRupeesandNinePaiseOnly"}},
        {"5 % on 10.20 within the state",
         bill(json::array({item(1, 10.20, 5)}), true, {{"gstAmount", 0.52}, {"totalAmount", 10.72}, {"paidAmount", 5}}),
         {"Subtotal₹10.20", "CGST₹0.26", "SGST₹0.26", "Total₹10.72", "Received-₹5.00", "Balancedue₹5.72",
          "TenRupeesandSeventyTwoPaiseOnly"}},
        {"5 % on 10.20 between states",
         interState,
         {"Subtotal₹10.20", "IGST₹0.51", "Total₹10.71", "TenRupeesandSeventyOnePaiseOnly"}},
        {"18 % of 0.25 rounded off",
         bill(json::array({item(1, 0.25, 18)}), true, {{"gstAmount", 0.04}, {"roundOff", -0.29}, {"totalAmount", 0}}),
         {"Subtotal₹0.25", "CGST₹0.02", "SGST₹0.02", "Roundoff-₹0.29", "Total₹0.00", "ZeroRupeesOnly"}},
        {"3 x 33.33 at 18 % rounded up",
         bill(json::array({item(3, 33.33, 18)}), true, {{"gstAmount", 18}, {"roundOff", 0.01}, {"totalAmount", 118}}),
         {"Subtotal₹99.99", "CGST₹9.00", "SGST₹9.00", "Roundoff+₹0.01", "Total₹118.00",
          "OneHundredEighteenRupeesOnly"}},
        {"a total of exactly half a paisa",
         bill(json::array({item(1.5, 2.01)}), false, {{"totalAmount", 3.02}}),
         {"Subtotal₹3.02", "Total₹3.02", "ThreeRupeesandTwoPaiseOnly"}},
        {"a discount equal to the line",
         bill(json::array({item(2, 250, 0, 500)}), false, {{"discountAmount", 500}, {"totalAmount", 0}}),
         {"Subtotal₹500.00", "Itemdiscounts-₹500.00", "Total₹0.00", "ZeroRupeesOnly"}},
        {"500 lines",
         bill(manyLines, true, {{"gstAmount", 80}, {"totalAmount", 1625}}),
         {"Subtotal₹1,545.00", "CGST₹40.00", "SGST₹40.00", "Total₹1,625.00",
          "OneThousandSixHundredTwentyFiveRupeesOnly"}},
        // The rate as sent, never rounded: 7 x 99.995 = 699.965, the line rounded once.
        {"a rate with three decimals",
         bill(json::array({item(7, 99.995), item(3, 100)}), false, {{"totalAmount", 999.97}}),
         {"7₹99.995₹699.97", "3₹100.00₹300", "Subtotal₹999.97", "Total₹999.97"}},
        // Saved before each line's halves were rounded: its total stays, and the rows still explain it.
        {"a total stored by the earlier rule",
         bill(json::array({item(1, 10.20, 5)}), true, {{"gstAmount", 0.51}, {"totalAmount", 10.71}}),
         {"Subtotal₹10.20", "CGST₹0.26", "SGST₹0.26", "Roundoff-₹0.01", "Total₹10.71",
          "TenRupeesandSeventyOnePaiseOnly"}},
    };
    for (const auto& c : cases) {
        std::string text = pdfOfBill(c.body);
        // The search position only moves forward, so the parts must appear in the listed order,
        // with other text allowed between them. The search is case-sensitive, which keeps
        // "Total₹3.09" from matching inside "Subtotal₹3.09".
        std::size_t at = 0;
        for (const auto& part : c.shown) {
            auto found = text.find(part, at);
            // ASSERT ends the whole test at the first missing part, so later cases do not run.
            ASSERT_NE(found, std::string::npos) << c.what << ": " << part << " not after the rows before it\n" << text;
            at = found + part.size();
        }
    }
}

// A gst entry prints its tax as two halves, like a bill: 5 % of 10.20 gives 0.26 twice. An
// itemized entry prints one GST row, and its discount does not lower the tax: 5 % of 500 is 25,
// and 500 - 20 + 25 = 505, where taxing 480 would give 24.
TEST_F(MoneyService, AGstEntrysReceiptSplitsItsTaxByTheSameRule)
{
    struct Case {
        json body;
        std::vector<std::string> shown;
    };
    json party = partyRef(customer);
    for (const auto& c : std::vector<Case>{
             {{{"category", "gst"}, {"subtotal", 10.20}, {"gstRate", 5}, {"totalAmount", 10.72}},
              {"Subtotal₹10.20", "CGST₹0.26", "SGST₹0.26", "Total₹10.72"}},
             {{{"category", "itemized"},
               {"subtotal", 500},
               {"discountAmount", 20},
               {"totalAmount", 505},
               {"lineItems", json::array({{{"name", "Atta"}, {"quantity", 2}, {"rate", 250}, {"gstRate", 5}}})}},
              {"₹500", "Subtotal₹500", "Discount-₹20", "GST₹25.00", "Total₹505.00"}},
         }) {
        // Adds the fields both cases share to a copy, because the cases are const.
        json body = c.body;
        body["party"] = party;
        body["type"] = "debit";
        body["transactionDate"] = "2026-03-05T10:00:00.000";
        json saved = created(api, "/transactions", "transaction", body);
        auto r = api.get("/transactions/" + saved.value("_id", "") + "/pdf");
        ASSERT_EQ(r.status, 200);
        std::string text = pdfRows(r.raw);
        std::size_t at = 0;
        for (const auto& part : c.shown) {
            auto found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << part << "\n" << text;
            at = found + part.size();
        }
    }
}

// Debits raise the balance and credits lower it, starting from an opening balance ten paise below
// 10^12. Doubles of that size lie about 0.0001 apart, so these steps put a running sum to the
// test. The limit applies to a single amount, not to the balance, which here rises to
// 1000000000000.20.
TEST_F(MoneyService, AStatementsBalancesFollowItsAmountsToThePaisa)
{
    json asha = created(api, "/customers", "customer",
                        {{"name", "Asha"}, {"phone", "9000000005"}, {"openingBalance", 999999999999.9}});
    // The entries share one date and time, so the expected rows also fix the order among equals:
    // the order in which they were saved.
    for (const auto& [type, amount] : std::vector<std::pair<std::string, double>>{
             {"debit", 0.1}, {"debit", 0.2}, {"credit", 0.29}, {"debit", 0.01}, {"credit", 1000000000000}}) {
        created(api, "/transactions", "transaction",
                {{"party", partyRef(asha)},
                 {"type", type},
                 {"totalAmount", amount},
                 {"transactionDate", "2026-03-05T10:00:00.000"}});
    }
    auto r = api.get("/customers/" + asha["_id"].get<std::string>() + "/statement?format=csv");
    ASSERT_EQ(r.status, 200) << r.raw;
    // The whole file is compared, including the header and the final line break. Whole rupees
    // print without decimals and other amounts with two. The last credit takes 999999999999.92
    // down to -0.08, and the closing row repeats that balance.
    EXPECT_EQ(r.raw,
              "Date,Party,Particulars,Type,Amount,Balance\n"
              ",\"Asha\",\"Opening balance\",\"\",,999999999999.90\n"
              "2026-03-05,\"Asha\",\"You gave\",\"You gave\",0.10,1000000000000\n"
              "2026-03-05,\"Asha\",\"You gave\",\"You gave\",0.20,1000000000000.20\n"
              "2026-03-05,\"Asha\",\"You got\",\"You got\",0.29,999999999999.91\n"
              "2026-03-05,\"Asha\",\"You gave\",\"You gave\",0.01,999999999999.92\n"
              "2026-03-05,\"Asha\",\"You got\",\"You got\",1000000000000,-0.08\n"
              ",\"Asha\",\"Closing balance\",\"\",,-0.08\n");
    // An advance is not set off against what others owe: Asha's -0.08 leaves the receivable total
    // at 0 and does not make it negative.
    auto outstanding = api.get("/insights/outstanding");
    ASSERT_EQ(outstanding.status, 200);
    // Ravi owes nothing; Asha is in advance.
    EXPECT_EQ(outstanding.data()["totalReceivable"], 0);
}
