/*
 * Tests saving the payment profile against a fake HTTP server: what is sent, what is taken from
 * the answer, and the account reload that follows a successful save. The profile, client, session
 * and account are reached through global instances, so the fixture installs them before each test
 * and removes them afterwards.
 */
#include "support/gtest_printers.h"
#include "api/api_client.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "state/payment_profile.h"
#include "support/fake_http_server.h"
#include "support/json_literal.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/detached_tasks.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::runSync;

class PaymentProfileSave : public ::testing::Test {
protected:
    // The client needs the server's origin and the storage double, so it is built after both. The
    // profile is a singleton and is emptied here so that no values remain from an earlier test.
    void SetUp() override
    {
        doubles = testing_support::installPlatformDoubles();
        client = std::make_unique<ApiClient>(server.origin(), doubles.storage);
        ApiClient::setInstance(client.get());
        I18n::setInstance(&i18n);
        AppSession::setInstance(session);
        AccountStore::setInstance(account);
        PaymentProfile::instance().load({});
        server.on("GET", "/api/app/profile", [this](const FakeRequest&) {
            // The account reload must come after the profile's own save.
            profileReadAfterSave = server.countOf("PUT", "/api/app/profile/business") > 0;
            return FakeResponse::ok(obj(R"({"user": {"phone": "9876543210"}, "business": {"name": "Asha Stores"}})"));
        });
    }

    void TearDown() override
    {
        // Must come before the instances are cleared, because a task still running could reach for
        // them.
        EXPECT_TRUE(testing_support::detachedTasksEnd());  // what a test left running ends here
        PaymentProfile::instance().load({});
        AccountStore::setInstance(nullptr);
        AppSession::setInstance(nullptr);
        I18n::setInstance(nullptr);
        ApiClient::setInstance(nullptr);
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    testing_support::FakeHttpServer server;
    testing_support::PlatformDoubles doubles;
    std::unique_ptr<ApiClient> client;
    I18n i18n;
    std::shared_ptr<AppSession> session = std::make_shared<AppSession>();
    std::shared_ptr<AccountStore> account = AccountStore::create();
    // Set by the profile handler at the time of the GET, since request counts read afterwards
    // would not show the order.
    bool profileReadAfterSave = false;
};

TEST_F(PaymentProfileSave, SendsTrimmedDetailsLoadsTheAnswerAndReloadsTheAccount)
{
    // The server echoes the body it received, so the values checked below have made the whole
    // round trip.
    server.on("PUT", "/api/app/profile/business", [](const FakeRequest& request) {
        return FakeResponse::ok(QJsonObject{{"business", request.json()}});
    });
    PaymentProfile& profile = PaymentProfile::instance();
    QSignalSpy changed(&profile, &PaymentProfile::changed);

    runSync(profile.save(
        {.upi = " shop@upi ", .holder = " Asha ", .number = " 0012 ", .ifscCode = " sbin0001 ", .bank = " SBI "}));
    // Every field is trimmed and the IFSC is also upper-cased. The account number stays a string,
    // which keeps the leading zeros of "0012".
    EXPECT_EQ(server.requestsTo("/api/app/profile/business").last().json(), obj(R"({"upiId": "shop@upi",
        "bankDetails": {"accountHolderName": "Asha", "accountNumber": "0012", "ifsc": "SBIN0001", "bankName": "SBI"}})"));
    EXPECT_EQ(profile.upiId(), QStringLiteral("shop@upi"));
    EXPECT_EQ(profile.ifsc(), QStringLiteral("SBIN0001"));
    EXPECT_TRUE(profile.hasBank());
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(profileReadAfterSave);
    // This phone number is only in the GET answer, so it proves that the account was reloaded.
    EXPECT_EQ(account->phone(), QStringLiteral("9876543210"));

    // Only the UPI id: no bank details are sent; an empty one removes it.
    runSync(profile.save({.upi = ""}));
    EXPECT_EQ(server.requestsTo("/api/app/profile/business").last().json(), obj(R"({"upiId": ""})"));
}

// A refusal must reach the caller as an ApiException with the server's message, and must neither
// change the profile nor start the account reload.
TEST_F(PaymentProfileSave, RefusedSaveKeepsTheOldValues)
{
    PaymentProfile& profile = PaymentProfile::instance();
    profile.load(obj(R"({"upiId": "old@upi"})"));
    server.on("PUT", "/api/app/profile/business", FakeResponse::refuse(422, "Invalid IFSC"));
    try {
        runSync(profile.save({.upi = "new@upi"}));
        // Reached only if save() returns normally; without it a swallowed error would go unnoticed
        // in this block.
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid IFSC"));
    }
    EXPECT_EQ(profile.upiId(), QStringLiteral("old@upi"));
    EXPECT_EQ(server.countOf("GET", "/api/app/profile"), 0);
}

}  // namespace
