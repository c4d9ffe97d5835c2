// Updates made from a version: which refusals are conflicts, what a conflict and another refusal
// leave, and the bill changes that name the version they were made from.
#include "api/api_exception.h"
#include "state/billing_store.h"
#include "state/change_intent.h"
#include "state/record_version.h"
#include "support/api_failure.h"
#include "support/store_fixture.h"

namespace state_test {
namespace {

using testing_support::apiFailureOf;

// The fixture's customer and bill both start at this version; kReloaded is what the customer
// carries after a change elsewhere, so the two tell an old copy from a reloaded one.
const QString kVersion = QStringLiteral("2026-01-10T09:30:00.000Z");
const QString kReloaded = QStringLiteral("2026-01-10T09:45:00.000Z");

// Status and code decide together. A 412 without a code is a conflict and a 409 without one is
// not; with a code, either status is a conflict only for VERSION_CHANGED or CONFLICT. Thus 412
// with PRECONDITION is none, and neither is 400 with CONFLICT.
TEST(RecordVersion, OnlyAVersionRefusalIsAConflict)
{
    struct Case {
        int status;
        std::optional<QString> code;
        bool conflict;
    };
    const std::vector<Case> cases{
        {412, std::nullopt, true},
        {412, QStringLiteral("VERSION_CHANGED"), true},
        {412, QStringLiteral("CONFLICT"), true},
        {409, QStringLiteral("VERSION_CHANGED"), true},
        {409, QStringLiteral("CONFLICT"), true},
        // A 409 of its own reason, named or not, is the service's to say.
        {409, std::nullopt, false},
        {409, QStringLiteral("PAYMENT_ENTRY"), false},
        {409, QStringLiteral("DUPLICATE_NUMBER"), false},
        {412, QStringLiteral("PRECONDITION"), false},
        {428, QStringLiteral("VERSION_REQUIRED"), false},
        {400, QStringLiteral("CONFLICT"), false},
    };
    // The message prints status and code, as the rows have no names of their own.
    for (const Case& test : cases) {
        const ApiException error(QStringLiteral("Refused"), test.status, QJsonValue(), test.code);
        EXPECT_EQ(versionConflict(std::make_exception_ptr(error)), test.conflict)
            << test.status << " " << test.code.value_or(QStringLiteral("(none)")).toStdString();
    }
}

// Starts each test with one customer and one sent bill of that customer, both loaded into the
// store at kVersion.
class Versions : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Both lists have to be served before the refresh below, which is what brings them into
        // the store.
        serveList("/customers", "customers",
                  {QJsonArray{QJsonObject{
                      {"_id", remoteId(1)}, {"name", "Asha"}, {"phone", "9876543210"}, {"updatedAt", kVersion}}}});
        serveList("/bills", "bills",
                  {QJsonArray{QJsonObject{
                      {"_id", remoteId(2)},
                      {"customer", remoteId(1)},
                      {"billNumber", "MN-2026-001"},
                      {"status", "sent"},
                      {"billDate", "2026-01-10T09:30:00"},
                      {"lineItems", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 1}, {"rate", 100}}}},
                      {"updatedAt", kVersion}}}});
        runSync(store->refresh());
    }

    // Edits a copy, as an editor would, so the store's own customer keeps the name Asha. The copy
    // brings raw along, and with it the version the change is made from. The customer must be
    // loaded, because the result of partyFor is dereferenced unchecked.
    PartyPtr editedCustomer() const
    {
        auto party = std::make_shared<Party>(*store->partyFor(remoteId(1)));
        party->name = QStringLiteral("Asha Stores");
        return party;
    }
};

// A codeless 409 names the service's own reason: it is shown as the service wrote it, not as a
// change made on another device, and nothing is reloaded for it.
TEST_F(Versions, ACodeless409ShowsTheServicesMessageAndA412TheKindsConflictText)
{
    serve("PUT", "/customers/" + remoteId(1), FakeResponse::refuse(409, QStringLiteral("Phone already used by Ravi")));
    // Taken before the save, so an unchanged count afterwards shows that the refusal caused no
    // reload.
    const int readsBefore = count("GET", "/customers");
    const ApiException refused = apiFailureOf(store->saveParty(editedCustomer(), std::make_shared<ChangeIntent>()));
    EXPECT_EQ(refused.message(), QStringLiteral("Phone already used by Ravi"));
    EXPECT_EQ(store->error(), QStringLiteral("Phone already used by Ravi"));
    EXPECT_EQ(count("GET", "/customers"), readsBefore);

    // A 412: the kind's text, after a reload, and the next save is made from the reloaded version.
    serveList("/customers", "customers",
              {QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Asha"}, {"updatedAt", kReloaded}}}});
    serve("PUT", "/customers/" + remoteId(1), FakeResponse::refuse(412, QStringLiteral("Precondition failed")));
    // Kept in a variable because the same object is looked at after the save has failed.
    const PartyPtr party = editedCustomer();
    EXPECT_EQ(stateMessage([&] { runSync(store->saveParty(party, std::make_shared<ChangeIntent>())); }),
              QStringLiteral(
                  "This customer was changed on another device. Your changes are kept here; check it and save again."));
    EXPECT_GT(count("GET", "/customers"), readsBefore);
    // The conflict moves the caller's own copy to the reloaded version but leaves what was typed:
    // the service sent the name Asha, and the copy still says Asha Stores. Without the new
    // version, saving again would meet the same conflict.
    EXPECT_EQ(recordVersion(party->raw), kReloaded);
    EXPECT_EQ(party->name, QStringLiteral("Asha Stores"));
}

// Every change of a saved bill's payments names the version it was made from.
TEST_F(Versions, BillPaymentsAndTheEditorsUpdateCarryTheBillsVersion)
{
    const QString path = "/bills/" + remoteId(2);
    // Answers with the bill as it was sent plus its id. The handler puts in no newer updatedAt, so
    // every case below can expect the same kVersion.
    serve("PUT", path, [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(2));
        return FakeResponse::ok(QJsonObject{{"bill", saved}});
    });
    struct Case {
        const char* name;
        std::function<void(BillPtr)> change;
    };
    // Each way of changing the bill has to end in a single PUT to its path, whether it goes
    // through BillingStore or straight through saveBill.
    const std::vector<Case> cases{
        {"a recorded payment",
         [this](BillPtr bill) {
             // 4000 paise is 40 rupees.
             runSync(BillingStore::recordBillPayment(store, bill, QDateTime(QDate(2026, 1, 12), QTime(10, 0)),
                                                     QStringLiteral("UPI"), QString(), Money::fromPaise(4000),
                                                     std::make_shared<ChangeIntent>()));
         }},
        {"marked paid",
         [this](BillPtr bill) { runSync(BillingStore::markBillPaid(store, bill, std::make_shared<ChangeIntent>())); }},
        {"marked unpaid",
         [this](BillPtr bill) {
             runSync(BillingStore::markBillUnpaid(store, bill, std::make_shared<ChangeIntent>()));
         }},
        {"the editor's update",
         [this](BillPtr bill) {
             bill->notes = QStringLiteral("Typed in the editor");
             runSync(store->saveBill(bill, std::make_shared<ChangeIntent>()));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Forgets the requests of the case before, so the count of one below belongs to this case
        // alone.
        server.clearRequests();
        // Looks the bill up again for each case and changes a copy, so a case starts from what the
        // store holds now and not from an object an earlier case has altered.
        test.change(std::make_shared<DemoBill>(*BillingStore::billById(*store, remoteId(2))));
        const QList<FakeRequest> sent = requestsTo(path);
        // Ends the test when the count is wrong, since first() needs a request to read.
        ASSERT_EQ(sent.size(), 1);
        // The version goes out exactly as updatedAt gave it, with no quotes added and no
        // reformatting of the date.
        EXPECT_EQ(sent.first().header("If-Match"), kVersion.toUtf8());
    }
}

}  // namespace
}  // namespace state_test
