// What one stored record may hold: its kind's keys and at most 32 others of plain values, line items,
// payments and attachments within their bounds; a record stored larger before is still served and
// saved while what is past a bound stays as it was.
#include "harness.h"
#include "process.h"

#include "db.h"

using namespace svctest;

namespace {

// `count` keys besides a record's own, of every plain kind, the texts at the general limit.
json others(std::size_t count, const std::string& prefix = "k")
{
    // Starting from an empty object rather than null matters to with(): json::update throws when
    // its argument is not an object, so a count of 0 must still give {}.
    json keys = json::object();
    for (std::size_t i = 0; i < count; ++i) {
        // Two digits, so that the keys' order (sorted) is their number's.
        const std::string key = prefix + (i < 10 ? "0" : "") + std::to_string(i);
        // The kind follows from the key's number: k00, k04 ... k32 are texts of 2000 characters,
        // k01 is 12.5, k02 is true and k03 is null. Later tests pick keys by this, changing k01 as
        // a number and k03 as a null.
        switch (i % 4) {
        case 0: keys[key] = std::string(2000, 'x'); break;
        case 1: keys[key] = 12.5; break;
        case 2: keys[key] = true; break;
        default: keys[key] = nullptr; break;
        }
    }
    return keys;
}

// Takes `body` by value, so the caller's object stays as it was. update() works on top-level keys
// only: a key in both takes the value of `more`, a nested object is replaced whole, and a null is
// stored instead of removing the key.
json with(json body, const json& more)
{
    body.update(more);
    return body;
}

// Quantity 1 at rate 1 gives amount 1, so n of these lines add up to n. bill() derives its total
// from that.
json line(const std::string& name = "Rice")
{
    return {{"name", name}, {"quantity", 1},     {"rate", 1},    {"discount", 0},  {"product", nullptr},
            {"unit", "kg"}, {"description", ""}, {"gstRate", 0}, {"gstAmount", 0}, {"amount", 1}};
}

// All n lines are alike and their amounts sum to n; only the length of the list matters to the
// callers.
json lines(std::size_t n)
{
    json all = json::array();
    for (std::size_t i = 0; i < n; ++i) {
        all.push_back(line());
    }
    return all;
}

// `n` file names, as a list of attachments holds them.
json names(std::size_t n)
{
    json all = json::array();
    for (std::size_t i = 0; i < n; ++i) {
        all.push_back("file" + std::to_string(i) + ".jpg");
    }
    return all;
}

// googletest builds a new fixture for each test, so no test sees another's records. The members
// are initialized in the order they are declared: the service must run before `api` can sign in,
// and `api` must be signed in before the customer can be made.
class RecordBounds : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi");
    json supplier = created(api, "/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000002"}});

    // A bill as the app's editor sends it.
    json bill(std::size_t lineCount, std::size_t paymentCount = 0) const
    {
        // An explicit array, so that a bill without payments carries [] and not null.
        json payments = json::array();
        for (std::size_t i = 0; i < paymentCount; ++i) {
            payments.push_back({{"amount", 1}, {"method", "cash"}, {"date", "2026-03-05T10:00:00.000"}, {"note", ""}});
        }
        // The larger count is the total, so payments of 1 each never add up to more than the bill:
        // bill(2, 1) totals 2 with 1 paid, bill(1, 1000) totals 1000 with all of it paid.
        const double total = static_cast<double>(std::max(lineCount, paymentCount));
        json all = lines(lineCount);
        if (lineCount > 0) {
            // The first line takes up what the others leave, so that the lines still sum to the
            // total. For bill(1, 1000) its rate is 1000 - 1 + 1 = 1000; for bill(2, 1) it is 2 - 2
            // + 1 = 1. Its quantity is 1, so rate and amount are equal.
            all[0]["rate"] = total - static_cast<double>(lineCount) + 1;
            all[0]["amount"] = all[0]["rate"];
        }
        // The status has to agree with the amounts: no payments give "sent", fewer payments than
        // lines "partial", anything else "paid". bill(2, 1) is partial with 1 due, bill(1000,
        // 1000) is paid with 0 due.
        return {{"customer", customer["_id"]},
                {"billType", "invoice"},
                {"partyName", "Ravi"},
                {"customerGstin", ""},
                {"status",
                 paymentCount == 0              ? "sent"
                     : paymentCount < lineCount ? "partial"
                                                : "paid"},
                {"number", ""},
                {"lineItems", all},
                {"subtotal", total},
                {"discountAmount", 0},
                {"gstAmount", 0},
                {"roundOff", 0},
                {"totalAmount", total},
                {"paidAmount", static_cast<double>(paymentCount)},
                {"dueAmount", total - static_cast<double>(paymentCount)},
                {"paymentMode", "cash"},
                {"billDate", "2026-03-05T10:00:00.000"},
                {"dueDate", nullptr},
                {"validUntil", nullptr},
                {"notes", ""},
                {"termsAndConditions", ""},
                {"placeOfSupply", "Maharashtra"},
                {"interState", false},
                {"payments", payments}};
    }
};

}  // namespace

// Goes through the kinds one by one: create at the bound, send the stored record back, then create
// one key past the bound. A key of the app's own that the service did not know as the kind's would
// be counted as a 33rd other and fail the first step.
TEST_F(RecordBounds, EachKindTakesWhatTheAppSendsWith32OtherKeysAndItsStoredRecordBackWhole)
{
    const json party = partyRef(customer);
    json estimate = bill(1);
    // An estimate is built from a one-line bill: its two bill-only keys go, and the update below
    // adds estimateDate and gives validUntil a date in place of null.
    estimate.erase("billDate");
    estimate.erase("payments");
    estimate.update({{"estimateDate", "2026-03-05T10:00:00.000"}, {"validUntil", "2026-03-20T10:00:00.000"}});
    struct Case {
        std::string path;
        std::string key;
        json body;  // every key the app's body of this kind carries
    };
    const std::vector<Case> cases = {
        {"/customers",
         "customer",
         {{"name", "Asha"},
          {"phone", "9000000011"},
          {"email", "asha@example.in"},
          {"openingBalance", 10},
          {"openingBalanceType", "credit"},
          {"notes", ""},
          {"address", {{"line1", "Shop 4"}, {"city", "Pune"}}},
          {"gstin", ""},
          {"aadhaar", ""}}},
        {"/suppliers",
         "supplier",
         {{"name", "Kiran Traders"},
          {"phone", "9000000012"},
          {"email", ""},
          {"openingBalance", 0},
          {"openingBalanceType", "debit"},
          {"notes", ""},
          {"address", json::object()},
          {"gstin", ""},
          {"contactPerson", "Kiran"},
          {"altPhone", ""},
          {"businessCategory", "Wholesale"},
          {"paymentTerms", ""}}},
        {"/transactions",
         "transaction",
         {{"party", party},
          {"type", "debit"},
          {"category", "itemized"},
          {"paymentMode", "upi"},
          {"referenceNo", "UTR1"},
          {"gstRate", 0},
          {"gstAmount", 0},
          {"discountAmount", 0},
          {"subtotal", 20},
          {"amount", 20},
          {"totalAmount", 20},
          {"transactionDate", "2026-03-05T10:00:00.000"},
          {"remark", ""},
          {"attachments", json::array()},
          {"lineItems",
           json::array({{{"name", "Oil"},
                         {"quantity", 2},
                         {"rate", 10},
                         {"unit", "l"},
                         {"gstRate", 0},
                         {"gstAmount", 0},
                         {"amount", 20}}})}}},
        {"/bills", "bill", bill(2, 1)},
        {"/estimates", "estimate", estimate},
        {"/products",
         "product",
         {{"name", "Soap"},
          {"category", "Household"},
          {"price", 30},
          {"rate", 30},
          {"stock", 5},
          {"lowStockAlert", 2},
          {"description", ""},
          {"sku", "S1"},
          {"hsnCode", "3401"},
          {"barcode", ""},
          {"unit", "piece"},
          {"gstRate", 18},
          {"purchasePrice", 22.5},
          {"trackStock", true},
          {"batchNumber", ""},
          {"expiryDate", ""}}},
        {"/reminders",
         "reminder",
         {{"party", party},
          {"amount", 50},
          {"title", "Due"},
          {"message", "Please pay"},
          {"scheduledAt", "2026-03-06T10:00:00.000"},
          {"status", "pending"},
          {"type", "payment"},
          {"channel", "whatsapp"},
          {"isRecurring", false},
          {"note", ""}}},
        {"/payments",
         "payment",
         {{"party", party},
          {"amount", 40},
          {"type", "received"},
          {"status", "completed"},
          {"paymentMode", "upi"},
          {"referenceNo", ""},
          {"notes", ""},
          {"upiId", "ravi@upi"},
          {"paidAt", "2026-03-05T10:00:00.000"},
          {"bankDetails", {{"bankName", "HDFC"}, {"accountNumber", "1234"}, {"ifsc", "HDFC0001"}}}}},
        {"/defaulters",
         "defaulter",
         {{"customer", customer["_id"]},
          {"dueAmount", 500},
          {"daysOverdue", 40},
          {"severity", "high"},
          {"status", "active"},
          {"declaredAt", "2026-03-05T10:00:00.000"},
          {"notes", ""},
          {"reason", "Unpaid"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        json saved = created(api, c.path, c.key, with(c.body, others(32)));
        // Fatal, because the path of the PUT below is built from this id.
        ASSERT_TRUE(saved.contains("_id"));
        // The app sends the record it was given back whole; one of the others changed, so any key the
        // service added that were counted among them would push them past the bound.
        json back = saved;
        // k01 is one of the numbers, so the change keeps its kind and the count of others stays at
        // 32.
        back["k01"] = 13.5;
        auto put = api.put(c.path + "/" + saved["_id"].get<std::string>(), back);
        EXPECT_EQ(put.status, 200) << put.raw.substr(0, 300);

        // others(33) runs from k00 to k32, so k32 is the first key past the bound and the one the
        // message has to name.
        auto refused = api.post(c.path, with(c.body, others(33)));
        EXPECT_EQ(refused.status, 400) << refused.raw.substr(0, 300);
        EXPECT_EQ(refused.body.value("code", ""), "TOO_MANY_KEYS");
        EXPECT_NE(refused.body.value("message", "").find("\"k32\""), std::string::npos) << refused.raw.substr(0, 300);
    }
}

TEST_F(RecordBounds, KeyNamesAndARecordsSizeAreBounded)
{
    // 64 characters (Devanagari ones count one each) are taken; 65 are refused, nested too.
    const std::string name64 = std::string(60, 'k') + "नमस";
    const std::string name65 = std::string(65, 'k');
    // The same long name is tried as a key of the customer and as a key inside its address, since
    // nested objects are held to the limit too.
    for (const json& body :
         {json{{"name", "Asha"}, {name64, 1}}, json{{"name", "Asha"}, {"address", {{name64, "x"}}}}}) {
        EXPECT_EQ(api.post("/customers", body).status, 201) << body.dump();
    }
    // Only ASCII letters here, so bytes and characters agree and 65 is one past the limit however
    // it is counted.
    for (const json& body :
         {json{{"name", "Asha"}, {name65, 1}}, json{{"name", "Asha"}, {"address", {{name65, "x"}}}}}) {
        auto r = api.post("/customers", body);
        EXPECT_EQ(r.status, 400) << r.raw;
        EXPECT_EQ(r.body.value("code", ""), "KEY_TOO_LONG") << r.raw;
    }

    // A bill's payments each at their bound of other keys: 1,000 of about 16 KB are past 2 MB.
    json big = bill(1, 1000);
    // The 1,000 payments are themselves within the list bound, and eight others each are within
    // the nested bound, so size is the only limit this bill breaks.
    for (auto& p : big["payments"]) {
        p.update(others(8, "x"));
        for (auto& [key, value] : p.items()) {
            // A payment's own keys are amount, method, date and note, none of which starts with x,
            // so only the eight added ones become texts. That makes 8 * 2000 = 16,000 characters a
            // payment and 16 million in all.
            if (key[0] == 'x') {
                value = std::string(2000, 'p');
            }
        }
    }
    auto tooLarge = api.post("/bills", big);
    EXPECT_EQ(tooLarge.status, 400) << tooLarge.raw.substr(0, 300);
    EXPECT_EQ(tooLarge.body.value("code", ""), "RECORD_TOO_LARGE");
    // Without its payments the bill is small again and is taken, which ties the refusal to them.
    // The paid amount and status are reset so that they do not speak of payments that are gone.
    big["payments"] = json::array();
    big["paidAmount"] = 0;
    big["status"] = "sent";
    EXPECT_EQ(api.post("/bills", big).status, 201);
}

TEST_F(RecordBounds, AnOtherKeyHoldsOnlyAPlainValueAndANestedObjectAtMostEightOthers)
{
    const json base = {{"name", "Asha"}, {"phone", "9000000021"}};
    // A list and an object under a key that is not the customer's own; each is refused with a
    // message naming the key.
    for (const json& value : {json::array({"a"}), json{{"a", 1}}}) {
        auto r = api.post("/customers", with(base, {{"extra", value}}));
        EXPECT_EQ(r.status, 400) << r.raw;
        EXPECT_NE(r.body.value("message", "").find("\"extra\""), std::string::npos) << r.raw;
    }
    // A line item and an address: eight others are taken, a ninth names the object.
    json item = with(line(), others(8, "x"));
    json body = bill(1);
    body["lineItems"] = json::array({item});
    EXPECT_EQ(api.post("/bills", body).status, 201);
    // x08 is the ninth other key. The message gives the position in the list as well, so that a
    // long bill's faulty line can be found.
    body["lineItems"][0]["x08"] = 1;
    auto lineRefused = api.post("/bills", body);
    EXPECT_EQ(lineRefused.status, 400) << lineRefused.raw;
    EXPECT_EQ(lineRefused.body.value("code", ""), "TOO_MANY_KEYS");
    EXPECT_NE(lineRefused.body.value("message", "").find("\"lineItems[0]\""), std::string::npos);

    // line1 is an address key of its own, which leaves a00 to a08 as nine others, one too many.
    json address = with({{"line1", "Shop 4"}}, others(9, "a"));
    auto addressRefused = api.post("/customers", with(base, {{"address", address}}));
    EXPECT_EQ(addressRefused.body.value("code", ""), "TOO_MANY_KEYS") << addressRefused.raw;
    EXPECT_NE(addressRefused.body.value("message", "").find("\"address\""), std::string::npos);
}

TEST_F(RecordBounds, ListsAreTakenAtTheirBoundAndRefusedOnePastNamingTheField)
{
    struct Case {
        std::string path;
        json body;
        std::string field;  // empty: taken
    };
    const json party = partyRef(customer);
    // The smallest entry the cases need, with `more` laid over it. It captures `party` by
    // reference, so it may be used only while this test's locals live.
    auto entry = [&](const json& more) {
        return with({{"party", party}, {"type", "debit"}, {"totalAmount", 10}}, more);
    };
    // Each refused case breaks one bound only: bill(1001, 1001) has far fewer than 25,000 lines,
    // so the field named must be payments.
    const std::vector<Case> cases = {
        {"/bills", bill(25000), ""},
        {"/bills", bill(25001), "lineItems"},
        {"/bills", bill(1000, 1000), ""},
        {"/bills", bill(1001, 1001), "payments"},
        {"/transactions", entry({{"lineItems", lines(25001)}}), "lineItems"},
        {"/transactions", entry({{"attachments", names(25)}}), ""},
        {"/transactions", entry({{"attachments", names(26)}}), "attachments"},
    };
    for (const auto& c : cases) {
        auto r = api.post(c.path, c.body);
        // An empty field marks a case that must be stored; the checks on the refusal below do not
        // apply to it.
        if (c.field.empty()) {
            EXPECT_EQ(r.status, 201) << c.path << " " << r.raw.substr(0, 300);
            continue;
        }
        EXPECT_EQ(r.status, 400) << c.path << " " << c.field << " " << r.raw.substr(0, 300);
        EXPECT_EQ(r.body.value("code", ""), "LIST_TOO_LONG") << c.field;
        EXPECT_NE(r.body.value("message", "").find("\"" + c.field + "\""), std::string::npos) << r.raw;
    }

    // Files attached one by one: five save, and so do all 25; the 26th is refused like a 26th listed
    // one, nothing of it is kept, and the entry keeps the files stored before.
    json attached = created(api, "/transactions", "transaction", entry(json::object()));
    const std::string path = "/transactions/" + attached.value("_id", "");
    // Several files in one request are refused whole (the program sends them one by one), none
    // of them kept in place of the rest.
    for (int files : {2, 26}) {
        std::vector<Part> parts(static_cast<std::size_t>(files),
                                Part{"attachment", pngBytes(), "bill.png", "image/png"});
        auto r = api.multipart("PUT", path, parts);
        EXPECT_EQ(r.status, 400) << files << " " << r.raw;
        EXPECT_EQ(r.body.value("code", ""), "TOO_MANY_FILES") << r.raw;
    }
    // The entry with 25 names from the cases above is stored as well, so index 0 relies on the
    // entry created last being listed first.
    EXPECT_EQ(api.get("/transactions").data()["transactions"][0]["attachments"].size(), 0u);
    std::vector<std::string> urls;
    for (int i = 0; i < 25; ++i) {
        auto r = api.multipart("PUT", path, {{"attachment", pngBytes(), "bill.png", "image/png"}});
        ASSERT_EQ(r.status, 200) << i << " " << r.raw;
        // Each answer carries the whole list, so `urls` is replaced every round and holds all 25
        // after the last.
        urls = r.data()["transaction"]["attachments"].get<std::vector<std::string>>();
        ASSERT_EQ(urls.size(), static_cast<std::size_t>(i + 1));
        // The fifth upload is also read back through the list route, to show that the files are
        // stored and not just echoed in the answer.
        if (i == 4) {
            EXPECT_EQ(api.get("/transactions").data()["transactions"][0]["attachments"].size(), 5u);
        }
    }
    // One file alone passes the per-request rule, so this time the list's own bound refuses it,
    // with LIST_TOO_LONG and the number 25 in the message.
    auto past = api.multipart("PUT", path, {{"attachment", pngBytes(), "bill.png", "image/png"}});
    EXPECT_EQ(past.status, 400) << past.raw;
    EXPECT_EQ(past.body.value("code", ""), "LIST_TOO_LONG");
    EXPECT_NE(past.body.value("message", "").find("25"), std::string::npos) << past.raw;
    json stored = api.get("/transactions").data()["transactions"][0];
    // Compares order as well as content with the last accepted answer, so a refused upload may
    // neither add, drop nor move a file.
    EXPECT_EQ(stored["attachments"].get<std::vector<std::string>>(), urls);
    EXPECT_EQ(api.fetch(urls.front()).status, 200);
    EXPECT_EQ(api.fetch(urls.back()).status, 200);
}

// Uses a process of its own instead of the fixture, because the service has to be stopped, its
// database edited from outside and the service started again on the same data.
TEST(StoredRecordBounds, ARecordStoredLargerBeforeIsServedAndSavedWhileItsExcessStaysAsItWas)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    Api api = signedIn(service.port(), "9811111111");
    json customer = makeCustomer(api, "Ravi");
    json bill = created(api, "/bills", "bill",
                        {{"customer", customer["_id"]}, {"lineItems", lines(1)}, {"subtotal", 1}, {"totalAmount", 1}});
    // The service must have ended before the test opens its database file; a clean exit code is
    // demanded before anything is written there.
    ASSERT_EQ(service.stop(), 0);

    // As a service without these bounds stored them: 40 other keys (one a list), 25,001 lines.
    json wide = with(customer, others(40));
    wide["tags"] = json::array({"old", "list"});
    json longBill = bill;
    longBill["lineItems"] = lines(25001);
    {
        // Writing the bodies straight into the table goes round the checks of the HTTP routes,
        // which would refuse both. The enclosing block destroys the Db object before the service
        // is started again.
        svc::Db db(service.dataPath());
        db.run("UPDATE records SET body = ? WHERE id = ?", {wide.dump(), customer["_id"].get<std::string>()});
        db.run("UPDATE records SET body = ? WHERE id = ?", {longBill.dump(), bill["_id"].get<std::string>()});
    }
    ASSERT_TRUE(service.start({"--test-otp", kTestCode}));
    // A new client, since the port is asked for again after the restart. It reuses the access
    // token from before, so the sign-in has to outlast the restart.
    Api again(service.port(), api.accessToken());

    auto customers = again.get("/customers");
    ASSERT_EQ(customers.status, 200);
    json served = customers.data()["customers"][0];
    EXPECT_EQ(served["k39"], wide["k39"]);
    auto bills = again.get("/bills");
    ASSERT_EQ(bills.status, 200);
    json servedBill = bills.data()["bills"][0];
    EXPECT_EQ(servedBill["lineItems"].size(), 25001u);

    // Sent back with the excess unchanged: taken.
    json renamed = served;
    // Only the name changes, which is one of the customer's own keys, and every other key goes
    // back as it was served.
    renamed["name"] = "Ravi Kumar";
    EXPECT_EQ(again.put("/customers/" + served["_id"].get<std::string>(), renamed).status, 200);
    json noted = servedBill;
    noted["notes"] = "Checked";
    auto kept = again.put("/bills/" + servedBill["_id"].get<std::string>(), noted);
    EXPECT_EQ(kept.status, 200) << kept.raw.substr(0, 300);

    // A change among the excess is refused, naming the bound.
    renamed["k03"] = "changed";
    auto keys = again.put("/customers/" + served["_id"].get<std::string>(), renamed);
    EXPECT_EQ(keys.body.value("code", ""), "TOO_MANY_KEYS") << keys.raw;
    EXPECT_NE(keys.body.value("message", "").find("32"), std::string::npos) << keys.raw;
    // One rate changes from 1 to 2 while the length stays 25,001, which is enough to lose the
    // allowance for the list.
    noted["lineItems"][0]["rate"] = 2;
    auto longer = again.put("/bills/" + servedBill["_id"].get<std::string>(), noted);
    EXPECT_EQ(longer.body.value("code", ""), "LIST_TOO_LONG") << longer.raw.substr(0, 300);
    EXPECT_NE(longer.body.value("message", "").find("25000"), std::string::npos) << longer.raw.substr(0, 300);
}
