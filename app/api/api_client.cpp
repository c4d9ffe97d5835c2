#include "api/api_client.h"

#include "api/json_text.h"
#include "api/multipart_body.h"
#include "api/notification_stream.h"
#include "api/single_send_body.h"
#include "platform/services.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QCoroNetworkReply>

Q_LOGGING_CATEGORY(lcApi, "mintora.api")

namespace {

const char kTimedOut[] = "mintoraTimedOut";
const char kTooLarge[] = "mintoraTooLarge";
// Idle connections are closed by the client itself right away, before the service's keep-alive
// (a second or more) closes them from its side: a change written into a connection that the
// service is closing at that moment never gets its answer and must be reported as lost.
constexpr int kIdleConnectionSeconds = 0;

ApiClient* g_override = nullptr;

QString invalidResponse()
{
    return QStringLiteral("The server returned an invalid response.");
}

QString keyReusedText()
{
    return QStringLiteral(
        "This change was sent before with other details, so it was not saved. Press again to save it as it is now.");
}

QString normalizedBaseUrl(QString origin)
{
    while (origin.endsWith(u'/'))
        origin.chop(1);
    if (!origin.endsWith(QStringLiteral("/api/app")))
        origin += QStringLiteral("/api/app");
    return origin;
}

// application/x-www-form-urlencoded: UTF-8, a space as "+", "+" and every other delimiter encoded.
QString formComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "*").replace("%20", "+"));
}

QString formEncode(const ApiQuery& query)
{
    QStringList pairs;
    pairs.reserve(query.size());
    for (const auto& [key, value] : query)
        pairs.append(formComponent(key) + u'=' + formComponent(value));
    return pairs.join(u'&');
}

bool isExemptFromRefresh(const QString& path)
{
    static const QStringList exempt{QStringLiteral("/auth/refresh-token"), QStringLiteral("/auth/register"),
                                    QStringLiteral("/auth/send-otp"), QStringLiteral("/auth/verify-otp")};
    return exempt.contains(path);
}

// Checked in place: decoding a large answer only to look for errors costs a copy twice its size.
bool isUtf8(const QByteArray& bytes)
{
    return QByteArrayView(bytes).isValidUtf8();
}

// Any JSON value (scalars included), or nullopt when the text is not exactly one JSON value.
std::optional<QJsonValue> parseJson(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

QJsonObject decodeEnvelope(int status, const QByteArray& body)
{
    const std::optional<QJsonValue> json = isUtf8(body) ? parseJson(body) : std::nullopt;
    if (!json)
        throw ApiException(invalidResponse(), status);
    if (!json->isObject())
        throw ApiException(invalidResponse(), 0);
    QJsonObject envelope = json->toObject();
    const QJsonValue success = envelope.value(QStringLiteral("success"));
    if (status < 400 && !(success.isBool() && !success.toBool()))
        return envelope;
    const std::optional<QString> code = jsonText(envelope.value(QStringLiteral("code")));
    // The service's own words name the header; the user only needs to know that pressing again
    // sends the change afresh (the screen's next press makes a new key).
    if (status == 422 && code == QLatin1String("IDEMPOTENCY_KEY_REUSED"))
        throw ApiException(keyReusedText(), status, envelope.value(QStringLiteral("data")), code);
    throw ApiException(jsonText(envelope.value(QStringLiteral("message"))).value_or(QStringLiteral("Request failed.")),
                       status, envelope.value(QStringLiteral("data")), code);
}

// A file answer that is really a refusal: a JSON envelope with "success" false.
bool isRefusalEnvelope(const QByteArray& body)
{
    const QByteArray start = body.left(64).trimmed();
    if (!start.startsWith('{'))
        return false;
    const std::optional<QJsonValue> json = isUtf8(body) ? parseJson(body) : std::nullopt;
    if (!json || !json->isObject())
        return false;
    const QJsonValue success = json->toObject().value(QStringLiteral("success"));
    return success.isBool() && !success.toBool();
}

// Verbs other than these change data. Qt resending a read after a closed connection is harmless.
bool changesData(const QByteArray& verb)
{
    return verb != "GET" && verb != "HEAD";
}

// Failures that happen before a request leaves the machine: the service cannot have seen it.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return true;
    default: return false;
    }
}

// Aborts the reply once its answer passes `limit` bytes (announced or received), so a runaway
// answer fails instead of being held, and then parsed, in memory.
void capAnswer(QNetworkReply* reply, qint64 limit)
{
    const auto check = [reply, limit] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > limit) || reply->bytesAvailable() > limit) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

// Everything needed to send one exchange (again, after a refresh).
struct ApiClient::Outgoing {
    Outgoing(QByteArray verb, QString path, std::optional<ApiQuery> query = std::nullopt)
        : verb(std::move(verb)), path(std::move(path)), query(std::move(query))
    {}

    QByteArray verb;
    QString path;
    std::optional<ApiQuery> query;
    std::optional<QByteArray> json;
    bool upload = false;
    bool file = false;  // a download: the answer is a file with limits of its own
    QList<ApiUpload> files;
    ApiQuery fields;
    QString field;
    ChangeTags tags = ChangeTags::none();
};

ApiClient::ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, Limits limits,
                     QObject* parent)
    : QObject(parent), m_http(new QNetworkAccessManager(this)), m_baseUrl(normalizedBaseUrl(origin)), m_limits(limits)
{
    // The renewal is an exchange of this client; the session only decides when and with what.
    auto renew = [this](QString refreshToken) {
        QJsonObject body;
        body.insert(QStringLiteral("refreshToken"), refreshToken);
        return request(QStringLiteral("POST"), QStringLiteral("/auth/refresh-token"), body, std::nullopt,
                       ChangeTags::none());
    };
    m_session =
        std::make_unique<ApiSession>(std::move(storage), m_limits.json, std::move(renew), [this] { signedOut(); });
}

ApiClient::ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, QObject* parent)
    : ApiClient(origin, std::move(storage), Limits{}, parent)
{}

ApiClient::~ApiClient() = default;

ApiClient& ApiClient::instance()
{
    if (g_override)
        return *g_override;
    // Kept until the process ends, on purpose: running tasks may still hold it at exit.
    static ApiClient* shared =
        new ApiClient(QString::fromUtf8(MINTORA_SERVICE_ORIGIN), platform::secureStorageHandle());
    return *shared;
}

void ApiClient::setInstance(ApiClient* client)
{
    g_override = client;
}

QString ApiClient::url(const QString& path, const std::optional<ApiQuery>& query) const
{
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == u'/')
        ++start;
    QString text = m_baseUrl + u'/' + path.mid(start);
    if (query && !query->isEmpty())
        text += u'?' + formEncode(*query);
    return text;
}

QCoro::Task<ApiClient::Answer> ApiClient::exchange(Outgoing outgoing, std::optional<QString> token)
{
    QNetworkRequest request(QUrl::fromEncoded(url(outgoing.path, outgoing.query).toUtf8()));
    // The bearer token must never follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, kIdleConnectionSeconds);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Client", "web");
    request.setRawHeader("X-Platform", "desktop");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (!outgoing.tags.idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", outgoing.tags.idempotencyKey.toLatin1());
    if (!outgoing.tags.ifMatch.isEmpty())
        request.setRawHeader("If-Match", outgoing.tags.ifMatch.toUtf8());

    std::optional<QByteArray> body = outgoing.json;
    if (outgoing.upload) {
        MultipartBody form = multipartBody(outgoing.fields, outgoing.field, outgoing.files);
        request.setRawHeader("Content-Type", form.contentType);
        body = std::move(form.bytes);
    } else if (outgoing.json) {
        request.setRawHeader("Content-Type", "application/json");
    }
    const bool change = changesData(outgoing.verb);
    QNetworkReply* sent = nullptr;
    if (change) {
        // Never resent by Qt, body or not: see SingleSendBody. Qt adds no Content-Type of its own.
        auto* device = new SingleSendBody(body.value_or(QByteArray()));
        request.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
        sent = m_http->sendCustomRequest(request, outgoing.verb, device);
        device->setParent(sent);
    } else if (body) {
        sent = m_http->sendCustomRequest(request, outgoing.verb, *body);
    } else {
        sent = m_http->sendCustomRequest(request, outgoing.verb);
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);

    // A whole-exchange limit; Qt's transfer timeout only measures inactivity.
    auto* timer = new QTimer(sent);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, sent, [sent] {
        sent->setProperty(kTimedOut, true);
        sent->abort();
    });
    timer->start(outgoing.upload ? m_limits.upload : m_limits.json);
    if (!outgoing.file)
        capAnswer(sent, m_limits.answerBytes);
    if (!sent->isFinished())
        co_await qCoro(sent).waitForFinished();
    timer->stop();

    const QString unreachable = outgoing.upload
        ? QStringLiteral("Unable to upload. Check your connection and try again.")
        : QStringLiteral("Unable to reach Mintora. Check your connection and try again.");
    if (sent->property(kTimedOut).toBool()) {
        qCInfo(lcApi).noquote() << outgoing.verb << "timed out";
        // A change (every upload is one) may have been carried out just before the limit.
        if (change)
            throw ApiException::answerLost();
        throw ApiException(QStringLiteral("The request timed out. Please try again."), 0);
    }
    if (sent->property(kTooLarge).toBool()) {
        qCInfo(lcApi).noquote() << outgoing.verb << "answer over" << m_limits.answerBytes << "bytes";
        throw ApiException(QStringLiteral("The answer from the service is too large to read."), 0);
    }
    const QNetworkReply::NetworkError error = sent->error();
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        throw ApiException(invalidResponse(), 0);
    // A 4xx/5xx is an answer; a transport error (even after a status line) is not.
    const QVariant status = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(error) || error == QNetworkReply::ContentReSendError || !status.isValid()) {
        qCInfo(lcApi).noquote() << outgoing.verb << "got no answer, error" << int(error);
        if (change && !failedBeforeSending(error))
            throw ApiException::answerLost();
        throw ApiException(unreachable, 0);
    }
    co_return Answer{status.toInt(), sent->readAll()};
}

QCoro::Task<ApiClient::Answer> ApiClient::send(Outgoing outgoing, bool retry)
{
    const int generation = m_session->generation();
    const std::optional<QString> token = m_session->accessToken();
    Answer answer = co_await exchange(outgoing, token);
    if (answer.status != 401 || (!outgoing.upload && isExemptFromRefresh(outgoing.path)))
        co_return answer;
    if (!retry) {
        // The repeated request was refused too: the session is over.
        if (generation == m_session->generation())
            co_await m_session->endRefused();
        co_return answer;
    }

    std::exception_ptr failure;
    int failureStatus = 0;
    try {
        if (m_session->generation() != generation)
            throw ApiException(QStringLiteral("Session changed. Please retry."), 401);
        bool adopted = false;
        if (m_session->accessToken() == token)  // else another request has renewed it already
            adopted = co_await m_session->refresh();
        const std::optional<QString> held = m_session->accessToken();
        Answer again = co_await exchange(outgoing, held);
        if (again.status != 401)
            co_return again;
        if (m_session->generation() != generation)
            throw ApiException(QStringLiteral("Session changed. Please retry."), 401);
        if (m_session->accessToken() == held) {
            // Refused again. A pair taken from the keyring may have outlived its access token: it
            // is renewed. A pair renewed here may have been voided by another process renewing
            // with the token it replaced (the service takes that once more for a while): that
            // process's pair is in the keyring. Only then is the session refused.
            if (adopted) {
                co_await m_session->refresh();
            } else if (!co_await m_session->takeNewerStoredPair(generation)) {
                co_await m_session->endRefused();
                co_return again;
            }
        }
        co_return co_await send(outgoing, false);
    } catch (const ApiException& refused) {
        failure = std::current_exception();
        failureStatus = refused.status();
    }
    if (generation == m_session->generation() &&
        (failureStatus == 401 || failureStatus == 403 || !m_session->hasSession()))
        co_await m_session->endRefused();
    std::rethrow_exception(failure);
}

QCoro::Task<QJsonValue> ApiClient::request(QString method, QString path, std::optional<QJsonObject> body,
                                           std::optional<ApiQuery> query, ChangeTags tags)
{
    Outgoing outgoing{method.toUpper().toLatin1(), path, std::move(query)};
    outgoing.tags = std::move(tags);
    if (body)
        outgoing.json = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const Answer answer = co_await send(std::move(outgoing));
    co_return decodeEnvelope(answer.status, answer.body).value(QStringLiteral("data"));
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, ApiQuery query)
{
    return request(QStringLiteral("GET"), std::move(path), std::nullopt, std::move(query), ChangeTags::none());
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<QJsonObject> body, ChangeTags tags)
{
    return request(QStringLiteral("POST"), std::move(path), std::move(body), std::nullopt, std::move(tags));
}

QCoro::Task<QJsonValue> ApiClient::put(QString path, QJsonObject body, ChangeTags tags)
{
    return request(QStringLiteral("PUT"), std::move(path), std::move(body), std::nullopt, std::move(tags));
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, std::optional<QJsonObject> body, ChangeTags tags)
{
    return request(QStringLiteral("PATCH"), std::move(path), std::move(body), std::nullopt, std::move(tags));
}

QCoro::Task<QJsonValue> ApiClient::delete_(QString path, std::optional<QJsonObject> body)
{
    return request(QStringLiteral("DELETE"), std::move(path), std::move(body), std::nullopt, ChangeTags::none());
}

QCoro::Task<QJsonObject> ApiClient::getEnvelope(QString path, ApiQuery query)
{
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Outgoing outgoing{"GET", std::move(path), std::move(query)};
    outgoing.file = true;
    const Answer answer = co_await send(std::move(outgoing));
    co_return decodeEnvelope(answer.status, answer.body);
}

QCoro::Task<QByteArray> ApiClient::getRaw(QString path, ApiQuery query)
{
    Outgoing outgoing{"GET", std::move(path), std::move(query)};
    const Answer answer = co_await send(std::move(outgoing));
    if (answer.status >= 400)
        decodeEnvelope(answer.status, answer.body);  // always throws here
    co_return answer.body;
}

QJsonObject ApiClient::readEnvelope(int status, const QByteArray& body)
{
    return decodeEnvelope(status, body);
}

QCoro::Task<QByteArray> ApiClient::download(QString path, ApiQuery query)
{
    Outgoing outgoing{"GET", std::move(path), std::move(query)};
    outgoing.file = true;
    const Answer answer = co_await send(std::move(outgoing));
    // A refusal in an envelope under a success status must not be handed over as the file.
    if (answer.status < 400 && !isRefusalEnvelope(answer.body))
        co_return answer.body;
    decodeEnvelope(answer.status, answer.body);  // always throws here
    throw ApiException(QStringLiteral("Request failed."), answer.status);
}

QCoro::Task<QJsonValue> ApiClient::multipart(QString path, QList<ApiUpload> files, MultipartOptions options)
{
    Outgoing outgoing{options.method.toUpper().toLatin1(), std::move(path)};
    outgoing.upload = true;
    outgoing.files = std::move(files);
    outgoing.fields = std::move(options.fields);
    outgoing.field = std::move(options.field);
    outgoing.tags = std::move(options.tags);
    const Answer answer = co_await send(std::move(outgoing), options.retry);
    co_return decodeEnvelope(answer.status, answer.body).value(QStringLiteral("data"));
}

std::unique_ptr<NotificationStream> ApiClient::notificationEvents()
{
    return std::make_unique<NotificationStream>(*this);
}

void ApiClient::signedOut()
{
    if (onSignedOut)
        onSignedOut();
}

QCoro::Task<ApiSession::RefreshOutcome> ApiClient::refreshForStream()
{
    return m_session->refreshForStream();
}

QCoro::Task<> ApiClient::saveTokens(QJsonObject tokens, bool fromRefresh)
{
    return m_session->saveTokens(std::move(tokens), fromRefresh);
}

QCoro::Task<> ApiClient::clearSession()
{
    return m_session->clear();
}

QCoro::Task<> ApiClient::restoreTokens()
{
    return m_session->restoreTokens();
}

QCoro::Task<> ApiClient::prefetchTokens()
{
    return m_session->prefetchTokens();
}

QCoro::Task<> ApiClient::logout()
{
    if (!m_session->hasSession())
        co_return;
    const int generation = m_session->generation();
    std::exception_ptr failure;
    try {
        co_await post(QStringLiteral("/auth/logout"), std::nullopt, ChangeTags::none());
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation == m_session->generation())
        co_await clearSession();
    if (failure)
        std::rethrow_exception(failure);
}
