/*
 * Fills the store with two small demo shops and, through a separate call, one large shop for load
 * tests. The demo path creates each account directly under the storage lock, then sends the
 * records over HTTP with a short-lived session token, using ids from the answers in later
 * requests, and revokes the session at the end. The service must therefore be listening before
 * seedDemo is called. The large path inserts finished records itself in one transaction, holding
 * the lock throughout, so it has to supply ids, timestamps and linked ledger entries. Both skip a
 * shop whose phone number already has an account.
 */
#include "seed.h"

#include "domain.h"
#include "money.h"

#include <httplib.h>

#include <chrono>
#include <iostream>

namespace svc {

namespace {

// Talks to the running service as its owner would, so seeded records pass the same rules.
class SeedClient {
public:
    SeedClient(int port, std::string token) : client_("127.0.0.1", port), token_(std::move(token)) {}

    // Sends one request with the owner's token and returns the "data" part of the answer, or null
    // when the answer has none. A missing answer or a status of 400 and above throws, which ends
    // the seeding at that step with the method, path and answer in the message.
    json send(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        httplib::Request req;
        req.method = method;
        req.path = "/api/app" + path;
        req.set_header("Authorization", "Bearer " + token_);
        // Null means no body and no Content-Type, as the cancel request needs; json::object() is
        // different and sends an empty object.
        if (!body.is_null()) {
            req.set_header("Content-Type", "application/json");
            req.body = body.dump();
        }
        auto res = client_.send(req);
        // The result is empty when the connection fails, so it must be tested before its status is
        // read.
        if (!res || res->status >= 400) {
            throw std::runtime_error("seeding " + method + " " + path +
                                     " failed: " + (res ? res->body : std::string("no answer")));
        }
        return json::parse(res->body).value("data", json());
    }
    json post(const std::string& path, const json& body) { return send("POST", path, body); }

private:
    httplib::Client client_;
    std::string token_;
};

// A local date-time without zone, `days` days and `hours` hours before now (how the store sends dates).
std::string daysAgo(int days, int hours = 0)
{
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The cast makes the arithmetic 64-bit: 62 days are 5,356,800,000 ms, too many for a 32-bit
    // int. A negative count gives a time ahead, so daysAgo(-2) is two days from now.
    std::int64_t at = now - (static_cast<std::int64_t>(days) * 24 + hours) * 3600 * 1000;
    // Cuts the time down to the whole minute, for example 125000 to 120000.
    at -= at % 60000;
    return localIsoFromMillis(at);
}

// The counterpart of daysAgo for fields sent in UTC; it keeps the milliseconds, and a negative
// count again lies in the future.
std::string utcDaysAgo(int days)
{
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return isoFromMillis(now - static_cast<std::int64_t>(days) * 24 * 3600 * 1000);
}

// Builds the party reference that ledger entries, payments and reminders carry, from a party as
// the service answered it. The party must hold _id and name, since a const json cannot be indexed
// by a missing key; a missing phone becomes an empty string.
json ref(const json& party, const char* type)
{
    return {
        {"partyId", party["_id"]}, {"partyType", type}, {"name", party["name"]}, {"phone", party.value("phone", "")}};
}

// The token signs the requests, while the session id is kept so that closeShop can revoke that
// same session.
struct Owner {
    UserRow user;
    std::string sessionId;
    std::string token;
};

// The owner of a seeded shop, with a session that lasts only as long as the seeding.
std::optional<Owner> openShop(Service& service, const std::string& phone, const std::string& name,
                              const std::string& business)
{
    // One lock covers both the check and the creation, so no second account for the number can
    // slip in between. It is released on return, before the first request is sent; held longer, it
    // would block handlers that need the same lock while the seeding waits for their answer.
    std::lock_guard lock(service.store().db().mutex());
    // An empty result tells seedDemo to leave this shop as it is.
    if (service.store().userByPhone(phone)) {
        return std::nullopt;
    }
    Owner owner;
    owner.user = createAccount(service.store(), phone, name, business);
    service.store().setVerified(owner.user.id);
    owner.token = randomHex(32);
    // Both expiry times lie 3600 seconds ahead, so the session is bounded even when a failed
    // request throws before closeShop is reached. The last random value is not kept, because the
    // seeding has no use for it.
    owner.sessionId = service.store().createSession(owner.user, "Seed", "seed", owner.token, nowSeconds() + 3600,
                                                    randomHex(32), nowSeconds() + 3600);
    // Seeding's requests stay off the console: the demo shop's number is what a new user needs there.
    service.quietFor(owner.token);
    return owner;
}

void closeShop(Service& service, const Owner& owner)
{
    std::lock_guard lock(service.store().db().mutex());
    // The token stays quiet: the last request's line is printed after its answer, which the
    // seeding may already have read.
    service.store().revokeSession(owner.user.id, owner.sessionId);
}

// Builds the main shop in order of dependency: parties first, then ledger entries, products, bills
// and estimates, payments, reminders, defaulters and tickets. Later steps pick customers,
// suppliers and products by their position in the vectors, so inserting or reordering a row in
// those lists silently changes which records the later steps use. New rows belong at the end, and
// the loops' moduli then need a look too.
void seedMainShop(Service& service, SeedClient& api)
{
    api.send("PUT", "/profile/business",
             {{"name", "Sharma Kirana Store"},
              {"type", "retail"},
              {"phone", kDemoPhone},
              {"email", "sharmakirana@example.in"},
              {"upiId", "sharmakirana@okaxis"},
              {"bankDetails",
               {{"accountHolderName", "Rajesh Sharma"},
                {"accountNumber", "50100234567890"},
                {"ifsc", "HDFC0001234"},
                {"bankName", "HDFC Bank"}}},
              {"address", {{"line1", "Shop 12, Laxmi Road, Pune, Maharashtra, 411030"}}}});
    api.send("PUT", "/profile/business/gst", {{"enabled", true}, {"gstin", "27AAPFS1234K1Z5"}, {"defaultRate", 18}});

    // Shared by the customer and supplier lists; the supplier loop does not read aadhaar.
    struct P {
        const char* name;
        const char* phone;
        double opening;
        const char* aadhaar;
    };
    std::vector<json> customers;
    for (const auto& c : std::vector<P>{{"Ramesh Patil", "9822012345", 1200, "234523452345"},
                                        {"Sunita Deshmukh", "9823098765", 0, ""},
                                        {"Anil Jadhav", "9890011223", 450, ""},
                                        {"Priya Kulkarni", "9765432109", 0, ""},
                                        {"Mohammed Shaikh", "9881122334", 2300, ""},
                                        {"Kavita Joshi", "9922334455", 0, ""},
                                        {"Santosh More", "9011223344", 800, "345634563456"},
                                        {"Walk-in Customer", "", 0, ""}}) {
        json body = {
            {"name", c.name}, {"phone", c.phone}, {"openingBalance", c.opening},   {"openingBalanceType", "credit"},
            {"notes", ""},    {"email", ""},      {"address", {{"line1", "Pune"}}}};
        // Tests the first character, so an empty string leaves the key out of the request instead
        // of sending it blank.
        if (*c.aadhaar) {
            body["aadhaar"] = c.aadhaar;
        }
        // Keeps the customer as the service answered it, because its _id is assigned there and
        // later records refer to it.
        customers.push_back(api.post("/customers", body)["customer"]);
    }
    std::vector<json> suppliers;
    for (const auto& s : std::vector<P>{{"Metro Wholesale Traders", "9850098500", 5000, ""},
                                        {"Gokul Dairy Distributors", "9860012121", 0, ""},
                                        {"Balaji Oil Depot", "9870034343", 1500, ""},
                                        {"Shree Ganesh Packaging", "9880056565", 0, ""}}) {
        suppliers.push_back(api.post("/suppliers",
                                     {{"name", s.name},
                                      {"phone", s.phone},
                                      {"openingBalance", s.opening},
                                      {"openingBalanceType", "debit"},
                                      {"contactPerson", "Manager"},
                                      {"paymentTerms", "15 days"},
                                      {"businessCategory", "Wholesale"}})["supplier"]);
    }

    // Ledger entries over the last two months.
    const char* remarks[] = {"Monthly groceries", "Rice and dal",      "Cash received", "Oil and sugar",
                             "UPI payment",       "Festival purchase", "Part payment",  "Milk and bread"};
    // Entries rotate over the first seven customers, so the walk-in customer at index 7 gets none.
    // Dates step two days at a time from 62 days ago down to 0 for i = 31, whose offset of 31 % 9
    // = 4 hours still keeps it in the past.
    for (int i = 0; i < 32; ++i) {
        const json& party = customers[i % 7];
        // Two entries given, then one received: i = 2, 5, 8 and so on are credits.
        bool gave = i % 3 != 2;
        // Spreads the amounts over 150 to 1949 without randomness, so each run gives the same
        // figures: i = 14 gives 1918 % 1800 = 118, hence 268.
        double amount = 150 + (i * 137) % 1800;
        api.post("/transactions",
                 {{"party", ref(party, "customer")},
                  {"type", gave ? "debit" : "credit"},
                  {"totalAmount", amount},
                  {"amount", amount},
                  {"subtotal", amount},
                  {"category", "simple"},
                  {"paymentMode", gave ? "cash" : (i % 2 ? "upi" : "cash")},
                  {"referenceNo", ""},
                  {"transactionDate", daysAgo(62 - i * 2, i % 9)},
                  {"remark", remarks[i % 8]},
                  {"lineItems", json::array()},
                  {"attachments", json::array()}});
    }
    // The supplier turns over every 4 entries and the type every 2, so suppliers 0 and 2 get two
    // purchases each and suppliers 1 and 3 two payments each. Dates run from 50 days ago to 8.
    for (int i = 0; i < 8; ++i) {
        const json& party = suppliers[i % 4];
        bool bought = i % 2 == 0;
        // For i = 7 this is 6377 % 6000 = 377, hence 2877.
        double amount = 2500 + (i * 911) % 6000;
        api.post("/transactions",
                 {{"party", ref(party, "supplier")},
                  {"type", bought ? "debit" : "credit"},
                  {"totalAmount", amount},
                  {"amount", amount},
                  {"subtotal", amount},
                  {"category", "simple"},
                  {"paymentMode", bought ? "other" : "bank_transfer"},
                  {"transactionDate", daysAgo(50 - i * 6)},
                  {"remark", bought ? "Stock purchase" : "Payment to supplier"},
                  {"lineItems", json::array()},
                  {"attachments", json::array()}});
    }

    // Products with stock history.
    struct Prod {
        // An empty barcode stands for a product without one; stock is the count before the stock
        // changes below.
        const char* name;
        const char* category;
        double price;
        double cost;
        int stock;
        const char* sku;
        const char* barcode;
        const char* unit;
        double gst;
    };
    std::vector<json> products;
    for (const auto& p :
         std::vector<Prod>{{"Basmati Rice 5kg", "Groceries", 520, 450, 24, "RICE-5", "8901030123456", "bag", 5},
                           {"Toor Dal 1kg", "Groceries", 145, 120, 40, "DAL-1", "8901030234567", "pack", 5},
                           {"Sunflower Oil 1L", "Groceries", 165, 140, 30, "OIL-1", "", "bottle", 5},
                           {"Sugar 1kg", "Groceries", 46, 40, 60, "SUG-1", "", "kg", 5},
                           {"Amul Butter 500g", "Dairy", 275, 250, 12, "BUT-500", "8901262010016", "pack", 12},
                           {"Toned Milk 1L", "Dairy", 56, 50, 25, "MILK-1", "", "packet", 0},
                           {"Masala Tea 250g", "Beverages", 140, 115, 18, "TEA-250", "", "pack", 5},
                           {"Instant Coffee 100g", "Beverages", 310, 270, 4, "COF-100", "", "jar", 18},
                           {"Potato Chips 50g", "Snacks", 20, 15, 80, "CHIP-50", "", "pack", 12},
                           {"Bath Soap 100g", "Personal Care", 38, 30, 45, "SOAP-100", "", "piece", 18},
                           {"Detergent Powder 1kg", "Household", 120, 100, 3, "DET-1", "", "pack", 18},
                           {"Notebook 200 pages", "Stationery", 60, 45, 35, "NB-200", "", "piece", 12}}) {
        // The selling price goes out under both price and rate, so a change must reach the two
        // keys alike; cost becomes purchasePrice.
        json body = {{"name", p.name},    {"category", p.category}, {"price", p.price},        {"rate", p.price},
                     {"stock", p.stock},  {"lowStockAlert", 5},     {"purchasePrice", p.cost}, {"sku", p.sku},
                     {"unit", p.unit},    {"gstRate", p.gst},       {"hsnCode", "1006"},       {"trackStock", true},
                     {"description", ""}, {"batchNumber", ""},      {"expiryDate", nullptr}};
        // A product without a barcode sends null, which keeps "no barcode" distinct from an empty
        // one.
        body["barcode"] = *p.barcode ? json(p.barcode) : json(nullptr);
        products.push_back(api.post("/products", body)["product"]);
    }
    // product is an index into products, which is captured by reference, so this can be used only
    // once the products have been posted. The quantity stays positive and the operation gives the
    // direction.
    auto stock = [&](int product, int quantity, const char* operation, const char* reason, const char* note) {
        api.send("PATCH", "/products/" + products[product]["_id"].get<std::string>() + "/stock",
                 {{"quantity", quantity}, {"operation", operation}, {"reason", reason}, {"note", note}});
    };
    // Starting from 24 bags, adding 10 and taking 4 amounts to 30; the rice thus has movements in
    // both directions in its history.
    stock(0, 10, "add", "purchase", "From Metro Wholesale");
    stock(0, 4, "subtract", "sale", "");
    stock(1, 20, "add", "purchase", "");
    stock(4, 2, "subtract", "damage", "Melted in transit");
    stock(7, 1, "subtract", "return", "Returned to supplier");
    stock(9, 5, "add", "adjustment", "Stock count");

    // Bills and estimates.
    // Each line's CGST and SGST are the half rate on its amount, rounded to the paisa, as the app works them out.
    auto line = [&](int product, double quantity) {
        // Rate and GST rate come from the product as the service answered it, not from the table
        // above, so the lines agree with what is stored.
        double rate = products[product]["price"];
        double gst = products[product]["gstRate"];
        Money taxable = Money::product(Decimal::of(rate), Decimal::of(quantity));
        // The half is rounded once and then used twice, which keeps the two taxes equal. Two packs
        // at 145 with 5 percent GST: taxable 290, half 7.25, GST 14.50, line amount 304.50.
        Money half = taxable.percent(Decimal::of(gst), 2);
        return json{{"name", products[product]["name"]},
                    {"quantity", quantity},
                    {"rate", rate},
                    {"discount", 0},
                    {"product", products[product]["_id"]},
                    {"unit", products[product]["unit"]},
                    {"description", ""},
                    {"gstRate", gst},
                    {"gstAmount", (half + half).rupees()},
                    {"amount", (taxable + half + half).rupees()}};
    };
    // Builds the body shared by bills and estimates. dateKey is both the name of the date field
    // and the switch between dueDate and validUntil, so it must be exactly "billDate" or
    // "estimateDate". The caller still adds the number.
    auto document = [&](const json& customer, std::vector<json> lines, const char* status, int age, double paid,
                        const char* dateKey) {
        // Sums are kept in Money and turned into doubles only for the JSON, so adding lines brings
        // in no floating-point drift.
        Money subtotalMoney, gstMoney;
        for (const auto& l : lines) {
            gstMoney += moneyAt(l, "gstAmount");
            // A line's amount includes its tax, so the tax is taken out again here. The first bill
            // has lines of 546 with 26 tax and 304.50 with 14.50 tax, giving a subtotal of 810,
            // GST of 40.50 and a total of 850.50.
            subtotalMoney += moneyAt(l, "amount") - moneyAt(l, "gstAmount");
        }
        double subtotal = subtotalMoney.rupees(), gst = gstMoney.rupees();
        double total = (subtotalMoney + gstMoney).rupees();
        json payments = json::array();
        // The payment is dated one day after the document: with age 12 it was made 11 days ago.
        if (paid > 0) {
            payments.push_back({{"amount", paid}, {"method", "upi"}, {"date", daysAgo(age - 1)}, {"note", ""}});
        }
        // dueAmount is held at zero or above, so a payment larger than the total does not turn it
        // negative. A total of 735 with 300 paid leaves 435. A bill falls due 15 days after its
        // date, so age 40 is 25 days overdue and age 3 is due in 12 days; an estimate is valid for
        // 10 days.
        return json{{"customer", customer["_id"]},
                    {"billType", "invoice"},
                    {"partyName", customer["name"]},
                    {"customerGstin", ""},
                    {"status", status},
                    {"lineItems", lines},
                    {"subtotal", subtotal},
                    {"discountAmount", 0},
                    {"gstAmount", gst},
                    {"roundOff", 0},
                    {"totalAmount", total},
                    {"paidAmount", paid},
                    {"dueAmount", std::max(Money(), subtotalMoney + gstMoney - Money::of(paid)).rupees()},
                    {"paymentMode", "upi"},
                    {dateKey, daysAgo(age)},
                    {"dueDate", std::string(dateKey) == "billDate" ? json(daysAgo(age - 15)) : json(nullptr)},
                    {"validUntil", std::string(dateKey) == "estimateDate" ? json(daysAgo(age - 10)) : json(nullptr)},
                    {"notes", "Thank you for shopping with us."},
                    {"termsAndConditions", "Goods once sold will not be taken back."},
                    {"placeOfSupply", "Maharashtra"},
                    {"interState", false},
                    {"payments", payments}};
    };
    // The local date starts with its four-digit year, so these characters match the year the
    // documents are numbered in.
    int year = std::stoi(daysAgo(0).substr(0, 4));
    // Joins series, year and a counter padded to three digits, so that 1 becomes 001; snprintf
    // keeps the result within the buffer.
    auto number = [&](const char* series, int n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s-%d-%03d", series, year, n);
        return std::string(buf);
    };
    // customer and the first of each pair in lines are indexes into customers and products, the
    // second is the quantity. paid is an amount, with 0 for nothing paid and a negative value for
    // paid in full, whatever the total comes to.
    struct Doc {
        int customer;
        std::vector<std::pair<int, double>> lines;
        const char* status;
        int age;
        double paid;
    };
    // The counter runs on across both series: the five bills take 1 to 5, the three estimates 6 to
    // 8, and the last bill 9.
    int n = 1;
    for (const auto& d : std::vector<Doc>{{0, {{0, 1}, {1, 2}}, "paid", 40, -1},
                                          {1, {{4, 1}, {5, 6}}, "sent", 20, 0},
                                          {2, {{2, 2}, {3, 5}, {6, 1}}, "partial", 12, 300},
                                          {4, {{7, 1}, {8, 10}}, "draft", 3, 0},
                                          {6, {{9, 4}, {10, 1}}, "sent", 35, 0}}) {
        std::vector<json> lines;
        for (auto [p, q] : d.lines) {
            lines.push_back(line(p, q));
        }
        // Built as unpaid first, because the total that a fully paid bill needs is known only from
        // the result.
        json body = document(customers[d.customer], lines, d.status, d.age, 0, "billDate");
        // Paid in full: the total is copied into paidAmount and into a single cash payment, and
        // the due amount is cleared by hand because document() worked it out with nothing paid.
        if (d.paid < 0) {
            body["paidAmount"] = body["totalAmount"];
            body["dueAmount"] = 0;
            body["payments"] = json::array({{{"amount", body["totalAmount"]},
                                             {"method", "cash"},
                                             {"date", daysAgo(d.age)},
                                             {"note", "Paid in full"}}});
        } else if (d.paid > 0) {
            // A part payment is built afresh, so that document() works out the payment row and the
            // due amount together.
            body = document(customers[d.customer], lines, d.status, d.age, d.paid, "billDate");
        }
        // Must follow the branches above, since the rebuild for a part payment replaces the whole
        // body and would lose the number.
        body["number"] = number("MN", n++);
        api.post("/bills", body);
    }
    std::vector<json> estimates;
    for (const auto& d : std::vector<Doc>{{3, {{0, 2}, {6, 2}}, "sent", 8, 0},
                                          {5, {{11, 10}, {9, 6}}, "accepted", 5, 0},
                                          {1, {{1, 3}}, "draft", 1, 0}}) {
        std::vector<json> lines;
        for (auto [p, q] : d.lines) {
            lines.push_back(line(p, q));
        }
        json body = document(customers[d.customer], lines, d.status, d.age, 0, "estimateDate");
        // document() adds a payments list to whatever it builds; an estimate is sent without one.
        body.erase("payments");
        body["number"] = number("EST", n++);
        estimates.push_back(api.post("/estimates", body)["estimate"]);
    }
    // Index 1 is the accepted estimate in the list above, so reordering that list would convert
    // another one.
    api.post("/estimates/" + estimates[1]["_id"].get<std::string>() + "/convert", json::object());

    // A customer and a product named in Devanagari, on a GST bill: printed documents must shape them.
    json hindiCustomer = api.post("/customers",
                                  {{"name", "राजेश कुमार किराना स्टोर"},
                                   {"phone", "9823456701"},
                                   {"openingBalance", 0},
                                   {"openingBalanceType", "credit"},
                                   {"address", {{"line1", "Pune"}}}})["customer"];
    // Created after the numbered list, so the stock changes and bills above keep their product
    // indexes.
    json hindiProduct = api.post("/products",
                                 {{"name", "बासमती चावल 1kg"},
                                  {"category", "Groceries"},
                                  {"price", 110},
                                  {"rate", 110},
                                  {"stock", 20},
                                  {"lowStockAlert", 5},
                                  {"unit", "kg"},
                                  {"gstRate", 5},
                                  {"sku", "RICE-HI-1"}})["product"];
    // Added to the vector because line() finds products by index; the new one sits at size() - 1,
    // here 12. Three at 110 with 5 percent GST come to 330 plus twice 8.25, or 346.50.
    products.push_back(hindiProduct);
    json hindiBill =
        document(hindiCustomer, {line(static_cast<int>(products.size()) - 1, 3)}, "sent", 2, 0, "billDate");
    hindiBill["number"] = number("MN", n++);
    api.post("/bills", hindiBill);

    // Payments: one per kind of state.
    api.post("/payments",
             {{"party", ref(customers[0], "customer")},
              {"amount", 1000},
              {"type", "received"},
              {"paymentMode", "upi"},
              {"status", "completed"},
              {"referenceNo", "UPI4587123"},
              {"notes", "Part payment"},
              {"upiId", "ramesh@okicici"},
              {"paidAt", utcDaysAgo(6)}});
    // The outgoing case: a supplier as the party, type "paid", and bank details in place of a UPI
    // id.
    api.post("/payments",
             {{"party", ref(suppliers[0], "supplier")},
              {"amount", 3000},
              {"type", "paid"},
              {"paymentMode", "bank_transfer"},
              {"status", "completed"},
              {"referenceNo", "NEFT99120"},
              {"notes", "Invoice 4471"},
              {"upiId", nullptr},
              {"bankDetails", {{"bankName", "HDFC Bank"}}},
              {"paidAt", utcDaysAgo(4)}});
    // Still pending, so it has a scheduledAt five days ahead and no paidAt.
    api.post("/payments",
             {{"party", ref(customers[4], "customer")},
              {"amount", 1500},
              {"type", "received"},
              {"paymentMode", "cash"},
              {"status", "pending"},
              {"referenceNo", ""},
              {"notes", "Promised after salary"},
              {"scheduledAt", utcDaysAgo(-5)}});
    // Created as pending and then cancelled through its own route, so the cancelled state comes
    // from the service's own step and not from a status written by hand.
    json cancelled = api.post("/payments",
                              {{"party", ref(customers[2], "customer")},
                               {"amount", 250},
                               {"type", "received"},
                               {"paymentMode", "cheque"},
                               {"status", "pending"},
                               {"referenceNo", "CHQ 004512"},
                               {"notes", "Cheque bounced"},
                               {"scheduledAt", utcDaysAgo(3)}})["payment"];
    api.send("PATCH", "/payments/" + cancelled["_id"].get<std::string>() + "/cancel");

    // Reminders.
    api.post("/reminders",
             {{"party", ref(customers[0], "customer")},
              {"amount", 1450},
              {"title", "Payment reminder"},
              {"message", "Namaste Ramesh ji, ₹1,450 is due at Sharma Kirana Store."},
              {"scheduledAt", daysAgo(-2)},
              {"status", "pending"}});
    // The repeating kind: the first date is a week ahead and the interval weekly. Its amount
    // equals the opening balance given to customer 4, so the two figures should change together.
    api.post("/reminders",
             {{"title", "Payment reminder"},
              {"message", "Your balance of ₹2,300 is due."},
              {"type", "payment"},
              {"channel", "whatsapp"},
              {"scheduledAt", utcDaysAgo(-7)},
              {"amount", 2300},
              {"isRecurring", true},
              {"recurringInterval", "weekly"},
              {"party", ref(customers[4], "customer")}});
    // Scheduled for yesterday and then sent through the route, so it passes from created to sent
    // the way a user's reminder would.
    json sent = api.post("/reminders",
                         {{"party", ref(customers[2], "customer")},
                          {"amount", 620},
                          {"title", "Payment reminder"},
                          {"message", "Please clear ₹620."},
                          {"type", "whatsapp"},
                          {"channel", "whatsapp"},
                          {"scheduledAt", daysAgo(1)}})["reminder"];
    api.post("/reminders/" + sent["_id"].get<std::string>() + "/send", json::object());
    // Customer 7 was created with an empty phone, so this covers sending to a party without a
    // number.
    json unreachable = api.post("/reminders",
                                {{"party", ref(customers[7], "customer")},
                                 {"amount", 90},
                                 {"title", "Payment reminder"},
                                 {"message", "Please pay ₹90."},
                                 {"scheduledAt", daysAgo(2)}})["reminder"];
    // The service has to answer this with a status below 400 even though there is no number;
    // otherwise send() throws and the rest of the seeding is skipped.
    api.post("/reminders/" + unreachable["_id"].get<std::string>() + "/send", json::object());

    // Defaulter reports.
    api.post("/defaulters",
             {{"customer", customers[4]["_id"]},
              {"dueAmount", 2300},
              {"daysOverdue", 75},
              {"severity", "high"},
              {"status", "active"},
              {"declaredAt", daysAgo(10)},
              {"notes", "Stopped answering calls."},
              {"reason", "Non-payment"}});
    // The settled counterpart to the active report above, with a settledAt later than its
    // declaredAt. The due amount repeats the opening balance of customer 6.
    api.post("/defaulters",
             {{"customer", customers[6]["_id"]},
              {"dueAmount", 800},
              {"daysOverdue", 120},
              {"severity", "medium"},
              {"status", "settled"},
              {"declaredAt", daysAgo(40)},
              {"settledAt", utcDaysAgo(3)},
              {"notes", "Paid after a visit."}});

    // Tickets.
    json ticket = api.post("/support",
                           {{"category", "billing"},
                            {"subject", "GST split on a bill"},
                            {"description",
                             "The CGST and SGST on MN bills look right, but I want IGST "
                             "for an out-of-state customer."}})["ticket"];
    // The reply needs the id from the answer to the first post, so the ticket must exist first;
    // this leaves one ticket with a conversation and, below, one without.
    api.post("/support/" + ticket["_id"].get<std::string>() + "/reply",
             {{"message", "The customer is in Gujarat, if that helps."}});
    api.post("/support",
             {{"category", "feature_request"},
              {"subject", "Marathi receipts"},
              {"description", "Please allow printing receipts in Marathi."}});
    (void)service;
}

// Gives a second account its own customers and defaulter reports, so the demo data holds reports
// filed by more than one shop.
void seedSecondShop(SeedClient& api)
{
    // Phone and Aadhaar come from shared constants, not literals, so other code can name this same
    // customer; a changed value belongs at the constants.
    json vikram = api.post("/customers",
                           {{"name", "Vikram Singh"},
                            {"phone", kRegistryPhone},
                            {"aadhaar", kRegistryAadhaar},
                            {"openingBalance", 0}})["customer"];
    json neha =
        api.post("/customers", {{"name", "Neha Verma"}, {"phone", "9000022222"}, {"openingBalance", 0}})["customer"];
    api.post("/defaulters",
             {{"customer", vikram["_id"]},
              {"dueAmount", 6400},
              {"daysOverdue", 95},
              {"severity", "critical"},
              {"status", "active"},
              {"declaredAt", daysAgo(20)},
              {"notes", "Left the area with dues."}});
    // Has the status "legal", next to the active and settled reports filed elsewhere in the
    // seeding.
    api.post("/defaulters",
             {{"customer", neha["_id"]},
              {"dueAmount", 1200},
              {"daysOverdue", 40},
              {"severity", "medium"},
              {"status", "legal"},
              {"declaredAt", daysAgo(15)},
              {"notes", "Notice sent."}});
}

}  // namespace

// The two shops are checked separately, so one that already exists does not stop the other from
// being made. Each gets its own client, because the token decides which account the requests act
// for, and closeShop comes after the last request that needs the session.
void seedDemo(Service& service)
{
    if (auto owner = openShop(service, kDemoPhone, "Rajesh Sharma", "Sharma Kirana Store")) {
        SeedClient api(service.port(), owner->token);
        seedMainShop(service, api);
        closeShop(service, *owner);
    }
    if (auto owner = openShop(service, kSecondShopPhone, "Manoj Gupta", "Gupta General Stores")) {
        SeedClient api(service.port(), owner->token);
        seedSecondShop(api);
        closeShop(service, *owner);
    }
}

}  // namespace svc

namespace svc {

// Inserts straight into the store, so none of the checks made by the HTTP routes apply and the
// records must be written here in their stored form. The count sets the size of everything: 1000
// customers give 50 products, 10,000 ledger entries and 100 bills, each bill with one payment and
// one more ledger entry.
void seedLarge(Service& service, int customers)
{
    Storage& store = service.store();
    // Held from the phone check to the commit, so other users of the store wait until the whole
    // shop is written.
    std::lock_guard lock(store.db().mutex());
    // A count of zero or less stops here; a negative one would otherwise turn into a huge size in
    // reserve().
    if (customers <= 0 || store.userByPhone(kLargeShopPhone)) {
        return;
    }
    // IMMEDIATE takes SQLite's write lock at once, so a competing writer shows up here and not
    // halfway through. The call stands outside the try block, so that a failed BEGIN does not lead
    // to a ROLLBACK without a transaction.
    store.db().exec("BEGIN IMMEDIATE");
    try {
        UserRow owner = createAccount(store, kLargeShopPhone, "Load Test Owner", "Large Test Shop");
        store.setVerified(owner.id);
        const std::string& shop = owner.shop;
        std::string now = nowIso();
        // Takes a copy and returns it with a new id and the common creation time. Records inserted
        // below must pass through it, because insertRecord is given them as finished.
        auto stamp = [&](json record) {
            record["_id"] = newId();
            record["createdAt"] = now;
            record["updatedAt"] = now;
            return record;
        };
        std::vector<json> parties;
        parties.reserve(customers);
        for (int i = 0; i < customers; ++i) {
            char phone[16];
            // Gives ten digits with the index at the end, so index 41 becomes 7000000041 and no
            // two customers share a number.
            std::snprintf(phone, sizeof phone, "7%09d", i);
            json c = stamp({{"name", "Customer " + std::to_string(i + 1)},
                            {"phone", phone},
                            {"openingBalance", (i % 7) * 100},
                            {"openingBalanceType", "credit"},
                            {"notes", ""},
                            {"email", ""},
                            {"address", json::object()}});
            store.insertRecord(shop, "customers", c);
            // Stored in the form of a party reference and in the customers' order, so that the
            // entries, bills and payments below can embed or look up a party by index.
            parties.push_back(
                {{"partyId", c["_id"]}, {"partyType", "customer"}, {"name", c["name"]}, {"phone", c["phone"]}});
        }
        std::vector<json> products;
        // One product for 20 customers but at least 10: 1000 customers give 50, and 50 give 10.
        // The minimum also keeps the modulo by products.size() below from dividing by zero.
        for (int i = 0; i < std::max(10, customers / 20); ++i) {
            json p = stamp({{"name", "Product " + std::to_string(i + 1)},
                            {"category", "General"},
                            {"price", 10 + i % 500},
                            {"rate", 10 + i % 500},
                            {"stock", 100 + i % 50},
                            {"lowStockAlert", 10},
                            {"unit", "unit"},
                            {"gstRate", 5},
                            {"sku", "SKU-" + std::to_string(i + 1)}});
            store.insertRecord(shop, "products", p);
            products.push_back(p);
        }
        // Ten entries per customer, dealt out in turn, so a customer's own entries lie a full
        // round apart. The dates spread over a year and the hours of the day: i = 400 lies 35 days
        // and 16 hours back.
        for (int i = 0; i < customers * 10; ++i) {
            // Amounts run from 50 to 2049 and repeat exactly from run to run; i = 100 gives 3700 %
            // 2000 = 1700, hence 1750.
            double amount = 50 + (i * 37) % 2000;
            store.insertRecord(shop, "transactions",
                               stamp({{"party", parties[i % customers]},
                                      {"type", i % 3 == 2 ? "credit" : "debit"},
                                      {"totalAmount", amount},
                                      {"amount", amount},
                                      {"subtotal", amount},
                                      {"category", "simple"},
                                      {"paymentMode", "cash"},
                                      {"referenceNo", ""},
                                      {"transactionDate", daysAgo(i % 365, i % 24)},
                                      {"remark", "Entry"},
                                      {"lineItems", json::array()},
                                      {"attachments", json::array()}}));
        }
        // Integer division: with fewer than ten customers there are no bills and no payments.
        for (int i = 0; i < customers / 10; ++i) {
            const json& product = products[i % products.size()];
            double rate = product["price"];
            // GST is set to 0 here although the product carries 5, which lets rate * 2 serve as
            // line amount, subtotal, total and due amount without any rounding.
            json line = {{"name", product["name"]},
                         {"quantity", 2},
                         {"rate", rate},
                         {"discount", 0},
                         {"product", product["_id"]},
                         {"unit", "unit"},
                         {"description", ""},
                         {"gstRate", 0},
                         {"gstAmount", 0},
                         {"amount", rate * 2}};
            char number[32];
            // Three digits are a minimum width, so the thousandth bill simply ends in 1000.
            std::snprintf(number, sizeof number, "MN-%s-%03d", daysAgo(0).substr(0, 4).c_str(), i + 1);
            // Uses the stored key billNumber, whereas the demo shop sends its number to the bills
            // route as "number". Nothing is paid, so dueAmount must equal totalAmount.
            store.insertRecord(shop, "bills",
                               stamp({{"customer", parties[i % customers]["partyId"]},
                                      {"billType", "invoice"},
                                      {"partyName", parties[i % customers]["name"]},
                                      {"status", "sent"},
                                      {"billNumber", number},
                                      {"lineItems", json::array({line})},
                                      {"subtotal", rate * 2},
                                      {"discountAmount", 0},
                                      {"gstAmount", 0},
                                      {"roundOff", 0},
                                      {"totalAmount", rate * 2},
                                      {"paidAmount", 0},
                                      {"dueAmount", rate * 2},
                                      {"paymentMode", "cash"},
                                      {"billDate", daysAgo(i % 365)},
                                      {"dueDate", nullptr},
                                      {"validUntil", nullptr},
                                      {"notes", ""},
                                      {"payments", json::array()}}));
            // Each completed payment owns its ledger entry, as saved payments do.
            double amount = 100 + i % 900;
            // Kept in a variable because the payment below needs the id and date that stamp() and
            // this record settle.
            json entry = stamp({{"party", parties[i % customers]},
                                {"type", "credit"},
                                {"totalAmount", amount},
                                {"amount", amount},
                                {"subtotal", amount},
                                {"category", "simple"},
                                {"paymentMode", "upi"},
                                {"referenceNo", ""},
                                {"remark", "Payment received"},
                                {"transactionDate", utcDaysAgo(i % 365)},
                                {"lineItems", json::array()},
                                {"attachments", json::array()}});
            store.insertRecord(shop, "transactions", entry);
            // Linked both in time and by id: paidAt copies the entry's date and transaction holds
            // its _id. Computing the date a second time could give a slightly different value.
            store.insertRecord(shop, "payments",
                               stamp({{"party", parties[i % customers]},
                                      {"amount", amount},
                                      {"type", "received"},
                                      {"paymentMode", "upi"},
                                      {"status", "completed"},
                                      {"referenceNo", ""},
                                      {"notes", ""},
                                      {"paidAt", entry["transactionDate"]},
                                      {"transaction", entry["_id"]}}));
        }
        // Inside the try block, so a commit that fails is rolled back like any other error.
        store.db().exec("COMMIT");
    } catch (...) {
        store.db().exec("ROLLBACK");
        // The inserts may have left cached values built on rows that the rollback has just
        // removed; they must go before the lock is released and others read the store. The error
        // is then passed on to the caller.
        store.forgetCaches();
        throw;
    }
}

}  // namespace svc
