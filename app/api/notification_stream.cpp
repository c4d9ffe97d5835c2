/*
 * Holds a long GET open and turns its bytes into lines of text. connectOnce sends the request,
 * onHeaders decides by status whether to stream, onReadyRead passes the bytes through LineSplitter
 * to deliver, and onReplyFinished picks the ending. A first 401 leads to one token refresh and a
 * second connection. m_done marks the end for good: once it is set, no handler delivers lines or
 * reconnects.
 */
#include "api/notification_stream.h"

#include "api/api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace {

QString decodeLine(const QByteArray& bytes)
{
    // Each call gets a complete line, so a character cut off at its end is an error here, not
    // something to carry over.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Checked after the assignment above, because the decoding itself runs when the result is
    // converted to QString.
    if (decoder.hasError())
        throw StreamError("Notification stream sent malformed text.");
    return text;
}

}  // namespace

// Cuts at "\n", "\r" or "\r\n" and decodes only whole lines, so a multi-byte character split
// between two chunks is joined again first. For example, "ab\r" gives "ab" at once and sets the
// flag; a following "\ncd\n" then skips its first byte and gives "cd", without an empty line
// between.
QStringList LineSplitter::feed(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    if (m_afterCarriageReturn && bytes.startsWith('\n'))
        start = 1;  // the second half of a "\r\n" that a chunk boundary cut
    m_afterCarriageReturn = false;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        m_pending.append(bytes.constData() + start, i - start);
        lines.append(decodeLine(m_pending));
        m_pending.clear();
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        start = i + 1;
    }
    // The unfinished tail waits for the next chunk or for finish.
    m_pending.append(bytes.constData() + start, bytes.size() - start);
    return lines;
}

// Returns the last line when the stream ended without a line break; an empty rest gives no line.
QStringList LineSplitter::finish()
{
    m_afterCarriageReturn = false;
    if (m_pending.isEmpty())
        return {};
    const QByteArray last = std::exchange(m_pending, {});
    return {decodeLine(last)};
}

NotificationStream::NotificationStream(ApiClient& client, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_url(QUrl::fromEncoded(client.url(QStringLiteral("/notifications/stream"), std::nullopt).toUtf8())),
      m_http(new QNetworkAccessManager)  // its own client: a long-open stream never holds a shared connection
{
    connectOnce();
}

NotificationStream::~NotificationStream()
{
    m_done = true;
    closeConnection();
}

void NotificationStream::cancel()
{
    m_done = true;
    closeConnection();
}

void NotificationStream::closeConnection()
{
    if (m_reply) {
        // Disconnected before the abort, which emits finished and would otherwise re-enter
        // onReplyFinished.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Later, not now: this may run inside a signal of the reply or the timer, which the manager owns.
    if (m_http) {
        m_http->deleteLater();
        m_http = nullptr;
        // The timer is the manager's child and is deleted with it, so its pointer is cleared here
        // as well.
        m_headerTimer = nullptr;
    }
}

void NotificationStream::connectOnce()
{
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("X-Client", "web");
    request.setRawHeader("X-Platform", "desktop");
    // Read anew for each connection, so the attempt after a refresh carries the renewed token.
    if (const std::optional<QString> token = m_client.accessToken())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    // Reset for each attempt; m_refreshed is left alone, since it limits the refresh to one per
    // stream.
    m_headersSeen = false;
    m_streaming = false;
    m_timedOut = false;
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &NotificationStream::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &NotificationStream::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &NotificationStream::onReplyFinished);

    // Only the wait for the status and headers is limited; an idle body may stay open for hours.
    if (!m_headerTimer) {
        m_headerTimer = new QTimer(m_http);
        m_headerTimer->setSingleShot(true);
        connect(m_headerTimer, &QTimer::timeout, this, [this] {
            // Set before the abort, whose finished signal runs onReplyFinished, where this flag
            // selects the timeout error.
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
    }
    m_headerTimer->start(m_client.limits().streamHeaders);
}

void NotificationStream::onHeaders()
{
    if (m_headersSeen || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status may not be known yet; onReadyRead and onReplyFinished ask again.
    if (!status.isValid())
        return;
    m_headersSeen = true;
    if (status.toInt() == 200) {
        // For a 401 the timer keeps running, so its body has to end within the same limit.
        m_headerTimer->stop();
        m_streaming = true;
    } else if (status.toInt() != 401) {
        // A 401 is read to its end before the refresh; anything else is final.
        fail(std::make_exception_ptr(ApiException(QStringLiteral("Notification stream unavailable."), status.toInt())));
    }
}

void NotificationStream::onReadyRead()
{
    // Settles the status before any byte is used; it may fail the stream and clear m_reply, hence
    // the check that follows.
    onHeaders();
    if (!m_reply || m_done)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (!m_streaming)
        return;  // the body of a 401
    try {
        deliver(m_lines.feed(bytes));
    } catch (const StreamError&) {
        fail(std::current_exception());
    }
}

void NotificationStream::deliver(const QStringList& lines)
{
    const QPointer<NotificationStream> self(this);
    for (const QString& text : lines) {
        emit line(text);
        // The pointer is tested first, because m_done can't be read once a listener has deleted
        // the stream.
        if (!self || m_done)  // the listener cancelled or deleted us
            return;
    }
}

void NotificationStream::onReplyFinished()
{
    if (m_done || !m_reply)
        return;
    onHeaders();
    if (m_done)
        return;
    m_headerTimer->stop();
    QNetworkReply* reply = m_reply;
    // Cleared so that a later connectOnce can store its own reply; the old one stays readable
    // below, as deleteLater waits for the event loop.
    m_reply = nullptr;
    reply->deleteLater();
    const QByteArray rest = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    // Tested first, because the abort on timeout also looks like a network error, or like a 401
    // whose body was cut short.
    if (m_timedOut) {
        fail(std::make_exception_ptr(StreamError("Notification stream timed out.")));
    } else if (m_streaming) {
        // After an interruption, neither the remaining bytes nor a pending partial line is
        // delivered.
        if (error != QNetworkReply::NoError) {
            fail(std::make_exception_ptr(StreamError("Notification stream interrupted.")));
            return;
        }
        try {
            const QPointer<NotificationStream> self(this);
            deliver(m_lines.feed(rest) + m_lines.finish());
            if (self && !m_done)
                finishNormally();
        } catch (const StreamError&) {
            fail(std::current_exception());
        }
    } else if (status.isValid() && status.toInt() == 401 && !m_refreshed) {
        // A second 401 finds this set and falls to the next branch, which fails with that status
        // instead of refreshing again.
        m_refreshed = true;
        QCoro::connect(m_client.refreshForStream(), this, [this](ApiSession::RefreshOutcome outcome) {
            // The stream may have been cancelled during the refresh; the manager that connectOnce
            // needs is gone by then.
            if (m_done)
                return;
            if (outcome.failure)
                fail(outcome.failure);
            else
                connectOnce();
        });
    } else if (status.isValid()) {
        fail(std::make_exception_ptr(ApiException(QStringLiteral("Notification stream unavailable."), status.toInt())));
    } else {
        fail(std::make_exception_ptr(StreamError("Notification stream could not connect.")));
    }
}

// Terminal signals are queued: the listener may delete the stream in its handler, which must not
// happen inside a signal of the reply.
void NotificationStream::fail(std::exception_ptr error)
{
    // Only the first ending counts; a later error is dropped.
    if (m_done)
        return;
    m_done = true;
    closeConnection();
    QMetaObject::invokeMethod(
        this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
}

void NotificationStream::finishNormally()
{
    // Set before closing, so that nothing more is delivered while the queued signal waits.
    m_done = true;
    closeConnection();
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}
