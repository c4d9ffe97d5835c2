// The real client against the local service program: sign-in, expiry and refresh, the event
// stream and sign-out, as the application meets them.
#include "api/notification_stream.h"
#include "support/api_failure.h"
#include "support/encoded_image.h"
#include "support/local_service_fixture.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::apiFailureOf;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

const QString kPhone = QStringLiteral("9876543210");

class LocalService : public testing_support::LocalServiceTest {
protected:
    // Access tokens of a minute, and a clock the test moves past it, so that the test meets an
    // expired one.
    void SetUp() override { startService({"--access-ttl", "60", "--test-clock"}); }
};

}  // namespace

TEST_F(LocalService, SignInRefreshStreamAndSignOut)
{
    runSync(client->post("/auth/register",
                         QJsonObject{{"phone", kPhone}, {"name", "Asha"}, {"businessName", "Asha Stores"}},
                         ChangeTags::none()));
    const QJsonObject wrongCode{
        {"phone", kPhone}, {"otp", "000000"}, {"deviceName", "Mintora panel"}, {"platform", "desktop"}};
    const ApiException refused = apiFailureOf(client->post("/auth/verify-otp", wrongCode, ChangeTags::none()));
    EXPECT_EQ(refused.status(), 400);
    EXPECT_EQ(refused.code(), QStringLiteral("WRONG_OTP"));
    EXPECT_FALSE(refused.message().isEmpty());

    QJsonObject rightCode = wrongCode;
    rightCode.insert("otp", testCode);
    const QJsonValue signedIn = runSync(client->post("/auth/verify-otp", rightCode, ChangeTags::none()));
    ASSERT_TRUE(signedIn.isObject());
    runSync(client->saveTokens(signedIn.toObject()));
    ASSERT_TRUE(client->hasSession());
    EXPECT_TRUE(runSync(client->get("/profile")).isObject());

    // Past the access token's life the next request renews it once and goes through.
    const QString firstAccess = storage->values.value("mintora_access");
    moveServiceClock(61s);
    EXPECT_TRUE(runSync(client->get("/profile")).isObject());
    EXPECT_NE(storage->values.value("mintora_access"), firstAccess);
    EXPECT_EQ(signOuts, 0);

    // A multipart upload is read by the service's parser; the stored file comes back unchanged.
    const QByteArray png = testing_support::encodedImage(4, 4, Qt::darkGreen, "PNG");
    ASSERT_FALSE(png.isEmpty());
    MultipartOptions logo{.tags = ChangeTags::none()};
    logo.field = QStringLiteral("logo");
    const QString url = runSync(client->multipart("/profile/business/logo", {{"Shop Logo.PNG", png}}, logo))
                            .toObject()
                            .value("logo")
                            .toString();
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();
    QNetworkAccessManager plain;
    std::unique_ptr<QNetworkReply> fetched(plain.get(QNetworkRequest(QUrl(url))));
    ASSERT_TRUE(spinUntil([&] { return fetched->isFinished(); }, 10s));
    EXPECT_EQ(fetched->readAll(), png);

    // The event stream announces a change made through the same account.
    auto stream = client->notificationEvents();
    QStringList lines;
    QObject::connect(stream.get(), &NotificationStream::line, stream.get(),
                     [&](const QString& line) { lines << line; });
    ASSERT_TRUE(spinUntil([&] { return !lines.isEmpty(); }, 10s));
    runSync(client->patch("/notifications/read-all", std::nullopt, ChangeTags::none()));
    EXPECT_TRUE(spinUntil([&] { return lines.contains(QStringLiteral("event: unread")); }, 10s))
        << lines.join('|').toStdString();
    stream.reset();

    // After logout the service refuses the old session: a client still holding it is signed out once.
    const QMap<QString, QString> oldSession = storage->values;
    runSync(client->logout());
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());

    auto staleStorage = std::make_shared<testing_support::MemorySecureStorage>();
    staleStorage->values = oldSession;
    auto stale = newClient(staleStorage);
    runSync(stale->restoreTokens());
    moveServiceClock(61s);  // the old access token expires too
    const ApiException ended = apiFailureOf(stale->get("/profile"));
    EXPECT_EQ(ended.status(), 401);
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(stale->hasSession());
    EXPECT_TRUE(staleStorage->values.isEmpty());
}

// A token that has only expired still has its body read (within the signed-in bound): the service
// answers 401 from the route, the client renews and sends the same upload again, and it is stored
// once. A token that named no session would be refused from its headers, its 5 MB unread.
TEST_F(LocalService, AnExpiredTokenOnAFiveMegabyteEvidenceUploadEndsInOneUpload)
{
    runSync(client->post("/auth/register",
                         QJsonObject{{"phone", kPhone}, {"name", "Asha"}, {"businessName", "Asha Stores"}},
                         ChangeTags::none()));
    const QJsonValue signedIn = runSync(client->post(
        "/auth/verify-otp",
        QJsonObject{{"phone", kPhone}, {"otp", testCode}, {"deviceName", "Mintora panel"}, {"platform", "desktop"}},
        ChangeTags::none()));
    ASSERT_TRUE(signedIn.isObject());
    runSync(client->saveTokens(signedIn.toObject()));
    const QString customer = runSync(client->post("/customers", QJsonObject{{"name", "Ravi"}, {"phone", "9000000001"}},
                                                  ChangeTags::newKey()))
                                 .toObject()
                                 .value("customer")
                                 .toObject()
                                 .value("_id")
                                 .toString();
    const QString report =
        runSync(client->post("/defaulters",
                             QJsonObject{{"customer", customer}, {"dueAmount", 500}, {"reason", "Unpaid"}},
                             ChangeTags::newKey()))
            .toObject()
            .value("defaulter")
            .toObject()
            .value("_id")
            .toString();
    ASSERT_FALSE(report.isEmpty());

    const QString firstAccess = storage->values.value("mintora_access");
    moveServiceClock(61s);
    QByteArray file = testing_support::encodedImage(4, 4, Qt::darkGreen, "PNG");
    file.append(QByteArray(5 * 1024 * 1024 - file.size(), '\0'));
    MultipartOptions evidence{.tags = ChangeTags::newKey()};
    evidence.field = QStringLiteral("evidence");
    const QJsonObject saved =
        runSync(client->multipart("/defaulters/" + report + "/evidence", {{"slip.png", file}}, evidence)).toObject();
    EXPECT_EQ(saved.value("defaulter").toObject().value("evidence").toArray().size(), 1);
    EXPECT_NE(storage->values.value("mintora_access"), firstAccess);
    EXPECT_EQ(signOuts, 0);
    const QJsonArray reports = runSync(client->get("/defaulters")).toObject().value("defaulters").toArray();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].toObject().value("evidence").toArray().size(), 1);
}
