// Sessions and refusals as the application meets them on the local service: token renewal shared
// by concurrent requests, a session ended elsewhere, a blocked account, refused lists.
#include "e2e_fixture.h"

#include "core/when_all.h"
#include "support/api_failure.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::runSync;

namespace {

const QString kPhone = QStringLiteral("9876543210");
const QString kBlocked = QStringLiteral("9876512345");

class Sessions : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        // Access tokens of a minute, expired by moving the service's clock past it; a replaced refresh
        // token is refused at once.
        ASSERT_TRUE(
            startService({"--access-ttl", "60", "--test-clock", "--blocked-phone", kBlocked, "--refresh-grace", "0"}));
        account = AccountStore::create();
    }

    void signUp(const QString& phone)
    {
        runSync(account->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), phone));
        runSync(account->verify(phone, e2e::kTestCode, true));
    }

    // The service's answer to a renewal with this refresh token, from a client without a session.
    int refreshStatus(const QString& refreshToken)
    {
        auto other = std::make_shared<testing_support::MemorySecureStorage>();
        auto probe = newClient(other);
        const QJsonObject body{{QStringLiteral("refreshToken"), refreshToken}};
        try {
            runSync(probe->post(QStringLiteral("/auth/refresh-token"), body, ChangeTags::none()));
            return 200;
        } catch (const ApiException& failure) {
            return failure.status();
        }
    }
};

class RefusedLists : public e2e::ServiceTest {};

// Verify's answer comes after the client has given up on it.
class LostVerify : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        limits.json = 1s;
        ASSERT_TRUE(startService({"--slow", "POST /auth/verify-otp", "--slow-seconds", "3"}));
        account = AccountStore::create();
    }

    std::unique_ptr<ApiClient> patient;  // outlives the loads it started
};

QCoro::Task<std::vector<QJsonValue>> both(QCoro::Task<QJsonValue> a, QCoro::Task<QJsonValue> b)
{
    std::vector<QCoro::Task<QJsonValue>> tasks;
    tasks.push_back(std::move(a));
    tasks.push_back(std::move(b));
    co_return co_await whenAll(std::move(tasks));
}

}  // namespace

TEST_F(Sessions, TwoRequestsWithAnExpiredTokenShareOneRenewal)
{
    signUp(kPhone);
    ASSERT_TRUE(client->hasSession());
    const QString firstRefresh = storage->values.value(QStringLiteral("mintora_refresh"));
    ASSERT_FALSE(firstRefresh.isEmpty());
    moveServiceClock(61s);  // past the access tokens' lifetime

    // Every exchange of the client goes through its one network manager.
    QStringList paths;
    auto* http = client->findChild<QNetworkAccessManager*>();
    ASSERT_NE(http, nullptr);
    QObject::connect(http, &QNetworkAccessManager::finished, http,
                     [&](QNetworkReply* reply) { paths << reply->url().path(); });

    const ApiQuery page{{QStringLiteral("page"), QStringLiteral("1")},
                        {QStringLiteral("limit"), QStringLiteral("100")}};
    const std::vector<QJsonValue> answers =
        runSync(both(client->get(QStringLiteral("/profile")), client->get(QStringLiteral("/customers"), page)));
    EXPECT_TRUE(answers[0].toObject().value("user").isObject());
    EXPECT_TRUE(answers[1].toObject().value("customers").isArray());
    EXPECT_EQ(signOuts, 0);
    EXPECT_TRUE(client->hasSession());
    EXPECT_EQ(paths.count(QStringLiteral("/api/app/auth/refresh-token")), 1) << paths.join(' ').toStdString();
    EXPECT_EQ(paths.count(QStringLiteral("/api/app/profile")), 2);  // refused once, then repeated
    EXPECT_EQ(paths.count(QStringLiteral("/api/app/customers")), 2);

    // The rotated token in storage is the one the service now honours.
    const QString renewed = storage->values.value(QStringLiteral("mintora_refresh"));
    EXPECT_NE(renewed, firstRefresh);
    EXPECT_EQ(refreshStatus(firstRefresh), 401);
    EXPECT_EQ(refreshStatus(renewed), 200);
}

TEST_F(Sessions, ASessionEndedFromAnotherDeviceSignsOutAtTheNextRenewal)
{
    signUp(kPhone);
    auto otherTokens = std::make_shared<testing_support::MemorySecureStorage>();
    auto other = newClient(otherTokens);
    runSync(other->post(
        QStringLiteral("/auth/send-otp"),
        QJsonObject{{QStringLiteral("phone"), kPhone}, {QStringLiteral("purpose"), QStringLiteral("login")}},
        ChangeTags::none()));
    const QJsonValue tokens =
        runSync(other->post(QStringLiteral("/auth/verify-otp"),
                            QJsonObject{{QStringLiteral("phone"), kPhone},
                                        {QStringLiteral("otp"), e2e::kTestCode},
                                        {QStringLiteral("purpose"), QStringLiteral("login")},
                                        {QStringLiteral("platform"), QStringLiteral("desktop")},
                                        {QStringLiteral("deviceName"), QStringLiteral("Counter PC")}},
                            ChangeTags::none()));
    runSync(other->saveTokens(tokens.toObject()));

    // "Log out" of the first device from the second one's session list.
    QString firstSession;
    for (const QJsonValue& s : runSync(other->get(QStringLiteral("/auth/sessions"))).toArray()) {
        if (s.toObject().value("current") != QJsonValue(true))
            firstSession = s.toObject().value("id").toString();
    }
    ASSERT_FALSE(firstSession.isEmpty());
    runSync(other->delete_(QStringLiteral("/auth/sessions/") + firstSession));

    moveServiceClock(61s);  // past the access tokens' lifetime
    const ApiException ended = apiFailureOf(client->get(QStringLiteral("/profile")));
    EXPECT_EQ(ended.status(), 401);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());
    // The other device is untouched.
    EXPECT_TRUE(runSync(other->get(QStringLiteral("/profile"))).isObject());
    EXPECT_TRUE(other->hasSession());
}

TEST_F(Sessions, ABlockedPhoneIsRefusedAtVerifyWithNothingStored)
{
    runSync(account->register_(QStringLiteral("Blocked Traders"), QStringLiteral("Ravi"), kBlocked));
    const ApiException refused = apiFailureOf(account->verify(kBlocked, e2e::kTestCode, true));
    EXPECT_EQ(refused.status(), 403);
    EXPECT_FALSE(refused.message().isEmpty());
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());
    EXPECT_FALSE(account->phone().has_value());
    EXPECT_EQ(signOuts, 0);

    // Any other phone still signs in.
    signUp(kPhone);
    EXPECT_EQ(account->phone(), std::optional<QString>(kPhone));
}

// The code is spent by the verify whose answer was lost: pressing Verify again with the same code
// signs in all the same, and the service holds one session, the one the person has.
TEST_F(LostVerify, AVerifyRepeatedAfterItsAnswerWasLostSignsInWithOneSession)
{
    runSync(account->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), kPhone));
    const ApiException lost = apiFailureOf(account->verify(kPhone, e2e::kTestCode, true));
    EXPECT_EQ(lost.message(),
              QStringLiteral("No answer came for this code. If it is not accepted now, request a new OTP."));
    EXPECT_FALSE(client->hasSession());

    // Pressed again, by a client that waits long enough for this slow service.
    limits.json = 20s;
    patient = newClient(storage);
    ApiClient::setInstance(patient.get());
    runSync(account->verify(kPhone, e2e::kTestCode, true));
    EXPECT_TRUE(patient->hasSession());
    EXPECT_EQ(account->phone(), kPhone);
    EXPECT_EQ(runSync(patient->get(QStringLiteral("/auth/sessions"))).toArray().size(), 1);
    EXPECT_EQ(signOuts, 0);
}

TEST_F(RefusedLists, AListRefusedOnItsSecondPageKeepsTheFirstAndTheReloadSucceeds)
{
    ASSERT_TRUE(startService({"--seed-large", "1200", "--forbid", "/transactions:2", "--forbid", "/reminders",
                              "--forbid", "/products/categories"}));
    ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("Large shop")));
    runSync(store->refresh());

    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();
    EXPECT_EQ(store->parties().size(), 1200);  // two pages, both read
    EXPECT_EQ(store->entries().size(), 1000);  // the first page of some 12,000
    EXPECT_TRUE(store->reminders().isEmpty());
    EXPECT_TRUE(store->categories().isEmpty());  // refused categories read as none
    EXPECT_FALSE(store->products().isEmpty());
    EXPECT_EQ(store->forbiddenMessages().keys(),
              QStringList({QStringLiteral("/reminders"), QStringLiteral("/transactions")}));
    for (const QString& message : store->forbiddenMessages())
        EXPECT_FALSE(message.isEmpty());
}
