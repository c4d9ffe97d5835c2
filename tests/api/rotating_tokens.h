#pragma once

#include "support/fake_http_server.h"

#include <QJsonObject>
#include <QString>

#include <chrono>

// Token renewal as the local service does it: a refresh token works once and is replaced; the one
// just replaced works once more (its answer may have been lost on the way) unless `grace` is off.
// Other paths answer only the newest access token while it has not expired, 401 otherwise. Tokens
// are numbered: "a1"/"r1" at the start. A renewal is answered after `answerDelay`, a refusal of
// one 50 ms later still, so that a renewal sent just before a refused one is answered first.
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
            return !m_expired && request.header("Authorization") == "Bearer " + access().toUtf8()
                ? testing_support::FakeResponse::ok(data)
                : testing_support::FakeResponse::refuse(401, QStringLiteral("Token expired")).after(refusalDelay);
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
    std::chrono::milliseconds answerDelay{0};
    // Added to the answer of a renewal with the token just replaced (within the grace).
    std::chrono::milliseconds graceAnswerLater{0};
    // How long a refused access token waits for its answer.
    std::chrono::milliseconds refusalDelay{0};
    int renewals = 0;  // carried out

private:
    testing_support::FakeResponse renew(const testing_support::FakeRequest& request)
    {
        const QString sent = request.json().value(QStringLiteral("refreshToken")).toString();
        std::chrono::milliseconds delay = answerDelay;
        if (sent == refresh()) {
            m_replaced = sent;
            m_graceLeft = true;
        } else if (sent == m_replaced && m_graceLeft && grace) {
            m_graceLeft = false;
            delay += graceAnswerLater;
        } else {
            return testing_support::FakeResponse::refuse(401, QStringLiteral("Session expired"))
                .after(answerDelay + std::chrono::milliseconds(50));
        }
        ++m_number;
        m_expired = false;
        ++renewals;
        if (loseAnswers)
            return testing_support::FakeResponse::drop();
        return testing_support::FakeResponse::ok(pair()).after(delay);
    }

    testing_support::FakeHttpServer& m_server;
    int m_number = 1;
    QString m_replaced;
    bool m_graceLeft = false;
    bool m_expired = false;
};
