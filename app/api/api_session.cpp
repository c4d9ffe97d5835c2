#include "api/api_session.h"

#include "api/api_exception.h"
#include "api/json_text.h"

#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QCoroSignal>

// The client's category: a session's lines read as the client's.
Q_LOGGING_CATEGORY(lcSession, "mintora.api")

namespace {

const QString kAccessKey = QStringLiteral("mintora_access");
const QString kRefreshKey = QStringLiteral("mintora_refresh");
const QString kDemoKey = QStringLiteral("mintora_demo");
// Names the session a stored pair belongs to, so that windows on one keyring take each other's
// renewals but never the pair of a session signed in afresh (perhaps to another account).
const QString kSessionKey = QStringLiteral("mintora_session");

}  // namespace

namespace api_detail {

// The one token refresh in flight; later requests of the same session generation wait for it.
class RefreshFlight : public QObject {
    Q_OBJECT
public:
    explicit RefreshFlight(int generation) : generation(generation) {}
    const int generation;
    bool done = false;
    bool adopted = false;
    std::exception_ptr failure;
signals:
    void finished();
};

}  // namespace api_detail

using api_detail::RefreshFlight;

ApiSession::ApiSession(std::shared_ptr<platform::SecureStorage> storage, std::chrono::milliseconds exchangeLimit,
                       RenewCall renew, std::function<void()> onEnded)
    : m_storage(std::move(storage)),
      m_exchangeLimit(exchangeLimit),
      m_renew(std::move(renew)),
      m_onEnded(std::move(onEnded))
{}

ApiSession::~ApiSession() = default;

QCoro::Task<> ApiSession::endRefused()
{
    // Once per session: requests still running, or started after the end, that meet a 401 find
    // no session left to end.
    if (!m_accessToken && !m_refreshToken)
        co_return;
    const std::optional<QString> refused = m_refreshToken;
    const bool stored = !m_keyringTrouble;
    forget();
    try {
        // Only the refused pair is deleted: the keyring may hold a newer one that another process
        // stored since (a renewal of its own, or a new sign-in), which is not this process's to
        // end. A session in memory has nothing in the keyring.
        if (stored) {
            const std::shared_ptr<void> turn = co_await takeKeyringTurn();
            const std::optional<QString> inKeyring = co_await m_storage->read(kRefreshKey);
            if (!inKeyring || inKeyring == refused)
                co_await deleteStored();
            else
                qCInfo(lcSession) << "the keyring holds another process's pair: kept";
        }
    } catch (const platform::SecureStorageError& failure) {
        // The caller is told why the session ended (the service's refusal), not that a keyring
        // which may never have held it could not delete it.
        qCWarning(lcSession).noquote() << "could not delete the refused session:" << failure.what();
    }
    // The tokens are gone from memory either way, so the application must leave the workspace.
    if (m_onEnded)
        m_onEnded();
}

QCoro::Task<bool> ApiSession::refresh()
{
    if (m_refreshInFlight && m_refreshInFlight->generation == m_generation) {
        const std::shared_ptr<RefreshFlight> flight = m_refreshInFlight;
        if (!flight->done)
            co_await qCoro(flight.get(), &RefreshFlight::finished);
        if (flight->failure)
            std::rethrow_exception(flight->failure);
        co_return flight->adopted;
    }
    if (!m_refreshToken)
        throw ApiException(QStringLiteral("Please log in again."), 401);

    const auto flight = std::make_shared<RefreshFlight>(m_generation);
    m_refreshInFlight = flight;
    try {
        flight->adopted = co_await runRefresh(flight->generation);
    } catch (...) {
        flight->failure = std::current_exception();
    }
    flight->done = true;
    if (m_refreshInFlight == flight)
        m_refreshInFlight.reset();
    emit flight->finished();
    if (flight->failure)
        std::rethrow_exception(flight->failure);
    co_return flight->adopted;
}

QCoro::Task<bool> ApiSession::takeNewerStoredPair(int generation)
{
    if (m_keyringTrouble)
        co_return false;
    const std::shared_ptr<void> turn = co_await takeKeyringTurn();
    co_return co_await adoptStoredSession(generation);
}

QCoro::Task<std::shared_ptr<void>> ApiSession::takeKeyringTurn()
{
    // Long enough for another process's renewal (its exchange and its keyring writes).
    co_return co_await m_storage->takeTurn(QStringLiteral("session"), m_exchangeLimit + std::chrono::seconds(10));
}

QCoro::Task<bool> ApiSession::runRefresh(int generation)
{
    // Renewals of the processes on one keyring take turns. The one that comes second finds the
    // pair the first stored and takes it: renewing with the token the service has just replaced
    // would be taken within its grace, and would void the pair the first has stored.
    std::shared_ptr<void> turn;
    if (!m_keyringTrouble)
        turn = co_await takeKeyringTurn();
    if (co_await adoptStoredSession(generation))
        co_return true;
    if (m_generation != generation || !m_refreshToken)
        throw ApiException(QStringLiteral("Session ended."), 401);
    QJsonValue data;
    bool answered = true;
    std::exception_ptr refusal;
    int refusalStatus = 0;
    try {
        data = co_await m_renew(*m_refreshToken);
    } catch (const ApiException& failure) {
        answered = !failure.outcomeUnknown();
        refusal = std::current_exception();
        refusalStatus = failure.status();
    }
    // No answer is no refusal: the tokens stay, and the next request renews again (the service
    // takes the token it has just replaced once more). Nothing the user asked to change was lost.
    if (!answered)
        throw ApiException(QStringLiteral("Unable to reach Mintora. Check your connection and try again."), 0);
    if (refusal) {
        // Both windows renewed at once and the other one won: its pair is in the keyring.
        if ((refusalStatus == 401 || refusalStatus == 403) && co_await adoptStoredSession(generation))
            co_return true;
        std::rethrow_exception(refusal);
    }
    if (m_generation != generation)
        throw ApiException(QStringLiteral("Session ended."), 401);
    if (!data.isObject())
        throw ApiException(QStringLiteral("The server returned an incomplete session."), 0);
    co_await saveTokens(data.toObject(), true);
    co_return false;
}

QCoro::Task<bool> ApiSession::adoptStoredSession(int generation)
{
    if (m_keyringTrouble)
        co_return false;  // the keyring does not hold this session
    std::optional<QString> refreshToken;
    std::optional<QString> access;
    std::optional<QString> mark;
    try {
        // The refresh token first: a pair is written access first, so a new refresh token read
        // here comes with its access token already stored.
        refreshToken = co_await m_storage->read(kRefreshKey);
        access = co_await m_storage->read(kAccessKey);
        mark = co_await m_storage->read(kSessionKey);
    } catch (const platform::SecureStorageError& failure) {
        qCInfo(lcSession).noquote() << "could not look for a newer pair:" << failure.what();
        co_return false;
    }
    if (m_generation != generation || !refreshToken || !access || refreshToken == m_refreshToken ||
        mark != m_sessionMark)
        co_return false;
    qCInfo(lcSession) << "taking the pair another window renewed";
    m_accessToken = access;
    m_refreshToken = refreshToken;
    co_return true;
}

QCoro::Task<ApiSession::RefreshOutcome> ApiSession::refreshForStream()
{
    try {
        co_await refresh();
    } catch (...) {
        co_return RefreshOutcome{std::current_exception()};
    }
    co_return RefreshOutcome{};
}

QCoro::Task<> ApiSession::saveTokens(QJsonObject tokens, bool fromRefresh)
{
    const std::optional<QString> access = jsonText(tokens.value(QStringLiteral("accessToken")));
    const std::optional<QString> refreshToken = jsonText(tokens.value(QStringLiteral("refreshToken")));
    if (!access || !refreshToken)
        throw ApiException(QStringLiteral("The server returned an incomplete session."), 0);
    const bool wasDemo = m_demo;
    if (!fromRefresh) {
        ++m_generation;
        m_sessionMark = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_demo = false;
        // A new sign-in tries the keyring again, unless the person has let its prompt pass once
        // in this run already: one wait, not two.
        m_keyringTrouble = m_keyringGaveUp;
    }
    m_accessToken = access;
    m_refreshToken = refreshToken;
    if (m_keyringTrouble)
        co_return;  // this session lives in memory: the keyring has failed it once already
    // Without a usable keyring the session goes on in memory, for this run only: the one-time
    // code is spent already, and a session nobody can use would be left behind on the service.
    try {
        // A renewal holds the turn already; a new sign-in takes it, so that its pair and another
        // process's renewed pair are not written into each other.
        std::shared_ptr<void> turn;
        if (!fromRefresh)
            turn = co_await takeKeyringTurn();
        if (wasDemo && !fromRefresh)
            co_await m_storage->remove(kDemoKey);
        // The mark before the pair, so that a window reading a new pair finds the mark it belongs
        // to; a renewal writes it too, since another window's session may have taken the keyring.
        if (m_sessionMark)
            co_await m_storage->write(kSessionKey, *m_sessionMark);
        co_await m_storage->write(kAccessKey, *access);
        co_await m_storage->write(kRefreshKey, *refreshToken);
    } catch (const platform::SecureStorageError& failure) {
        qCWarning(lcSession).noquote() << "the session is kept in memory only:" << failure.what();
        m_keyringTrouble = failure.trouble();
    }
}

QCoro::Task<> ApiSession::clear()
{
    forget();
    co_await deleteStored();
}

void ApiSession::forget()
{
    ++m_generation;
    m_accessToken.reset();
    m_refreshToken.reset();
    m_sessionMark.reset();
    m_keyringTrouble.reset();
    m_demo = false;
}

QCoro::Task<> ApiSession::deleteStored()
{
    // Every key is tried: one refused delete must not leave the refresh token to be restored at
    // the next start. The first failure is passed on.
    std::exception_ptr firstFailure;
    for (const QString& key : {kAccessKey, kRefreshKey, kDemoKey, kSessionKey}) {
        try {
            co_await m_storage->remove(key);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

QCoro::Task<> ApiSession::restoreTokens()
{
    std::optional<QString> access, refreshToken, demo, mark;
    try {
        access = co_await m_storage->read(kAccessKey);
        refreshToken = co_await m_storage->read(kRefreshKey);
        demo = co_await m_storage->read(kDemoKey);
        mark = co_await m_storage->read(kSessionKey);
    } catch (const platform::SecureStorageError& failure) {
        if (failure.trouble() != platform::SecureStorageTrouble::unavailable)
            m_keyringGaveUp = failure.trouble();
        throw;
    }
    m_accessToken = std::move(access);
    m_refreshToken = std::move(refreshToken);
    m_sessionMark = std::move(mark);
    m_demo = demo == QStringLiteral("1");
}

QCoro::Task<> ApiSession::prefetchTokens()
{
    const std::shared_ptr<platform::SecureStorage> storage = m_storage;
    QStringList keys;
    keys << kAccessKey << kRefreshKey << kDemoKey << kSessionKey;
    co_await storage->prefetch(std::move(keys));
}

#include "api_session.moc"
