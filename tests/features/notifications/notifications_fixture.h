/*
 * Prepares what the notification tests run on: notice records in the service's JSON shape, and a
 * fixture with a signed-in client and a live centre. Setup runs the base first, because the tokens
 * are saved through its client, and installs the centre last. Teardown goes the other way,
 * withdrawing the centre before the base is taken down. Loading scripts the list reply and then
 * waits for a refresh, so the notices are there when it returns.
 */
#pragma once

// A notification centre on a scripted service, installed as the process-wide one, with a few
// notices loaded; the stream and the timers stay quiet.
#include "state/notification_center.h"
#include "support/fake_service_fixture.h"
#include "support/json_literal.h"

#include <QJsonArray>

namespace notices_test {

using namespace std::chrono_literals;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::obj;
using testing_support::runSync;

inline QJsonObject notice(const char* id, const char* title, const char* body, const char* type, bool read,
                          QJsonObject data = {})
{
    return QJsonObject{{"_id", id},
                       {"title", title},
                       {"body", body},
                       {"type", type},
                       {"isRead", read},
                       {"data", data},
                       {"createdAt", "2026-03-15T09:00:00.000Z"}};
}

class CenterTest : public testing_support::FakeServiceTest {
protected:
    void SetUp() override
    {
        FakeServiceTest::SetUp();
        runSync(client->saveTokens(QJsonObject{{"accessToken", "a1"}, {"refreshToken", "r1"}}));
        center = NotificationCenter::create(NotificationCenter::Intervals{10s, 10s, 10s});
        NotificationCenter::setInstance(center);
    }

    void TearDown() override
    {
        NotificationCenter::setInstance(nullptr);
        FakeServiceTest::TearDown();
    }

    void load(QJsonArray notices)
    {
        serve("GET", "/notifications", FakeResponse::ok(QJsonObject{{"notifications", notices}}));
        runSync(center->refresh());
    }

    std::shared_ptr<NotificationCenter> center;
};

}  // namespace notices_test
