#include "api/api_client.h"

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
#include <QUuid>
#include <QCoroNetworkReply>
#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcApi, "mintora.api")

namespace {

const QString kAccessKey = QStringLiteral("mintora_access");
const QString kRefreshKey = QStringLiteral("mintora_refresh");
const QString kDemoKey = QStringLiteral("mintora_demo");
// Names the session a stored pair belongs to, so that windows on one keyring take each other's
// renewals but never the pair of a session signed in afresh (perhaps to another account).
const QString kSessionKey = QStringLiteral("mintora_session");
const char kTimedOut[] = "mintoraTimedOut";
const char kTooLarge[] = "mintoraTooLarge";
// Idle connections are closed by the client itself right away, before the service's keep-alive
// (a second or more) closes them from its side: a change written into a connection that the
// service is closing at that moment never gets its answer and must be reported as lost.
constexpr int kIdleConnectionSeconds = 0;

ApiClient* g_override = nullptr;

QString invalidResponse() { return QStringLiteral("The server returned an invalid response."); }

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

// Texts of the envelope may arrive as numbers ("code": 42).
std::optional<QString> jsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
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
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return false;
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
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

// Everything needed to send one exchange (again, after a refresh).
struct ApiClient::Outgoing {
    Outgoing(QByteArray verb, QString path, std::optional<ApiQuery> query = std::nullopt)
        : verb(std::move(verb)), path(std::move(path)), query(std::move(query))
    {
    }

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

ApiClient::ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, Limits limits,
                     QObject* parent)
    : QObject(parent), m_storage(std::move(storage)), m_http(new QNetworkAccessManager(this)),
      m_baseUrl(normalizedBaseUrl(origin)), m_limits(limits)
{
}

ApiClient::ApiClient(const QString& origin, std::shared_ptr<platform::SecureStorage> storage, QObject* parent)
    : ApiClient(origin, std::move(storage), Limits{}, parent)
{
}

ApiClient::~ApiClient() = default;

ApiClient& ApiClient::instance()
{
    if (g_override)
        return *g_override;
    // Kept until the process ends, on purpose: running tasks may still hold it at exit.
    static ApiClient* shared = new ApiClient(QString::fromUtf8(MINTORA_SERVICE_ORIGIN), platform::secureStorageHandle());
    return *shared;
}

void ApiClient::setInstance(ApiClient* client) { g_override = client; }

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
    const int generation = m_generation;
    const std::optional<QString> token = m_accessToken;
    Answer answer = co_await exchange(outgoing, token);
    if (answer.status != 401 || (!outgoing.upload && isExemptFromRefresh(outgoing.path)))
        co_return answer;
    if (!retry) {
        // The repeated request was refused too: the session is over.
        if (generation == m_generation)
            co_await endRefusedSession();
        co_return answer;
    }

    std::exception_ptr failure;
    int failureStatus = 0;
    try {
        if (m_generation != generation)
            throw ApiException(QStringLiteral("Session changed. Please retry."), 401);
        bool adopted = false;
        if (m_accessToken == token)  // else another request has renewed it already
            adopted = co_await refresh();
        const std::optional<QString> held = m_accessToken;
        Answer again = co_await exchange(outgoing, held);
        if (again.status != 401)
            co_return again;
        if (m_generation != generation)
            throw ApiException(QStringLiteral("Session changed. Please retry."), 401);
        if (m_accessToken == held) {
            // Refused again. A pair taken from the keyring may have outlived its access token: it
            // is renewed. A pair renewed here may have been voided by another process renewing
            // with the token it replaced (the service takes that once more for a while): that
            // process's pair is in the keyring. Only then is the session refused.
            if (adopted) {
                co_await refresh();
            } else if (!co_await takeNewerStoredPair(generation)) {
                co_await endRefusedSession();
                co_return again;
            }
        }
        co_return co_await send(outgoing, false);
    } catch (const ApiException& refused) {
        failure = std::current_exception();
        failureStatus = refused.status();
    }
    if (generation == m_generation && (failureStatus == 401 || failureStatus == 403 || !m_refreshToken))
        co_await endRefusedSession();
    std::rethrow_exception(failure);
}

QCoro::Task<> ApiClient::endRefusedSession()
{
    // Once per session: requests still running, or started after the end, that meet a 401 find
    // no session left to end.
    if (!m_accessToken && !m_refreshToken)
        co_return;
    const std::optional<QString> refused = m_refreshToken;
    const bool stored = !m_keyringTrouble;
    forgetSession();
    try {
        // Only the refused pair is deleted: the keyring may hold a newer one that another process
        // stored since (a renewal of its own, or a new sign-in), which is not this process's to
        // end. A session in memory has nothing in the keyring.
        if (stored) {
            const std::shared_ptr<void> turn = co_await takeKeyringTurn();
            const std::optional<QString> inKeyring = co_await m_storage->read(kRefreshKey);
            if (!inKeyring || inKeyring == refused)
                co_await deleteStoredSession();
            else
                qCInfo(lcApi) << "the keyring holds another process's pair: kept";
        }
    } catch (const platform::SecureStorageError& failure) {
        // The caller is told why the session ended (the service's refusal), not that a keyring
        // which may never have held it could not delete it.
        qCWarning(lcApi).noquote() << "could not delete the refused session:" << failure.what();
    }
    // The tokens are gone from memory either way, so the application must leave the workspace.
    signedOut();
}

void ApiClient::signedOut()
{
    if (onSignedOut)
        onSignedOut();
}

QCoro::Task<bool> ApiClient::refresh()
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

QCoro::Task<bool> ApiClient::takeNewerStoredPair(int generation)
{
    if (m_keyringTrouble)
        co_return false;
    const std::shared_ptr<void> turn = co_await takeKeyringTurn();
    co_return co_await adoptStoredSession(generation);
}

QCoro::Task<std::shared_ptr<void>> ApiClient::takeKeyringTurn()
{
    // Long enough for another process's renewal (its exchange and its keyring writes).
    co_return co_await m_storage->takeTurn(QStringLiteral("session"), m_limits.json + std::chrono::seconds(10));
}

QCoro::Task<bool> ApiClient::runRefresh(int generation)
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
    QJsonObject body;
    body.insert(QStringLiteral("refreshToken"), *m_refreshToken);
    QJsonValue data;
    bool answered = true;
    std::exception_ptr refusal;
    int refusalStatus = 0;
    try {
        data = co_await request(QStringLiteral("POST"), QStringLiteral("/auth/refresh-token"), body, std::nullopt,
                               ChangeTags::none());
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

QCoro::Task<bool> ApiClient::adoptStoredSession(int generation)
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
        qCInfo(lcApi).noquote() << "could not look for a newer pair:" << failure.what();
        co_return false;
    }
    if (m_generation != generation || !refreshToken || !access || refreshToken == m_refreshToken
        || mark != m_sessionMark)
        co_return false;
    qCInfo(lcApi) << "taking the pair another window renewed";
    m_accessToken = access;
    m_refreshToken = refreshToken;
    co_return true;
}

QCoro::Task<ApiClient::RefreshOutcome> ApiClient::refreshForStream()
{
    try {
        co_await refresh();
    } catch (...) {
        co_return RefreshOutcome{std::current_exception()};
    }
    co_return RefreshOutcome{};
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

QCoro::Task<> ApiClient::saveTokens(QJsonObject tokens, bool fromRefresh)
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
        qCWarning(lcApi).noquote() << "the session is kept in memory only:" << failure.what();
        m_keyringTrouble = failure.trouble();
    }
}

QCoro::Task<> ApiClient::clearSession()
{
    forgetSession();
    co_await deleteStoredSession();
}

void ApiClient::forgetSession()
{
    ++m_generation;
    m_accessToken.reset();
    m_refreshToken.reset();
    m_sessionMark.reset();
    m_keyringTrouble.reset();
    m_demo = false;
}

QCoro::Task<> ApiClient::deleteStoredSession()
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

QCoro::Task<> ApiClient::restoreTokens()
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

QCoro::Task<> ApiClient::prefetchTokens()
{
    const std::shared_ptr<platform::SecureStorage> storage = m_storage;
    QStringList keys;
    keys << kAccessKey << kRefreshKey << kDemoKey << kSessionKey;
    co_await storage->prefetch(std::move(keys));
}

QCoro::Task<> ApiClient::logout()
{
    if (!m_refreshToken)
        co_return;
    const int generation = m_generation;
    std::exception_ptr failure;
    try {
        co_await post(QStringLiteral("/auth/logout"), std::nullopt, ChangeTags::none());
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation == m_generation)
        co_await clearSession();
    if (failure)
        std::rethrow_exception(failure);
}

#include "api_client.moc"
