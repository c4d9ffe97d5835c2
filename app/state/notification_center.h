#pragma once

#include "core/debounce.h"
#include "state/app_notice.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class NotificationStream;
class QTimer;

// The signed-in user's notifications, kept current by a poll and by the service's event stream.
// The workspace starts it at sign-in and stops it at sign-out. Every start and stop raises the
// generation, so work of an earlier start drops its result.
class NotificationCenter : public QObject, public std::enable_shared_from_this<NotificationCenter> {
    Q_OBJECT
public:
    struct Intervals {
        std::chrono::milliseconds poll{std::chrono::seconds(30)};
        std::chrono::milliseconds debounce{300};
        std::chrono::milliseconds reconnect{std::chrono::seconds(5)};
    };

    static std::shared_ptr<NotificationCenter> create();
    static std::shared_ptr<NotificationCenter> create(Intervals intervals);
    static NotificationCenter& instance();
    static std::shared_ptr<NotificationCenter> instanceHandle();
    static void setInstance(std::shared_ptr<NotificationCenter> center);  // tests
    ~NotificationCenter() override;

    void start();
    void stop();
    // Reloads every page; does nothing while a refresh runs.
    QCoro::Task<> refresh();

    QList<AppNotice> items() const { return m_notices; }
    int unreadCount() const;
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // Whether the open stream has said anything yet: the service greets a stream once it is open.
    bool streamHeard() const { return m_streamHeard; }
    // Whether a reconnect of the stream waits to start.
    bool reconnectPending() const { return m_reconnect.pending(); }

    // Each changes the local list only after the service accepted it.
    QCoro::Task<> markRead(QString id);
    QCoro::Task<> markAllRead();
    QCoro::Task<> delete_(QString id);
    QCoro::Task<> clearAll();

signals:
    void changed();

private:
    explicit NotificationCenter(Intervals intervals);

    void connectStream(int generation);
    void onStreamLine(int generation, const QString& line);
    void onStreamEnded(int generation);
    void scheduleReconnect(int generation);
    void dropStream();
    void refreshIfIdle();

    Intervals m_intervals;
    QTimer* m_poll;
    Debounce m_reconnect;
    Debounce m_debounce;
    std::unique_ptr<NotificationStream> m_stream;
    QString m_eventName;
    bool m_loading = false;
    bool m_streamHeard = false;
    std::optional<QString> m_error;
    int m_generation = 0;
    QList<AppNotice> m_notices;
};

// The unread count of the process-wide center (the top bar's and sidebar's badge).
int appUnreadNoticeCount();
