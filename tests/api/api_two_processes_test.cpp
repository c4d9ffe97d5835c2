// Two processes of the program signed in on one real keyring (a private one: run by
// tests/support/with-private-keyring.sh, ctest: keyring_two_processes). Access tokens of a second
// or two make both renew the session they share, often at the same moment; neither may sign the
// other out.
#include "api/api_client.h"
#include "platform/services.h"
#include "support/local_service_process.h"
#include "support/run_sync.h"
#include "support/service_binary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runSync;

namespace {

constexpr auto kSpan = 12s;
const char kOtherProcess[] = "MINTORA_KEYRING_OTHER_PROCESS";  // the service's origin, for the second process

struct Use {
    int reads = 0;
    int signOuts = 0;
    QStringList failures;
};

// Reads the profile again and again, a few dozen milliseconds apart, for `span`.
QCoro::Task<> useFor(ApiClient* client, std::chrono::milliseconds span, Use* use)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count() && client->hasSession()) {
        try {
            co_await client->get(QStringLiteral("/profile"));
            ++use->reads;
        } catch (const ApiException& failure) {
            use->failures << failure.message();
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(QRandomGenerator::global()->bounded(10, 80)));
    }
}

std::unique_ptr<ApiClient> keyringClient(const QString& origin, Use& use)
{
    platform::setSecureStorage(nullptr);  // the real keyring
    auto client = std::make_unique<ApiClient>(origin, platform::secureStorageHandle());
    client->onSignedOut = [&use] { ++use.signOuts; };
    return client;
}

QJsonObject signInBody(const QString& phone)
{
    return {{"phone", phone},
            {"otp", "246810"},
            {"purpose", "verify_phone"},
            {"platform", "desktop"},
            {"deviceName", "Mintora panel"}};
}

}  // namespace

TEST(TwoProcesses, OnOneKeyringNeitherSignsTheOtherOut)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_PRIVATE_KEYRING"))
        GTEST_SKIP() << "runs under tests/support/with-private-keyring.sh (ctest: keyring_two_processes)";

    testing_support::LocalServiceProcess service;
    const QString origin = service.start(QString::fromUtf8(testing_support::serviceBinary()),
                                         {"--test-otp", "246810", "--otp-interval", "0", "--access-ttl", "1"});
    ASSERT_FALSE(origin.isEmpty()) << service.output().toStdString();
    Use use;
    auto client = keyringClient(origin, use);
    const QString phone = QStringLiteral("9876543210");
    runSync(client->post(QStringLiteral("/auth/register"),
                         QJsonObject{{"phone", phone}, {"name", "Asha"}, {"businessName", "Asha Stores"}},
                         ChangeTags::none()));
    runSync(client->saveTokens(
        runSync(client->post(QStringLiteral("/auth/verify-otp"), signInBody(phone), ChangeTags::none())).toObject()));
    ASSERT_TRUE(client->sessionRemembered());

    // The second process restores the session this one saved, and both use it at once.
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOtherProcess), origin);
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TwoProcesses.TheOtherProcess"});
    ASSERT_TRUE(other.waitForStarted(10000));
    runSync(useFor(client.get(), kSpan, &use));
    EXPECT_TRUE(testing_support::spinUntil([&] { return other.state() == QProcess::NotRunning; }, 30s));
    const QString otherSaid = QString::fromUtf8(other.readAll());
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0) << otherSaid.toStdString();
    EXPECT_TRUE(otherSaid.contains(QStringLiteral("[  PASSED  ] 1 test"))) << otherSaid.toStdString();

    EXPECT_EQ(use.signOuts, 0) << use.failures.join(u'|').toStdString();
    EXPECT_TRUE(client->hasSession());
    EXPECT_GT(use.reads, 20);
    // The keyring holds a pair the service takes, and the service holds the one session.
    const std::optional<QString> stored = runSync(platform::secureStorage().read(QStringLiteral("mintora_refresh")));
    ASSERT_TRUE(stored.has_value());
    Use fresh;
    auto restored = keyringClient(origin, fresh);
    runSync(restored->restoreTokens());
    EXPECT_EQ(runSync(restored->get(QStringLiteral("/auth/sessions"))).toArray().size(), 1);
    EXPECT_EQ(fresh.signOuts, 0);
    runSync(client->clearSession());
}

// The second process of the test above; skipped unless that test starts it.
TEST(TwoProcesses, TheOtherProcess)
{
    const QString origin = qEnvironmentVariable(kOtherProcess);
    if (origin.isEmpty())
        GTEST_SKIP() << "started by TwoProcesses.OnOneKeyringNeitherSignsTheOtherOut";
    Use use;
    auto client = keyringClient(origin, use);
    runSync(client->restoreTokens());
    ASSERT_TRUE(client->hasSession());
    runSync(useFor(client.get(), kSpan, &use));
    EXPECT_EQ(use.signOuts, 0) << use.failures.join(u'|').toStdString();
    EXPECT_TRUE(client->hasSession());
    EXPECT_GT(use.reads, 20);
}
