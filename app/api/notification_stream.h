#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <stdexcept>

class ApiClient;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// A failure of the event stream that is not an answer of the service (time-out, lost connection,
// malformed text). The listener only reconnects on it; the text is for logs.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits a body into lines at "\n", "\r\n" or "\r" (a "\r\n" may be split between chunks) and
// decodes each line as UTF-8. Terminator bytes never occur inside a multi-byte character, so a
// character split between chunks simply waits in the buffer.
class LineSplitter {
public:
    // The lines that these bytes complete. Throws StreamError on malformed UTF-8.
    QStringList feed(const QByteArray& bytes);
    // The last line of a body that ended without a terminator (none when it did end with one).
    QStringList finish();

private:
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
};

// One listen to the service's notification event stream, on a connection of its own. Emits each
// line without its terminator, then finished() when the service ends the body, or failed() with
// the failure (an ApiException for a refused stream, a StreamError, or the refresh's failure).
// Never signs anybody out. Destroying it or cancel() closes the connection; no signal follows.
class NotificationStream : public QObject {
    Q_OBJECT
public:
    explicit NotificationStream(ApiClient& client, QObject* parent = nullptr);
    ~NotificationStream() override;

    void cancel();
    // Neither finished, failed nor cancelled yet.
    bool isActive() const { return !m_done; }

signals:
    void line(const QString& text);
    void finished();
    void failed(std::exception_ptr error);

private:
    void connectOnce();
    void onHeaders();
    void onReadyRead();
    void onReplyFinished();
    void deliver(const QStringList& lines);
    void fail(std::exception_ptr error);
    void finishNormally();
    void closeConnection();

    ApiClient& m_client;
    QUrl m_url;
    QNetworkAccessManager* m_http;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_headerTimer = nullptr;
    LineSplitter m_lines;
    bool m_headersSeen = false;
    bool m_streaming = false;
    bool m_timedOut = false;
    bool m_refreshed = false;
    bool m_done = false;
};
