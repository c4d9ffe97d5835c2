#pragma once

#include "api/api_exception.h"
#include "api/api_session.h"
#include "api/api_upload.h"
#include "api/change_tags.h"
#include "platform/secure_storage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class NotificationStream;

// Query pairs in the caller's order, values already text.
using ApiQuery = QList<QPair<QString, QString>>;

struct MultipartOptions {
    ChangeTags tags;  // no default: the upload's intent, or none
    QString field = QStringLiteral("attachments");  // part name of every file
    ApiQuery fields;  // text parts, sent first, in this order
    QString method = QStringLiteral("POST");
    bool retry = true;
};

// The one client of the service: builds URLs and headers, unwraps the answer envelope, sends with
// the session's token (api_session.h keeps the pair, in memory and secure storage), has it renewed
// once on 401 and signs out when the service refuses the session. Every failure of a call is an
// ApiException, except failures of secure storage, which pass on unchanged; storing a new
// session's tokens never fails for the keyring (see sessionRemembered).
class ApiClient : public QObject {
    Q_OBJECT
public:
    // Whole-exchange limits; tests shorten them.
    struct Limits {
        std::chrono::milliseconds json{std::chrono::seconds(30)};
        std::chrono::milliseconds upload{std::chrono::seconds(60)};
        std::chrono::milliseconds streamHeaders{std::chrono::seconds(30)};
        // One JSON answer's size; downloads are files and not bound by it.
        qint64 answerBytes = 64 * 1024 * 1024;
    };

    ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, Limits limits,
              QObject* parent = nullptr);
    ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, QObject* parent = nullptr);
    ~ApiClient() override;

    // The process-wide client, created on first use from the build's service origin.
    static ApiClient& instance();
    // Tests put their own client in place (nullptr gives the built-in one back). Not owned.
    static void setInstance(ApiClient* client);

    QString baseUrl() const { return m_baseUrl; }
    const Limits& limits() const { return m_limits; }

    QCoro::Task<QJsonValue> get(QString path, ApiQuery query = {});
    // A change names its tags: the key and version of the caller's intent, kept across the
    // presses that repeat it, or ChangeTags::none() for a call that needs no key.
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonObject> body, ChangeTags tags);
    QCoro::Task<QJsonValue> put(QString path, QJsonObject body, ChangeTags tags);
    QCoro::Task<QJsonValue> patch(QString path, std::optional<QJsonObject> body, ChangeTags tags);
    QCoro::Task<QJsonValue> delete_(QString path, std::optional<QJsonObject> body = std::nullopt);
    QCoro::Task<QJsonValue> request(QString method, QString path, std::optional<QJsonObject> body,
                                    std::optional<ApiQuery> query, ChangeTags tags);
    // The whole envelope, for readers that need "pagination".
    QCoro::Task<QJsonObject> getEnvelope(QString path, ApiQuery query = {});
    // The body of a successful answer, its envelope unread: list pages are read off the UI thread
    // (`readEnvelope` applies the rules of the other calls). A refusal status throws as for `get`.
    QCoro::Task<QByteArray> getRaw(QString path, ApiQuery query = {});
    // The envelope of an answer, or the ApiException its status, JSON or "success" calls for.
    static QJsonObject readEnvelope(int status, const QByteArray& body);
    // The body's bytes of a file answer.
    QCoro::Task<QByteArray> download(QString path, ApiQuery query = {});

    QCoro::Task<QJsonValue> multipart(QString path, QList<ApiUpload> files, MultipartOptions options);
    // A new connection to the notification event stream; destroying it or cancel() closes it.
    std::unique_ptr<NotificationStream> notificationEvents();

    QCoro::Task<> saveTokens(QJsonObject tokens, bool fromRefresh = false);
    QCoro::Task<> clearSession();
    QCoro::Task<> restoreTokens();
    // Sends the keyring reads of restoreTokens now (start-up, before the window paints); it then
    // finds them answered.
    QCoro::Task<> prefetchTokens();
    QCoro::Task<> logout();

    bool hasSession() const { return m_session->hasSession(); }
    // False once the keyring failed to store this session's tokens: the session then lives in
    // memory only and ends with this run; keyringTrouble() says why. A new sign-in tries again.
    bool sessionRemembered() const { return m_session->remembered(); }
    std::optional<platform::SecureStorageTrouble> keyringTrouble() const { return m_session->keyringTrouble(); }
    bool isDemo() const { return m_session->isDemo(); }
    int sessionGeneration() const { return m_session->generation(); }

    // The sign-out hook: called, not awaited, right after a session the service refused was cleared.
    std::function<void()> onSignedOut;

private:
    friend class NotificationStream;
    struct Outgoing;
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Answer> send(Outgoing outgoing, bool retry = true);
    QCoro::Task<Answer> exchange(Outgoing outgoing, std::optional<QString> token);
    // For the event stream: the shared refresh, its failure returned instead of thrown.
    QCoro::Task<ApiSession::RefreshOutcome> refreshForStream();

    QString url(const QString& path, const std::optional<ApiQuery>& query) const;
    std::optional<QString> accessToken() const { return m_session->accessToken(); }
    void signedOut();

    QNetworkAccessManager* m_http;
    QString m_baseUrl;
    Limits m_limits;
    std::unique_ptr<ApiSession> m_session;
};
