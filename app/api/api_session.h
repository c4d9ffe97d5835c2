#pragma once

// The signed-in session of the service client: the token pair in memory and in the keyring, its
// generation, the one renewal in flight, and the keyring shared with this user's other processes.
//
//   none      --saveTokens (a sign-in: new generation, new mark)--> held
//   none      --restoreTokens (the pair the keyring holds)--------> held
//   held      --a request meets 401: refresh()--------------------> renewing
//   renewing  --a newer pair of this session is in the keyring----> held (taken, not renewed)
//   renewing  --renewed: saveTokens(fromRefresh)------------------> held
//   renewing  --no answer-----------------------------------------> held (unchanged)
//   renewing  --refused, no newer pair in the keyring-------------> none (endRefused, onEnded)
//   held      --refused again after a renewal; clear; logout------> none
//
// - Every sign-in, clear and end raises the generation; work begun under an older one (a request,
//   a renewal) finds it changed and touches nothing.
// - held is "stored" (the keyring has the pair) or "in memory" (the keyring failed it once: it
//   lives for this run only and other processes never see it).
// - Renewals take the keyring's turn, so that of two processes renewing at once the second takes
//   the pair the first stored instead of renewing with a token the service has just replaced.
//   A pair is taken only when it carries this session's mark (never a fresh sign-in's).
// - A renewal that got no answer is no refusal: the pair stays and the next 401 renews again.

#include "platform/secure_storage.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace api_detail {
class RefreshFlight;
}

class ApiSession {
public:
    // Sends the renewal request with the refresh token and returns the answer's data; throws the
    // call's ApiException.
    using RenewCall = std::function<QCoro::Task<QJsonValue>(QString refreshToken)>;

    // `exchangeLimit` is the client's whole-exchange limit: another process's renewal is waited
    // for that long and a little more.
    ApiSession(std::shared_ptr<platform::SecureStorage> storage, std::chrono::milliseconds exchangeLimit,
               RenewCall renew, std::function<void()> onEnded);
    ~ApiSession();
    ApiSession(const ApiSession&) = delete;
    ApiSession& operator=(const ApiSession&) = delete;

    // A new session's pair (a sign-in), or a renewed one (`fromRefresh`).
    QCoro::Task<> saveTokens(QJsonObject tokens, bool fromRefresh = false);
    QCoro::Task<> clear();
    QCoro::Task<> restoreTokens();
    QCoro::Task<> prefetchTokens();

    bool hasSession() const { return m_refreshToken.has_value(); }
    bool remembered() const { return !m_keyringTrouble; }
    std::optional<platform::SecureStorageTrouble> keyringTrouble() const { return m_keyringTrouble; }
    bool isDemo() const { return m_demo; }
    int generation() const { return m_generation; }
    std::optional<QString> accessToken() const { return m_accessToken; }

    // The one renewal of this generation (a second caller waits for the first). True when the
    // pair was taken from the keyring (another process renewed it) instead of renewed.
    QCoro::Task<bool> refresh();
    // Takes the pair in the keyring, in the keyring's turn, when another process stored a newer
    // one of this session; true when it did.
    QCoro::Task<bool> takeNewerStoredPair(int generation);
    // The service refused the session: forgets it, deletes the refused pair from the keyring
    // (never a newer one) and calls onEnded. Once per session.
    QCoro::Task<> endRefused();

    struct RefreshOutcome {
        std::exception_ptr failure;  // none when the refresh succeeded
    };
    // The shared refresh, its failure returned instead of thrown.
    QCoro::Task<RefreshOutcome> refreshForStream();

private:
    QCoro::Task<bool> runRefresh(int generation);
    // The keyring's turn for the session's keys among this user's processes.
    QCoro::Task<std::shared_ptr<void>> takeKeyringTurn();
    // Forgets the session in memory; raises the generation.
    void forget();
    // Deletes every key of a stored session; the first failure passes on after all were tried.
    QCoro::Task<> deleteStored();
    // Takes the pair in the keyring when another client stored a newer one; true when it did.
    QCoro::Task<bool> adoptStoredSession(int generation);

    std::shared_ptr<platform::SecureStorage> m_storage;
    std::chrono::milliseconds m_exchangeLimit;
    RenewCall m_renew;
    std::function<void()> m_onEnded;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::shared_ptr<api_detail::RefreshFlight> m_refreshInFlight;
    int m_generation = 0;
    bool m_demo = false;
    // Stored as "mintora_session" with the pair; see adoptStoredSession.
    std::optional<QString> m_sessionMark;
    std::optional<platform::SecureStorageTrouble> m_keyringTrouble;
    // Set when the start-up read gave up on a keyring that asked the person (locked, or no
    // answer): a sign-in in this run then lives in memory instead of prompting once more.
    std::optional<platform::SecureStorageTrouble> m_keyringGaveUp;
};
