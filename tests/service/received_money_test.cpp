// Money a shop received stays as recorded: a payment's own entry follows its payment, a bill's total
// stays at or above what it received, and what a bill received changes only from a known version.
#include "harness.h"

using namespace svctest;

namespace {

// GoogleTest builds a new fixture for each test, so records from one test never reach another. The
// members depend on their order: api signs in to the service declared above it, and customer is
// created through api.
class ReceivedMoney : public ::testing::Test {
protected:
    RunningService service;
    Api api = signedIn(service, "9811111111");
    json customer = makeCustomer(api, "Ravi Kumar", "9000000011");

    static std::string path(const std::string& base, const json& rec)
    {
        return base + "/" + rec["_id"].get<std::string>();
    }
    // Gives a client whose requests carry the record's updatedAt as If-Match, which is the version
    // the change was made from. A plain api.put sends none, and the tests rely on that difference.
    Api from(const json& rec) const { return api.withHeader("If-Match", rec["updatedAt"].get<std::string>()); }
    json youWillGet() { return api.get("/dashboard").data()["summary"]["youWillGet"]["amount"]; }
    // Finds an entry as the service lists it now, within the first 100, and gives a null JSON
    // value when the id is not there. Naming the reply keeps it alive while the loop walks its
    // list.
    json entryOf(const std::string& id)
    {
        const Reply list = api.get("/transactions?page=1&limit=100");
        for (const auto& e : list.data()["transactions"]) {
            if (e["_id"] == id) {
                return e;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(ReceivedMoney, APaymentsOwnEntryKeepsThePaymentsAmountPartyKindTypeDateAndMethod)
{
    // The customer starts out owing 1000, so the payment of 400 below leaves 600 to get.
    created(api, "/transactions", "transaction",
            {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 1000}, {"amount", 1000}});
    const json other = makeCustomer(api, "Meena", "9000000012");
    const json payment = created(api, "/payments", "payment",
                                 {{"party", partyRef(customer)},
                                  {"amount", 400},
                                  {"type", "received"},
                                  {"status", "completed"},
                                  {"paidAt", "2026-12-05T04:30:00.000Z"}});
    // The payment's "transaction" field holds the id of the entry that the service made for it.
    const json entry = entryOf(payment["transaction"].get<std::string>());
    ASSERT_TRUE(entry.is_object());
    ASSERT_EQ(youWillGet(), 600.0);
    const std::string at = path("/transactions", entry);

    struct Case {
        std::string name;
        json change;
    };
    // Each row touches one side of the payment, so a refusal points at that field. The second row
    // leaves totalAmount out, to show that amount is guarded by itself too.
    for (const Case& c : std::vector<Case>{
             {"its amount", {{"totalAmount", 40}, {"amount", 40}}},
             {"its amount alone", {{"amount", 40}}},
             {"its party", {{"party", partyRef(other)}}},
             {"its type", {{"type", "debit"}}},
             {"its date", {{"transactionDate", "2026-12-01T10:30:00.000"}}},
             {"its payment method", {{"paymentMode", "upi"}}},
             {"its party's kind", {{"party", partyRef(customer, "supplier")}}},
         }) {
        SCOPED_TRACE(c.name);
        Reply refused = api.put(at, c.change);
        EXPECT_EQ(refused.status, 409) << refused.raw;
        EXPECT_EQ(refused.body["code"], "PAYMENT_ENTRY");
        EXPECT_EQ(refused.body["message"], "Change the payment instead.");
    }
    // A refusal must leave nothing behind: the balance is still 1000 - 400, and the entry equals
    // the earlier copy field for field.
    EXPECT_EQ(youWillGet(), 600.0);
    EXPECT_EQ(entryOf(entry["_id"].get<std::string>()), entry);

    // The rest of it is the shop's own note of the payment; the whole entry sent back unchanged
    // (its time written in another zone) is no change of the payment either.
    json whole = entry;
    // 10:00 at +05:30 is 04:30 UTC, the same instant as the payment's paidAt, so the date must be
    // compared as a time and not as text.
    whole["transactionDate"] = "2026-12-05T10:00:00.000+05:30";
    whole["remark"] = "Cash at the counter";
    whole["referenceNo"] = "R-17";
    Reply noted = from(entry).put(at, whole);
    ASSERT_EQ(noted.status, 200) << noted.raw;
    EXPECT_EQ(noted.data()["transaction"]["remark"], "Cash at the counter");
    // The multipart PUT carries only a file and none of the guarded fields, so it is accepted on a
    // payment's entry.
    Reply attached = api.multipart("PUT", at, {{"attachment", pngBytes(), "slip.png", "image/png"}});
    ASSERT_EQ(attached.status, 200) << attached.raw;
    EXPECT_EQ(attached.data()["transaction"]["attachments"].size(), 1u);

    // Changed through its payment, the entry follows; its own remark and reference stay.
    ASSERT_EQ(api.put(path("/payments", payment),
                      {{"amount", 450}, {"paymentMode", "upi"}, {"notes", "Paid by his son"}, {"referenceNo", "UTR9"}})
                  .status,
              200);
    // The payment now has notes and a reference of its own, but the entry already had "Cash at the
    // counter" and "R-17". Amount and method are copied over, while those two texts are kept, and
    // the balance becomes 1000 - 450 = 550.
    const json followed = entryOf(entry["_id"].get<std::string>());
    EXPECT_EQ(followed["totalAmount"], 450);
    EXPECT_EQ(followed["paymentMode"], "upi");
    EXPECT_EQ(followed["remark"], "Cash at the counter");
    EXPECT_EQ(followed["referenceNo"], "R-17");
    EXPECT_EQ(youWillGet(), 550.0);
    // Emptied on the entry, they are the payment's again at its next change.
    ASSERT_EQ(api.put(at, {{"remark", ""}, {"referenceNo", ""}}).status, 200);
    // This change sends only an amount. The remark and reference that come back on the entry are
    // therefore the ones the payment stored in its previous change.
    ASSERT_EQ(api.put(path("/payments", payment), {{"amount", 460}}).status, 200);
    EXPECT_EQ(entryOf(entry["_id"].get<std::string>())["remark"], "Paid by his son");
    EXPECT_EQ(entryOf(entry["_id"].get<std::string>())["referenceNo"], "UTR9");

    // Any other entry is edited as before.
    const json plain = created(api, "/transactions", "transaction",
                               {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 100}});
    // The plain entry belongs to no payment, so the same kind of change, amount and type together,
    // goes through without a version.
    EXPECT_EQ(api.put(path("/transactions", plain), {{"totalAmount", 120}, {"type", "credit"}}).status, 200);
}

TEST_F(ReceivedMoney, AnEntryReminderOrPaymentNamesItsPartysOwnKind)
{
    const json supplier = created(api, "/suppliers", "supplier", {{"name", "Metro"}, {"phone", "9000000013"}});
    const json entry = created(api, "/transactions", "transaction",
                               {{"party", partyRef(customer)}, {"type", "debit"}, {"totalAmount", 100}});
    struct Case {
        std::string path;
        json body;
    };
    // Every row names an existing party under a kind that is not its own, across the three routes
    // that take a party. The last one uses a kind that is neither customer nor supplier.
    for (const Case& c : std::vector<Case>{
             {"/transactions", {{"party", partyRef(customer, "supplier")}, {"type", "debit"}, {"totalAmount", 10}}},
             {"/transactions", {{"party", partyRef(supplier, "customer")}, {"type", "credit"}, {"totalAmount", 10}}},
             {"/reminders", {{"party", partyRef(customer, "supplier")}, {"amount", 10}, {"title", "Due"}}},
             {"/payments", {{"party", partyRef(supplier, "customer")}, {"amount", 10}, {"type", "paid"}}},
             {"/payments", {{"party", partyRef(customer, "someone")}, {"amount", 10}, {"type", "received"}}},
         }) {
        SCOPED_TRACE(c.path + " " + c.body.dump());
        Reply refused = api.post(c.path, c.body);
        EXPECT_EQ(refused.status, 400) << refused.raw;
        EXPECT_EQ(refused.body["code"], "PARTY_TYPE_MISMATCH");
    }
    // The rule holds when editing as well: the party id stays the same here and only its kind is
    // wrong.
    Reply changed = api.put(path("/transactions", entry), {{"party", partyRef(customer, "supplier")}});
    EXPECT_EQ(changed.status, 400) << changed.raw;
    EXPECT_EQ(changed.body["code"], "PARTY_TYPE_MISMATCH");
    // Its own kind, or none named, is taken.
    json bare = {{"partyId", supplier["_id"]}};
    // With just a partyId there is no kind to contradict, so the service accepts the party.
    EXPECT_EQ(api.post("/transactions", {{"party", bare}, {"type", "credit"}, {"totalAmount", 10}}).status, 201);
    EXPECT_EQ(
        api.post("/payments", {{"party", partyRef(supplier, "supplier")}, {"amount", 10}, {"type", "paid"}}).status,
        201);
    // Three entries remain: the first debit, the supplier's credit, and the one made by the
    // accepted payment. The refused requests added none.
    EXPECT_EQ(api.get("/transactions").data()["transactions"].size(), 3u);
}

TEST_F(ReceivedMoney, ABillsTotalCannotGoBelowWhatItReceived)
{
    // Together these come to 60.5, a sum with a fraction, so that a total of 60 falls short by
    // only half a rupee.
    const json payments = json::array({{{"amount", 40}, {"method", "Cash"}}, {{"amount", 20.5}, {"method", "UPI"}}});
    struct Case {
        std::string name;
        json body;
    };
    // What a bill received can come from either source: 50 is under a paidAmount of 60, and 60 is
    // under payments of 60.5 even though paidAmount says 0. A missing total does not escape the
    // check either.
    for (const Case& c : std::vector<Case>{
             {"below the paid amount", {{"totalAmount", 50}, {"paidAmount", 60}, {"status", "partial"}}},
             {"below the payments' sum", {{"totalAmount", 60}, {"paidAmount", 0}, {"payments", payments}}},
             {"no total at all", {{"paidAmount", 60.5}}},
         }) {
        SCOPED_TRACE(c.name);
        json body = c.body;
        body["customer"] = customer["_id"];
        Reply refused = api.post("/bills", body);
        EXPECT_EQ(refused.status, 400) << refused.raw;
        EXPECT_EQ(refused.body["code"], "TOTAL_BELOW_PAID");
    }
    // The total is short by 0.25, and the message must state the received sum with its thousands
    // separator and both decimals.
    Reply refused = api.post("/bills",
                             {{"customer", customer["_id"]},
                              {"totalAmount", 1234.5},
                              {"paidAmount", 0},
                              {"payments", json::array({{{"amount", 1234.75}}})}});
    EXPECT_EQ(refused.body["message"], "This bill has received ₹1,234.75. Its total cannot be less than that.");
    // No refused bill was stored, not even in part.
    EXPECT_EQ(api.get("/bills?page=1&limit=10").data()["bills"].size(), 0u);

    // Exactly what it received, and a PUT lowering the total below it.
    const json bill = created(api, "/bills", "bill",
                              {{"customer", customer["_id"]},
                               {"totalAmount", 60.5},
                               {"paidAmount", 60.5},
                               {"payments", payments},
                               {"status", "paid"}});
    // Sent with the bill's version, so the refusal comes from the total and not from a missing
    // If-Match. 60.49 is 0.01 under the 60.5 received, while creating the bill at exactly 60.5 was
    // allowed.
    Reply lowered = from(bill).put(path("/bills", bill), {{"totalAmount", 60.49}});
    EXPECT_EQ(lowered.status, 400) << lowered.raw;
    EXPECT_EQ(lowered.body["message"], "This bill has received ₹60.50. Its total cannot be less than that.");
    // The refused PUT changed nothing, so the version from creation still fits.
    EXPECT_EQ(from(bill).put(path("/bills", bill), {{"totalAmount", 70}, {"status", "partial"}}).status, 200);

    // An estimate receives nothing: its total is its own.
    EXPECT_EQ(api.post("/estimates", {{"customer", customer["_id"]}, {"totalAmount", 10}}).status, 201);
}

TEST_F(ReceivedMoney, ABillStoredBelowWhatItReceivedBeforeStillTakesOtherChanges)
{
    const json bill = created(api, "/bills", "bill", {{"customer", customer["_id"]}, {"totalAmount", 100}});
    // Stored so before the rule.
    {
        // Writes straight to the store, because the API would refuse a total of 50 with 60
        // received. The database mutex is held for the whole edit, and the block releases it
        // before the next request is made.
        auto& store = service.service().store();
        std::lock_guard lock(store.db().mutex());
        json stored = bill;
        stored["totalAmount"] = 50;
        stored["paidAmount"] = 60;
        stored["payments"] = json::array({{{"amount", 60}, {"method", "Cash"}}});
        store.updateRecord(store.userByPhone("9811111111")->shop, "bills", stored);
    }
    const std::string at = path("/bills", bill);
    // Read again after the direct write, so that from() sends the version the service holds now
    // and not the one from creation.
    json current = api.get("/bills?page=1&limit=10").data()["bills"][0];
    ASSERT_EQ(current["totalAmount"], 50);
    // The total and the payments are sent back just as stored. Although 50 is still below 60, only
    // the notes differ, and that must not trip the rule.
    Reply noted = from(current).put(
        at, {{"notes", "Thanks"}, {"totalAmount", 50}, {"paidAmount", 60}, {"payments", current["payments"]}});
    ASSERT_EQ(noted.status, 200) << noted.raw;
    // The accepted change gave the bill a new version, which the refused attempts below have to
    // carry.
    current = noted.data()["bill"];
    // Lower still, or with another payment, it is refused.
    for (const json& change :
         {json{{"totalAmount", 40}},
          json{{"payments", json::array({{{"amount", 60}}, {{"amount", 5}}})}, {"paidAmount", 65}}}) {
        // Both rows make the gap worse: 40 is lower than the stored 50, and payments of 60 + 5
        // raise the received sum to 65.
        Reply refused = from(current).put(at, change);
        EXPECT_EQ(refused.status, 400) << change.dump();
        EXPECT_EQ(refused.body["code"], "TOTAL_BELOW_PAID");
    }
}

TEST_F(ReceivedMoney, WhatABillReceivedChangesOnlyFromTheVersionItWasMadeFrom)
{
    // This bill has received nothing yet, so any payment, paid amount or paid status sent for it
    // is a change to its money.
    const json bill =
        created(api, "/bills", "bill", {{"customer", customer["_id"]}, {"totalAmount", 500}, {"status", "sent"}});
    const json estimate = created(api, "/estimates", "estimate", {{"customer", customer["_id"]}, {"totalAmount", 500}});
    const json partlyPaid = created(api, "/bills", "bill",
                                    {{"customer", customer["_id"]},
                                     {"totalAmount", 1000},
                                     {"paidAmount", 100},
                                     {"dueAmount", 900},
                                     {"status", "partial"}});
    const json payment = {{"amount", 200}, {"method", "Cash"}};
    struct Case {
        std::string name;
        std::string path;
        json change;
    };
    for (const Case& c : std::vector<Case>{
             {"a payment added",
              path("/bills", bill),
              {{"payments", json::array({payment})}, {"paidAmount", 200}, {"status", "partial"}}},
             {"the paid amount alone", path("/bills", bill), {{"paidAmount", 500}, {"status", "paid"}}},
             {"an estimate's paid amount", path("/estimates", estimate), {{"paidAmount", 100}}},
             // What a bill received of 1,000 is its paid amount: marked paid, it says it received all.
             {"marked paid alone", path("/bills", bill), {{"status", "paid"}}},
             {"marked partly paid alone", path("/bills", bill), {{"status", "partial"}}},
             // Nothing left due says all was received, as plainly as the paid amount would.
             {"the due amount alone", path("/bills", partlyPaid), {{"dueAmount", 0}}},
         }) {
        SCOPED_TRACE(c.name);
        // Sent without If-Match on purpose. The 428 asks for a version, unlike the 400 given when
        // the amounts themselves are wrong.
        Reply refused = api.put(c.path, c.change);
        EXPECT_EQ(refused.status, 428) << refused.raw;
        EXPECT_EQ(refused.body["code"], "VERSION_REQUIRED");
    }
    // Fetches the bill as it is now, or a null value if it is not listed. Both returns have to
    // yield the same JSON type, since the lambda's return type is deduced from them.
    auto stored = [&](const json& rec) {
        const Reply bills = api.get("/bills?page=1&limit=10");
        for (const auto& b : bills.data()["bills"]) {
            if (b["_id"] == rec["_id"]) {
                return b;
            }
        }
        return json();
    };
    // The refused changes left no trace: no payment was added and the due is still 900.
    EXPECT_EQ(stored(bill)["payments"].size(), 0u);
    EXPECT_EQ(stored(partlyPaid)["dueAmount"], 900);
    // With its version the same due of 0 is accepted, here along with a paidAmount equal to the
    // total of 1000.
    Reply due = from(partlyPaid).put(path("/bills", partlyPaid), {{"dueAmount", 0}, {"paidAmount", 1000}});
    ASSERT_EQ(due.status, 200) << due.raw;
    EXPECT_EQ(due.data()["bill"]["dueAmount"], 0);

    // Other changes, and the same payments sent back as they are, need no version.
    EXPECT_EQ(
        api.put(path("/bills", bill), {{"notes", "Thanks"}, {"payments", json::array()}, {"paidAmount", 0}}).status,
        200);
    // With it, the payment is taken.
    json current = stored(bill);
    Reply paid = from(current).put(path("/bills", bill),
                                   {{"payments", json::array({payment})}, {"paidAmount", 200}, {"status", "partial"}});
    ASSERT_EQ(paid.status, 200) << paid.raw;
    EXPECT_EQ(paid.data()["bill"]["payments"].size(), 1u);
    // Marked paid from its version, it is taken; another status needs none.
    EXPECT_EQ(from(paid.data()["bill"]).put(path("/bills", bill), {{"status", "paid"}}).status, 200);
    EXPECT_EQ(api.put(path("/bills", bill), {{"status", "overdue"}}).status, 200);
}

// With no due stored, the due the service reads is the total less what was received: a due sent
// otherwise is a change of what the bill received, the same due sent back is none.
TEST_F(ReceivedMoney, ABillsDueWithoutAStoredOneIsItsTotalLessWhatItReceived)
{
    const json bill =
        created(api, "/bills", "bill",
                {{"customer", customer["_id"]}, {"totalAmount", 1000}, {"paidAmount", 100}, {"status", "partial"}});
    // The cases below mean something only while the bill has no due of its own, whether the field
    // is absent or null.
    ASSERT_TRUE(!bill.contains("dueAmount") || bill["dueAmount"].is_null()) << bill.dump();
    const std::string at = path("/bills", bill);
    // The implied due is 1000 - 100 = 900. Sending 0 would say that everything was received, 1000
    // that nothing was, and 899.99 that 0.01 more was, so even the smallest difference needs a
    // version.
    for (const json& due : {json(0), json(1000), json(899.99)}) {
        Reply refused = api.put(at, {{"dueAmount", due}});
        EXPECT_EQ(refused.status, 428) << due << " " << refused.raw;
        EXPECT_EQ(refused.body["code"], "VERSION_REQUIRED");
    }
    // Received as payments, the same.
    const json paidByPayments = created(api, "/bills", "bill",
                                        {{"customer", customer["_id"]},
                                         {"totalAmount", 1000},
                                         {"payments", json::array({{{"amount", 100}, {"method", "Cash"}}})},
                                         {"status", "partial"}});
    // This bill has no paidAmount, so the 100 comes from its payments. The implied due is again
    // 900: sending 0 is refused, while 900 passes without a version.
    EXPECT_EQ(api.put(path("/bills", paidByPayments), {{"dueAmount", 0}}).status, 428);
    EXPECT_EQ(api.put(path("/bills", paidByPayments), {{"dueAmount", 900}}).status, 200);

    // 900 equals the implied due, so no version is needed even with a note beside it, and the
    // value is now stored on the bill.
    Reply same = api.put(at, {{"dueAmount", 900}, {"notes", "Balance on delivery"}});
    ASSERT_EQ(same.status, 200) << same.raw;
    EXPECT_EQ(same.data()["bill"]["dueAmount"], 900);
    // Stored now, it is the due: sent back it is no change, another one is.
    EXPECT_EQ(api.put(at, {{"dueAmount", 900}}).status, 200);
    // Compared with the stored 900 now, a due of 0 is a change and needs a version again.
    EXPECT_EQ(api.put(at, {{"dueAmount", 0}}).status, 428);
    // A total changed while no due is stored changes no due.
    const json undue = created(api, "/bills", "bill", {{"customer", customer["_id"]}, {"totalAmount", 300}});
    // The implied due moves from 300 to 350 with the total, yet nothing more was received, so the
    // PUT needs no version.
    EXPECT_EQ(api.put(path("/bills", undue), {{"totalAmount", 350}}).status, 200);
}

TEST_F(ReceivedMoney, AnEstimatesTotalCannotGoBelowWhatItReceivedEither)
{
    // Nothing obliges an estimate to have received money, but once a paidAmount is sent the total
    // is held to it: 100 is under 150. The whole sum is written without decimals in the message.
    Reply refused = api.post("/estimates", {{"customer", customer["_id"]}, {"totalAmount", 100}, {"paidAmount", 150}});
    EXPECT_EQ(refused.status, 400) << refused.raw;
    EXPECT_EQ(refused.body["code"], "TOTAL_BELOW_PAID");
    EXPECT_EQ(refused.body["message"], "This estimate has received ₹150. Its total cannot be less than that.");
    const json estimate = created(api, "/estimates", "estimate",
                                  {{"customer", customer["_id"]}, {"totalAmount", 200}, {"paidAmount", 150}});
    // Lowering to 140 goes under the 150 received and is refused, while lowering to exactly 150 is
    // allowed, so the limit itself is included.
    Reply lowered = from(estimate).put(path("/estimates", estimate), {{"totalAmount", 140}});
    EXPECT_EQ(lowered.status, 400) << lowered.raw;
    EXPECT_EQ(lowered.body["code"], "TOTAL_BELOW_PAID");
    EXPECT_EQ(from(estimate).put(path("/estimates", estimate), {{"totalAmount", 150}}).status, 200);
}
