// Documents as PDF and the CSV downloads: statements and the outstanding export.
#include "harness.h"
#include "pdf_tools.h"

#include <algorithm>

using namespace svctest;

namespace {

// Saves parties, bills, estimates, entries and payments through the API as a signed-in shop, then
// downloads their documents and compares what comes back. PDFs are turned into text without white
// space, so the expected parts are written without blanks, while CSV answers are compared whole,
// to the last line break. The fixture gives a test its own service and session. A customer or
// supplier is saved first, because the later bodies carry its id, and the saved record's id then
// forms the download path. The CSV rows and PDF amounts are worked out by hand from the bodies
// sent.
class Documents : public ::testing::Test {
protected:
    // Must stay above api: members are initialised in the order they are declared, and api signs
    // in to this service while it is being built.
    RunningService service;
    Api api = signedIn(service, "9811111111");

    // The path and key go together, as "/bills" with "bill" or "/customers" with "customer". The
    // saved record comes back, and callers read its "_id" to build further paths.
    json create(const std::string& path, const std::string& key, const json& body)
    {
        return created(api, path, key, body);
    }
    // The document's PDF as text without white space; fails the test unless it is a PDF.
    std::string pdfOf(const std::string& path, std::string* bytes = nullptr)
    {
        auto r = api.get(path);
        // These checks are EXPECT because gtest's ASSERT macros return without a value and so
        // cannot be used in a method that returns a string. After a failure the body still goes on
        // to be read as a PDF.
        EXPECT_EQ(r.status, 200) << path << " " << r.raw.substr(0, 300);
        EXPECT_EQ(r.contentType, "application/pdf");
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(r.raw.rfind("%PDF-", 0), 0u) << path;
        // The raw file is for callers that look at fonts or the page count, which the extracted
        // text does not give.
        if (bytes) {
            *bytes = r.raw;
        }
        return pdfText(r.raw);
    }
    // A complete bill body with one line of 10 at 100. With gst and 500 paid it has tax 180, total
    // 1180, due 680 and status "partial"; with nothing paid the status is "sent", which counts as
    // issued. The customer must be a saved record, since its "_id" and "name" are read. The
    // payments list stays empty even when an amount is paid.
    static json bill(const json& customer, const std::string& number, bool gst, bool interState, double paid)
    {
        // The tax is 18% of 1000, the same rate the line item states. Change one and the other
        // must follow, as must the amounts expected in the tests.
        double taxable = 1000, tax = gst ? 180 : 0;
        // interState changes just this flag and no amount; whether the 180 shows as one tax or two
        // halves is left to the service.
        return {{"customer", customer["_id"]},
                {"partyName", customer["name"]},
                {"number", number},
                {"status", paid > 0 ? "partial" : "sent"},
                {"billDate", "2026-03-05T10:00:00.000"},
                {"dueDate", "2026-03-20T00:00:00.000"},
                {"interState", interState},
                {"placeOfSupply", "Maharashtra"},
                {"lineItems",
                 json::array({{{"name", "Basmati Rice"},
                               {"quantity", 10},
                               {"rate", 100},
                               {"discount", 0},
                               {"gstRate", gst ? 18 : 0},
                               {"gstAmount", tax},
                               {"amount", taxable + tax}}})},
                {"subtotal", taxable},
                {"gstAmount", tax},
                {"discountAmount", 0},
                {"roundOff", 0},
                {"totalAmount", taxable + tax},
                {"paidAmount", paid},
                {"dueAmount", taxable + tax - paid},
                {"payments", json::array()}};
    }
};

// Compares bytes, so case matters and UTF-8 text such as Devanagari or the rupee sign works as it
// is. For text from pdfOf the part must hold no blanks, or it can never match.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// The bill is within one state, so its 180 of tax must print as two halves of 90.00. The 500 paid
// prints with a minus sign and leaves 680.00 of the 1,180.00.
TEST_F(Documents, AGstBillToADevanagariNameShowsEveryBlockAndEmbedsADevanagariFont)
{
    json customer = create("/customers", "customer", {{"name", "राजेश कुमार किराना स्टोर"}, {"phone", "9000000001"}});
    json saved = create("/bills", "bill", bill(customer, "MN-2026-101", true, false, 500));
    std::string bytes;
    std::string text = pdfOf("/bills/" + saved["_id"].get<std::string>() + "/pdf", &bytes);
    for (const char* part :
         {"राजेशकुमारकिरानास्टोर", "MN-2026-101", "TAXINVOICE", "CGST", "SGST", "₹90.00", "₹1,000.00", "₹1,180.00",
          "Received", "-₹500.00", "Balancedue", "₹680.00", "OneThousandOneHundredEightyRupeesOnly", "05/03/2026",
          "20/03/2026", "BasmatiRice", "9000000001"}) {  // the party's phone, from its own record
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    // Neither "CGST" nor "SGST" contains "IGST", so this cannot be tripped by the two halves
    // expected above.
    EXPECT_FALSE(has(text, "IGST"));
    // The fonts are checked apart from the text, because extracted text does not tell which font
    // draws it.
    EXPECT_TRUE(has(pdfFonts(bytes), "Devanagari")) << pdfFonts(bytes);
}

// A bill downloaded before and after the shop is renamed names the same seller; a draft, not yet
// issued, shows the shop as it is.
TEST_F(Documents, AnIssuedDocumentKeepsTheSellerItWasIssuedBy)
{
    // The profile has to be saved before the first bill: an issued bill takes its seller from the
    // profile as it stands at that moment.
    ASSERT_EQ(api.put("/profile/business",
                      {{"name", "Asha Kirana"},
                       {"phone", "9811111111"},
                       {"address", {{"line1", "12 Market Road"}, {"city", "Pune"}}}})
                  .status,
              200);
    json customer = create("/customers", "customer", {{"name", "Ravi"}, {"phone", "9000000001"}});
    json issued = create("/bills", "bill", bill(customer, "MN-2026-201", false, false, 0));
    json draftBody = bill(customer, "MN-2026-202", false, false, 0);
    draftBody["status"] = "draft";
    json draft = create("/bills", "bill", draftBody);
    // A draft stores no seller at all, which is why its PDF can follow the profile later on.
    EXPECT_FALSE(draft.contains("seller"));
    EXPECT_EQ(issued["seller"]["name"], "Asha Kirana");
    const std::string issuedPdf = "/bills/" + issued["_id"].get<std::string>() + "/pdf";
    // Shows that the address was printed before the change, so the same check afterwards proves
    // that it was kept.
    EXPECT_TRUE(has(pdfOf(issuedPdf), "12MarketRoad"));

    // Name, phone and address all change at once, so an old value found in the later PDF did not
    // come from this profile.
    ASSERT_EQ(api.put("/profile/business",
                      {{"name", "Asha Supermart"}, {"phone", "9822222222"}, {"address", {{"line1", "4 Station Road"}}}})
                  .status,
              200);
    // Neither a later save nor a body naming another seller moves it.
    json body = bill(customer, "MN-2026-201", false, false, 0);
    body["notes"] = "Thanks";
    // The save itself is accepted with 200; the foreign seller is dropped and not refused.
    body["seller"] = {{"name", "Someone Else"}};
    ASSERT_EQ(api.put("/bills/" + issued["_id"].get<std::string>(), body).status, 200);
    const std::string after = pdfOf(issuedPdf);
    for (const char* part : {"AshaKirana", "9811111111", "12MarketRoad"}) {
        EXPECT_TRUE(has(after, part)) << part << "\n" << after;
    }
    EXPECT_FALSE(has(after, "AshaSupermart"));
    EXPECT_FALSE(has(after, "SomeoneElse"));
    // The draft was not saved again after the rename, so the new name comes from the profile at
    // the time of download.
    EXPECT_TRUE(has(pdfOf("/bills/" + draft["_id"].get<std::string>() + "/pdf"), "AshaSupermart"));
}

// A bill and an estimate keep their buyer from each save, drafts included: once the customer is
// deleted the PDF still names them, with their phone and address. While the customer exists its
// record as it is now is what prints; a walk-in document keeps none and prints its own name.
TEST_F(Documents, ADeletedCustomersDocumentsPrintTheBuyerTheyKept)
{
    json customer = create("/customers", "customer",
                           {{"name", "Meena Stores"},
                            {"phone", "9000000009"},
                            {"address", {{"line1", "5 Mill Lane"}, {"city", "Nashik"}}},
                            {"gstin", "27MMMMM0000M1Z5"}});
    // As the app sends a ledger customer's document: the id, no name of its own.
    json sentBody = bill(customer, "MN-2026-301", false, false, 0);
    // With the name emptied, a name in the PDF has to come from the customer's record or from the
    // buyer kept with the document.
    sentBody["partyName"] = "";
    json draftBody = bill(customer, "MN-2026-302", false, false, 0);
    draftBody["partyName"] = "";
    draftBody["status"] = "draft";
    // Estimates reuse the bill body, less its payments. The bill's own date keys stay in it.
    json estimateBody = bill(customer, "EST-2026-303", false, false, 0);
    estimateBody.erase("payments");
    estimateBody["partyName"] = "";
    estimateBody["status"] = "draft";
    json walkInBody = bill(customer, "MN-2026-304", false, false, 0);
    // Without a customer id there is no record to take a buyer from, which is what makes this a
    // walk-in sale.
    walkInBody.erase("customer");
    walkInBody["partyName"] = "Counter sale";
    walkInBody["buyer"] = {{"name", "Someone Else"}};  // the service's to keep, never the body's
    const std::string sent = create("/bills", "bill", sentBody)["_id"];
    json draft = create("/bills", "bill", draftBody);
    EXPECT_EQ(draft["buyer"]["name"], "Meena Stores");
    EXPECT_EQ(draft["buyer"]["phone"], "9000000009");
    const std::string estimate = create("/estimates", "estimate", estimateBody)["_id"];
    json walkIn = create("/bills", "bill", walkInBody);
    EXPECT_FALSE(walkIn.contains("buyer"));

    // Renamed: the live record prints, and the next save keeps the new name.
    const std::string customerPath = "/customers/" + customer["_id"].get<std::string>();
    // Only the name and phone are sent. The address and GSTIN must survive this change, as the
    // draft saved after it is still expected to print both.
    ASSERT_EQ(api.put(customerPath, {{"name", "Meena General Stores"}, {"phone", "9000000019"}}).status, 200);
    EXPECT_TRUE(has(pdfOf("/bills/" + sent + "/pdf"), "MeenaGeneralStores"));
    // Of the three documents for this customer, just the draft is saved between the rename and the
    // deletion. That is why it alone is expected to keep the new name and phone.
    draftBody["notes"] = "Saved again";
    ASSERT_EQ(api.put("/bills/" + draft["_id"].get<std::string>(), draftBody).status, 200);

    // From here on there is no live record, so the buyer printed below can come only from what
    // each document kept. Moving this above the draft's save would leave the draft with the old
    // name.
    ASSERT_EQ(api.del(customerPath).status, 200);
    // The sent bill and the estimate were last saved before the rename and expect "Meena Stores"
    // with the phone ending in 09. The draft expects the later name and the phone ending in 19.
    const struct {
        std::string path;
        const char* name;
        const char* phone;
    } cases[] = {
        {"/bills/" + sent + "/pdf", "MeenaStores", "9000000009"},
        {"/bills/" + draft["_id"].get<std::string>() + "/pdf", "MeenaGeneralStores", "9000000019"},
        {"/estimates/" + estimate + "/pdf", "MeenaStores", "9000000009"},
    };
    for (const auto& c : cases) {
        const std::string text = pdfOf(c.path);
        for (const char* part : {c.name, c.phone, "5MillLane,Nashik", "27MMMMM0000M1Z5"}) {
            EXPECT_TRUE(has(text, part)) << c.path << " " << part << "\n" << text;
        }
        // A name must follow the "BILL TO" heading, not the bare word "Customer".
        EXPECT_FALSE(has(text, "BILLTOCustomer")) << c.path;
    }
    // Saved again after the customer went: the buyer it had stays.
    sentBody["notes"] = "After the customer left";
    // The body still carries the id of the deleted customer and an empty party name. The save must
    // go through and must not wipe the kept buyer, although there is no record left to copy it
    // from.
    json again = api.put("/bills/" + sent, sentBody).data()["bill"];
    EXPECT_EQ(again["buyer"]["name"], "Meena Stores");
    EXPECT_TRUE(has(pdfOf("/bills/" + sent + "/pdf"), "MeenaStores"));

    const std::string walkInText = pdfOf("/bills/" + walkIn["_id"].get<std::string>() + "/pdf");
    EXPECT_TRUE(has(walkInText, "Countersale"));
    EXPECT_FALSE(has(walkInText, "SomeoneElse"));
}

// The absent lists matter as much as the shown ones: a bill between states must not print the two
// halves, and an unpaid one must not print a received amount.
TEST_F(Documents, BillVariantsShowTheirOwnTitleTaxAndTotals)
{
    json customer = create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}});
    struct Case {
        std::string path;
        json body;
        std::vector<std::string> shown, absent;
    };
    // Built from a bill body, then given the dates of an estimate. The bill's "payments" and
    // "dueAmount" stay in it, yet "Received" and "Balancedue" must not print.
    json estimate = bill(customer, "EST-2026-007", true, false, 0);
    estimate["estimateDate"] = estimate["billDate"];
    estimate["validUntil"] = "2026-03-25T00:00:00.000";
    estimate["status"] = "sent";
    // Between states the tax prints as one IGST of 180.00. Without GST the title is plain
    // "INVOICE", and the place of supply is left out although the body names it. The estimate's
    // note contains "taxinvoice" in small letters, which does not clash with the absent "INVOICE"
    // because the search minds case.
    std::vector<Case> cases = {
        {"/bills",
         bill(customer, "MN-2026-102", true, true, 0),
         {"TAXINVOICE", "IGST", "₹180.00", "₹1,180.00"},
         {"CGST", "SGST", "Received"}},
        {"/bills",
         bill(customer, "MN-2026-103", false, false, 0),
         {"INVOICE", "₹1,000.00", "OneThousandRupeesOnly"},
         {"TAXINVOICE", "CGST", "IGST", "Received", "Placeofsupply"}},
        {"/estimates",
         estimate,
         {"ESTIMATE", "EST-2026-007", "Validtill", "25/03/2026", "Thisisanestimate,notataxinvoice."},
         {"Received", "Balancedue", "INVOICE"}},
    };
    for (const auto& c : cases) {
        // The answer wraps the record under the singular name, so the key has to change with the
        // path.
        std::string key = c.path == "/bills" ? "bill" : "estimate";
        json saved = create(c.path, key, c.body);
        std::string text = pdfOf(c.path + "/" + saved["_id"].get<std::string>() + "/pdf");
        for (const auto& part : c.shown) {
            EXPECT_TRUE(has(text, part)) << c.body["number"] << " lacks " << part;
        }
        for (const auto& part : c.absent) {
            EXPECT_FALSE(has(text, part)) << c.body["number"] << " shows " << part;
        }
    }
}

// Sixty lines are meant to overflow one page. The name of each is then looked for, so a line
// dropped at a page break fails the test by name.
TEST_F(Documents, ALongBillContinuesOnFurtherPagesWithoutLosingALine)
{
    json customer = create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}});
    json body = bill(customer, "MN-2026-104", false, false, 0);
    body["lineItems"] = json::array();
    for (int i = 1; i <= 60; ++i) {
        char name[16];
        // Two digits keep the names apart: "Item1" would also be found inside "Item10", and a lost
        // line could go unseen. The blank sent here is gone from the extracted text, hence the
        // format without it below.
        std::snprintf(name, sizeof name, "Item %02d", i);
        body["lineItems"].push_back({{"name", name}, {"quantity", 1}, {"rate", 10}});
    }
    // 60 lines of 1 at 10 make 600. The three totals must be replaced together, since the body
    // from bill() still says 1000; its tax is already 0.
    body["subtotal"] = body["totalAmount"] = body["dueAmount"] = 600;
    json saved = create("/bills", "bill", body);
    std::string bytes;
    std::string text = pdfOf("/bills/" + saved["_id"].get<std::string>() + "/pdf", &bytes);
    for (int i = 1; i <= 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Item%02d", i);
        EXPECT_TRUE(has(text, name)) << name;
    }
    std::string info = runOnFile("pdfinfo", {}, bytes);
    // Skips the six characters of "Pages:"; stoi then passes over the blanks before the number and
    // stops after its last digit.
    auto pages = std::stoi(info.substr(info.find("Pages:") + 6));
    EXPECT_GE(pages, 2) << info;
    // The table header is repeated on the page the items continue on.
    std::size_t headers = 0;
    // The four column titles run together once white space is removed. Searching on from one past
    // the last match counts each heading once.
    for (auto at = text.find("ITEMQTYRATEAMOUNT"); at != std::string::npos;
         at = text.find("ITEMQTYRATEAMOUNT", at + 1)) {
        ++headers;
    }
    EXPECT_GE(headers, 2u);
    EXPECT_TRUE(has(text, "₹600.00"));
}

// Entries are worded by party and direction: a customer's credit is "YOU GOT" with a plus sign, a
// customer's debit "YOU GAVE", and a supplier's debit "PURCHASE" with a minus sign.
TEST_F(Documents, EntryAndPaymentReceiptsShowTheirSheetsDetails)
{
    json customer = create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}});
    json supplier = create("/suppliers", "supplier", {{"name", "Metro Wholesale"}, {"phone", "9000000002"}});
    auto entry = [&](const json& party, const std::string& kind, json extra) {
        json body = {{"party", partyRef(party, kind)},
                     {"transactionDate", "2026-03-05T10:00:00.000"},
                     {"lineItems", json::array()},
                     {"attachments", json::array()}};
        // A merge patch replaces keys that are already there and adds the rest. Arrays are
        // replaced whole, so a case's own line items take the place of the empty list.
        body.merge_patch(extra);
        return create("/transactions", "transaction", body);
    };
    struct Case {
        json saved;
        std::vector<std::string> shown;
    };
    // The GST purchase splits 18% of 1000 into two halves of 9%, 90.00 each. The itemized entry
    // has 3 × 33.333 = 99.999, shown as ₹100; less 10 discount and plus 5% tax of 5.00 that makes
    // 95.00, with the tax shown as halves of 2.50%. The first case sends no category and reads
    // "Simple transaction".
    std::vector<Case> cases = {
        {entry(customer, "customer",
               {{"type", "credit"},
                {"totalAmount", 1200},
                {"remark", "Cash at counter"},
                {"paymentMode", "upi"},
                {"referenceNo", "UTR88213"}}),
         {"Transactionreceipt", "YOUGOT", "+₹1,200", "UPI", "UTR88213", "Simpletransaction",
          "PaymentreceivedfromRaviKumar:₹1,200Cashatcounter"}},
        {entry(supplier, "supplier",
               {{"type", "debit"},
                {"totalAmount", 1180},
                {"category", "gst"},
                {"subtotal", 1000},
                {"gstRate", 18},
                {"paymentMode", "bank_transfer"}}),
         {"PURCHASE", "-₹1,180", "incl.GST", "GSTbreakdown", "9%", "₹90.00", "₹1,180.00", "BankTransfer", "Supplier",
          "PurchasefromMetroWholesale:₹1,180"}},
        {entry(customer, "customer",
               {{"type", "debit"},
                {"totalAmount", 95},
                {"category", "itemized"},
                {"subtotal", 100},
                {"discountAmount", 10},
                {"remark", "Weekly order"},
                {"lineItems",
                 json::array(
                     {{{"name", "Toor Dal"}, {"quantity", 3}, {"rate", 33.333}, {"unit", "kg"}, {"gstRate", 5}}})}}),
         {"YOUGAVE", "Itemizedtransaction", "Items", "ToorDal", "3kg×₹33.333", "2.50%CGST", "₹100", "₹5.00", "₹95.00",
          "CreditgiventoRaviKumar:₹95"}},
    };
    for (const auto& c : cases) {
        std::string text = pdfOf("/transactions/" + c.saved["_id"].get<std::string>() + "/pdf");
        for (const auto& part : c.shown) {
            EXPECT_TRUE(has(text, part)) << c.saved["remark"] << " lacks " << part << "\n" << text;
        }
    }

    json completed = create("/payments", "payment",
                            {{"party", partyRef(customer)},
                             {"amount", 1500},
                             {"type", "received"},
                             {"status", "completed"},
                             {"paymentMode", "upi"},
                             {"referenceNo", "UTR5501"},
                             {"upiId", "ravi@upi"},
                             {"paidAt", "2026-03-05T09:30:00.000"}});
    // Pending with a planned date and no paid date: the receipt must speak of a planned amount and
    // not claim success.
    json scheduled = create("/payments", "payment",
                            {{"party", partyRef(supplier, "supplier")},
                             {"amount", 250.5},
                             {"type", "paid"},
                             {"status", "pending"},
                             {"scheduledAt", "2026-03-20T00:00:00.000"}});
    std::string id = completed["_id"];
    // Ids have 24 characters, so this keeps the last 8: "0123456789abcdef01234567" would give
    // "01234567". The receipt prints them in capitals, hence the change of case next.
    std::string shortId = id.substr(16);
    std::transform(shortId.begin(), shortId.end(), shortId.begin(), ::toupper);
    std::string done = pdfOf("/payments/" + id + "/pdf");
    for (const std::string& part :
         std::vector<std::string>{"Paymentreceipt", "PaymentSuccessful!", "₹1,500", "ReceivedfromRaviKumar",
                                  "PAYMENT#" + shortId, "UTR5501", "ravi@upi", "05/03/2026,9:30AM", "TotalReceived"}) {
        EXPECT_TRUE(has(done, part)) << part << "\n" << done;
    }
    std::string planned = pdfOf("/payments/" + scheduled["_id"].get<std::string>() + "/pdf");
    for (const char* part :
         {"Paymentdetails", "PaymentScheduled", "₹250.50", "PaidtoMetroWholesale", "Supplier", "Plannedamount"}) {
        EXPECT_TRUE(has(planned, part)) << part << "\n" << planned;
    }
    EXPECT_FALSE(has(planned, "PaymentSuccessful"));
}

// Covers ids that are not in the service's form ("bill-101", "101"), a well-formed id that names
// no record, and a real bill's id asked for as an estimate. Each must answer 404 with a JSON
// envelope, not a broken PDF.
TEST_F(Documents, PdfPathsRefuseLocalUnknownAndOtherShopsIdsWithEnvelopes)
{
    json customer = create("/customers", "customer", {{"name", "Ravi Kumar"}, {"phone", "9000000001"}});
    json saved = create("/bills", "bill", bill(customer, "MN-2026-105", false, false, 0));
    Api other = signedIn(service, "9822222222");
    for (const std::string& path :
         std::vector<std::string>{"/bills/bill-101/pdf", "/bills/0123456789abcdef01234567/pdf",
                                  "/estimates/" + saved["_id"].get<std::string>() + "/pdf", "/transactions/101/pdf",
                                  "/payments/0123456789abcdef01234567/pdf"}) {
        auto r = api.get(path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body.value("success", true), false) << path;
    }
    // Another shop gets the same 404 as for an unknown id, so the answer does not reveal that the
    // bill exists.
    auto stranger = other.get("/bills/" + saved["_id"].get<std::string>() + "/pdf");
    EXPECT_EQ(stranger.status, 404);
    EXPECT_EQ(stranger.body.value("success", true), false);
    EXPECT_EQ(api.call("GET", "/bills/" + saved["_id"].get<std::string>() + "/pdf", nullptr, "").status, 401);
}

// Does not use the fixture, because the switches must be set in the options before the service is
// started.
TEST(DocumentSwitches, TestSwitchesApplyToDownloadsAndAnswerEnvelopes)
{
    svc::Options options;
    // The switch names the path alone, yet the request below is refused with its query string
    // attached.
    options.forbidden.push_back({"/insights/outstanding/export", 0});
    options.failingPaths.insert("/search");
    RunningService service(options);
    Api api = signedIn(service, "9811111111");
    auto forbidden = api.get("/insights/outstanding/export?format=csv");
    EXPECT_EQ(forbidden.status, 403);
    EXPECT_EQ(forbidden.body.value("success", true), false);
    auto failing = api.get("/search?q=ravi");
    // The failing switch keeps status 200 and reports the failure in the envelope, so checking the
    // status alone would miss it.
    EXPECT_EQ(failing.status, 200);
    EXPECT_EQ(failing.body.value("success", true), false);
}

// The entries sit on both sides of the asked period and right at its edges, so the rows show what
// goes into the opening balance, what is listed and what is left out.
TEST_F(Documents, AStatementRunsFromOpeningToClosingWithTheRunningBalance)
{
    json ravi = create("/customers", "customer", {{"name", "Ravi"}, {"phone", "9000000001"}, {"openingBalance", 1000}});
    auto entry = [&](const json& party, const std::string& kind, const std::string& type, double amount,
                     const std::string& at, const std::string& remark) {
        create("/transactions", "transaction",
               {{"party", partyRef(party, kind)},
                {"type", type},
                {"totalAmount", amount},
                {"transactionDate", at},
                {"remark", remark}});
    };
    // Dated before the period, so it gets no row of its own and is added to the opening balance:
    // 1000 + 500 = 1500.
    entry(ravi, "customer", "debit", 500, "2026-03-01T10:00:00.000", "Rice\nand dal");
    // Has the same time as the next entry, and the two are expected in the order they were saved.
    // Its empty remark makes the row fall back on "You gave", while the blanks around "Cash" are
    // trimmed.
    entry(ravi, "customer", "debit", 200, "2026-03-05T09:00:00.000", "");
    entry(ravi, "customer", "credit", 50, "2026-03-05T09:00:00.000", "  Cash  ");
    create("/payments", "payment",
           {{"party", partyRef(ravi)},
            {"amount", 300},
            {"type", "received"},
            {"status", "completed"},
            {"paidAt", "2026-03-10T12:00:00.000"}});
    // Half a second past the end asked for, 23:59:59.000, and still expected: the end takes in its
    // whole second. Of the remark just the first line is printed.
    entry(ravi, "customer", "debit", 70, "2026-03-31T23:59:59.500", "Late\nsecond line");
    // The first moment of the next month must be left out; if it slipped in, the closing balance
    // would be 2419 and not 1420.
    entry(ravi, "customer", "debit", 999, "2026-04-01T00:00:00.000", "Next month");

    std::string path = "/customers/" + ravi["_id"].get<std::string>() + "/statement";
    auto r = api.get(path + "?format=csv&from=2026-03-02T00:00:00.000&to=2026-03-31T23:59:59.000");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.contentType, "text/csv; charset=utf-8");
    // The balance runs 1500 + 200 = 1700, − 50 = 1650, − 300 = 1350, + 70 = 1420, and the closing
    // row repeats the last figure. The opening and closing rows take the dates of the bounds and
    // have no amount. Whole sums print without decimals.
    EXPECT_EQ(r.raw,
              "Date,Party,Particulars,Type,Amount,Balance\n"
              "2026-03-02,\"Ravi\",\"Opening balance\",\"\",,1500\n"
              "2026-03-05,\"Ravi\",\"You gave\",\"You gave\",200,1700\n"
              "2026-03-05,\"Ravi\",\"Cash\",\"You got\",50,1650\n"
              "2026-03-10,\"Ravi\",\"Payment received\",\"You got\",300,1350\n"
              "2026-03-31,\"Ravi\",\"Late\",\"You gave\",70,1420\n"
              "2026-03-31,\"Ravi\",\"Closing balance\",\"\",,1420\n");

    // Without bounds (and without "format") it covers everything; a supplier's words are its own.
    json metro =
        create("/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000002"}, {"openingBalance", 500.5}});
    // For a supplier a purchase raises the balance and a payment lowers it: 500.50 + 1000 =
    // 1500.50, − 400 = 1100.50.
    entry(metro, "supplier", "debit", 1000, "2026-02-01T10:00:00.000", "Stock");
    create("/payments", "payment",
           {{"party", partyRef(metro, "supplier")},
            {"amount", 400},
            {"type", "paid"},
            {"status", "completed"},
            {"paidAt", "2026-02-03T10:00:00.000"},
            {"notes", "=cmd"}});
    auto all = api.get("/suppliers/" + metro["_id"].get<std::string>() + "/statement");
    ASSERT_EQ(all.status, 200) << all.raw;
    // Without bounds the opening and closing rows have no date to show. The note "=cmd" gains a
    // leading apostrophe, so that a spreadsheet takes it as text and not as a formula.
    EXPECT_EQ(all.raw,
              "Date,Party,Particulars,Type,Amount,Balance\n"
              ",\"Metro\",\"Opening balance\",\"\",,500.50\n"
              "2026-02-01,\"Metro\",\"Stock\",\"Purchase\",1000,1500.50\n"
              "2026-02-03,\"Metro\",\"'=cmd\",\"Payment\",400,1100.50\n"
              ",\"Metro\",\"Closing balance\",\"\",,1100.50\n");

    // A format that is not offered, a date that cannot be read, and a start after the end are each
    // refused with 400.
    for (const std::string& query : std::vector<std::string>{
             "?format=pdf", "?from=yesterday", "?from=2026-04-01T00:00:00.000&to=2026-03-01T00:00:00.000"}) {
        auto bad = api.get(path + query);
        EXPECT_EQ(bad.status, 400) << query;
        EXPECT_EQ(bad.body.value("success", true), false) << query;
    }
    // Both ids exist, but under the other kind of party, so neither path may find them.
    EXPECT_EQ(api.get("/customers/" + metro["_id"].get<std::string>() + "/statement").status, 404);
    EXPECT_EQ(api.get("/suppliers/" + ravi["_id"].get<std::string>() + "/statement").status, 404);
}

TEST_F(Documents, TheOutstandingExportListsPositiveBalancesLargestFirst)
{
    // A name that looks like a formula and holds quotes: it must come out with a leading
    // apostrophe and with its quotes doubled, as CSV needs inside a quoted field.
    create("/customers", "customer", {{"name", "=HYPERLINK(\"x\")"}, {"phone", "9000000001"}, {"openingBalance", 100}});
    create("/customers", "customer", {{"name", "राजेश"}, {"phone", "9000000003"}, {"openingBalance", 250.5}});
    // An opening balance of type "debit" is money the customer has paid ahead, so nothing is
    // outstanding and the export must leave this row out.
    create("/customers", "customer",
           {{"name", "Advance"}, {"phone", "9000000004"}, {"openingBalance", 80}, {"openingBalanceType", "debit"}});
    create("/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000002"}, {"openingBalance", 700}});
    auto r = api.get("/insights/outstanding/export?format=csv");
    ASSERT_EQ(r.status, 200) << r.raw;
    // The order by size holds within a kind of party: 250.50 comes before 100 among the customers,
    // and the supplier follows them although its 700 is the largest of all.
    EXPECT_EQ(r.raw,
              "Name,Type,Phone,Balance\n"
              "\"राजेश\",\"Customer\",\"9000000003\",250.50\n"
              "\"'=HYPERLINK(\"\"x\"\")\",\"Customer\",\"9000000001\",100\n"
              "\"Metro\",\"Supplier\",\"9000000002\",700\n");
    EXPECT_EQ(api.get("/insights/outstanding/export?format=xlsx").status, 400);
}
