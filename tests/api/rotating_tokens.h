#pragma once

#include "support/fake_hold.h"
#include "support/fake_http_server.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

// Token renewal as the local service does it: a refresh token works once and is replaced; the one
// just replaced works once more (its answer may have been lost on the way) unless `grace` is off.
// Other paths answer only the newest access token while it has not expired, 401 otherwise. Tokens
// are numbered: "a1"/"r1" at the start. A test that needs answers in a given order holds them:
// each answer then waits for a hold of its own, which the test releases when it has seen what it
// waits for.
class RotatingTokens {
public:
    static inline const QString refreshPath = QStringLiteral("/api/app/auth/refresh-token");

    explicit RotatingTokens(testing_support::FakeHttpServer& server) : m_server(server)
    {
        server.on("POST", refreshPath, [this](const testing_support::FakeRequest& request) { return renew(request); });
    }

    // Serves `path` (as the server sees it) for the newest access token.
    void serve(const QByteArray& method, const QString& path, QJsonValue data)
    {
        m_server.on(method, path, [this, data](const testing_support::FakeRequest& request) {
            if (!m_expired && request.header("Authorization") == "Bearer " + access().toUtf8())
                return testing_support::FakeResponse::ok(data);
            return held(testing_support::FakeResponse::refuse(401, QStringLiteral("Token expired")), holdRefusals,
                        refusalHolds);
        });
    }

    QString access() const { return QStringLiteral("a%1").arg(m_number); }
    QString refresh() const { return QStringLiteral("r%1").arg(m_number); }
    QJsonObject pair() const
    {
        return QJsonObject{{QStringLiteral("accessToken"), access()}, {QStringLiteral("refreshToken"), refresh()}};
    }

    // The access token in use expires; the next renewal gives a fresh one.
    void expireAccess() { m_expired = true; }

    // Renewals are carried out and then their connection closes before the answer.
    bool loseAnswers = false;
    bool grace = true;
    // While on, the answer to each renewal (given or refused) waits for its hold in
    // `renewalHolds`, and each refusal of an access token for its hold in `refusalHolds`, in the
    // order the requests came.
    bool holdRenewals = false;
    bool holdRefusals = false;
    std::vector<std::shared_ptr<testing_support::FakeHold>> renewalHolds;
    std::vector<std::shared_ptr<testing_support::FakeHold>> refusalHolds;
    int renewals = 0;  // carried out

private:
    static testing_support::FakeResponse held(testing_support::FakeResponse response, bool hold,
                                              std::vector<std::shared_ptr<testing_support::FakeHold>>& holds)
    {
        if (!hold)
            return response;
        holds.push_back(std::make_shared<testing_support::FakeHold>());
        return response.heldBy(holds.back());
    }

    testing_support::FakeResponse renew(const testing_support::FakeRequest& request)
    {
        const QString sent = request.json().value(QStringLiteral("refreshToken")).toString();
        if (sent == refresh()) {
            m_replaced = sent;
            m_graceLeft = true;
        } else if (sent == m_replaced && m_graceLeft && grace) {
            m_graceLeft = false;
        } else {
            return held(testing_support::FakeResponse::refuse(401, QStringLiteral("Session expired")), holdRenewals,
                        renewalHolds);
        }
        ++m_number;
        m_expired = false;
        ++renewals;
        if (loseAnswers)
            return testing_support::FakeResponse::drop();
        return held(testing_support::FakeResponse::ok(pair()), holdRenewals, renewalHolds);
    }

    testing_support::FakeHttpServer& m_server;
    int m_number = 1;
    QString m_replaced;
    bool m_graceLeft = false;
    bool m_expired = false;
};
