#include "state/notification_center.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "api/notification_stream.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "platform/services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNotices, "mintora.notifications")

namespace {

std::shared_ptr<NotificationCenter>& centerSlot()
{
    static std::shared_ptr<NotificationCenter> center;
    if (!center)
        center = NotificationCenter::create();
    return center;
}

// Built outside the coroutine: g++ 12 cannot compile braced initializer lists inside one.
ApiQuery noticePageQuery(int page)
{
    return {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QStringLiteral("100")}};
}

double pageCount(const QJsonObject& pagination)
{
    for (const char* key : {"pages", "totalPages"}) {
        const QJsonValue value = pagination.value(QLatin1String(key));
        if (value.isDouble())
            return value.toDouble();
    }
    return 1;
}

}  // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::create()
{
    return create(Intervals());
}

std::shared_ptr<NotificationCenter> NotificationCenter::create(Intervals intervals)
{
    return std::shared_ptr<NotificationCenter>(new NotificationCenter(intervals));
}

NotificationCenter& NotificationCenter::instance()
{
    return *centerSlot();
}
std::shared_ptr<NotificationCenter> NotificationCenter::instanceHandle()
{
    return centerSlot();
}
void NotificationCenter::setInstance(std::shared_ptr<NotificationCenter> center)
{
    centerSlot() = std::move(center);
}

int appUnreadNoticeCount()
{
    return NotificationCenter::instance().unreadCount();
}

NotificationCenter::NotificationCenter(Intervals intervals)
    : m_intervals(intervals),
      m_poll(new QTimer(this)),
      m_reconnect(intervals.reconnect, [this] { connectStream(m_generation); }),
      m_debounce(intervals.debounce, [this] { refreshIfIdle(); })
{
    m_poll->setObjectName(QStringLiteral("notificationPoll"));
    m_poll->setInterval(intervals.poll);
    connect(m_poll, &QTimer::timeout, this, [this] { refreshIfIdle(); });
}

void NotificationCenter::refreshIfIdle()
{
    // A tick or event that falls into a running refresh is dropped, not queued.
    if (!m_loading)
        runDetached(refresh(), QStringLiteral("Refreshing notifications"));
}

NotificationCenter::~NotificationCenter() = default;

int NotificationCenter::unreadCount() const
{
    return int(std::count_if(m_notices.cbegin(), m_notices.cend(), [](const AppNotice& n) { return !n.read; }));
}

void NotificationCenter::start()
{
    stop();
    runDetached(refresh(), QStringLiteral("Refreshing notifications"));
    connectStream(m_generation);
    m_poll->start();
}

void NotificationCenter::stop()
{
    ++m_generation;
    m_poll->stop();
    m_reconnect.stop();
    m_debounce.stop();
    dropStream();
    m_notices.clear();
    m_loading = false;
    m_error.reset();
    emit changed();
}

void NotificationCenter::dropStream()
{
    m_streamHeard = false;
    if (!m_stream)
        return;
    m_stream->disconnect(this);
    m_stream->cancel();
    // Not deleted here: this may run inside one of the stream's own signals.
    m_stream.release()->deleteLater();
}

void NotificationCenter::connectStream(int generation)
{
    if (generation != m_generation)
        return;
    dropStream();
    m_eventName.clear();
    m_stream = ApiClient::instance().notificationEvents();
    connect(m_stream.get(), &NotificationStream::line, this,
            [this, generation](const QString& line) { onStreamLine(generation, line); });
    connect(m_stream.get(), &NotificationStream::finished, this, [this, generation] { onStreamEnded(generation); });
    connect(m_stream.get(), &NotificationStream::failed, this,
            [this, generation](std::exception_ptr) { onStreamEnded(generation); });
}

void NotificationCenter::onStreamLine(int generation, const QString& line)
{
    if (generation != m_generation)
        return;
    m_streamHeard = true;
    if (line.startsWith(QLatin1String("event:"))) {
        m_eventName = line.mid(6).trimmed();
        return;
    }
    if (!line.isEmpty())
        return;  // data, ids and comments: the list is reloaded instead of read from the event
    if (m_eventName == QLatin1String("notification") || m_eventName == QLatin1String("unread"))
        m_debounce.start();  // restarts a waiting one: a burst costs one reload
    m_eventName.clear();
}

void NotificationCenter::onStreamEnded(int generation)
{
    dropStream();
    scheduleReconnect(generation);
}

void NotificationCenter::scheduleReconnect(int generation)
{
    if (generation != m_generation)
        return;
    m_reconnect.start();
}

QCoro::Task<> NotificationCenter::refresh()
{
    if (m_loading)
        co_return;
    const auto self = shared_from_this();
    const int generation = m_generation;
    m_loading = true;
    emit changed();

    try {
        QList<AppNotice> collected;
        for (int page = 1;; ++page) {
            const QJsonValue data =
                co_await ApiClient::instance().get(QStringLiteral("/notifications"), noticePageQuery(page));
            if (generation != m_generation)
                co_return;  // stopped or restarted: this result belongs to nobody
            const QJsonObject body = data.toObject();
            const QJsonValue list = body.value(QLatin1String("notifications"));
            if (!list.isUndefined() && !list.isNull() && !list.isArray())
                throw StateError(QStringLiteral("The server returned an invalid response."));
            const QDateTime loadedAt = platform::clock().now();
            for (const QJsonValue& entry : list.toArray())
                collected.append(AppNotice::fromJson(entry.toObject(), loadedAt));
            if (page >= pageCount(body.value(QLatin1String("pagination")).toObject()))
                break;
        }
        m_notices = std::move(collected);
        m_error.reset();
    } catch (const std::exception& failure) {
        if (generation == m_generation)
            m_error = failureText(failure);
    }
    if (generation == m_generation) {
        m_loading = false;
        emit changed();
    }
}

QCoro::Task<> NotificationCenter::markRead(QString id)
{
    const auto self = shared_from_this();
    auto marking = ApiClient::instance().patch(recordPath(QStringLiteral("/notifications"), id, QStringLiteral("read")),
                                               std::nullopt, ChangeTags::none());
    co_await std::move(marking);
    for (AppNotice& notice : m_notices) {
        if (notice.id == id)
            notice.read = true;
    }
    emit changed();
}

QCoro::Task<> NotificationCenter::markAllRead()
{
    const auto self = shared_from_this();
    auto marking =
        ApiClient::instance().patch(QStringLiteral("/notifications/read-all"), std::nullopt, ChangeTags::none());
    co_await std::move(marking);
    for (AppNotice& notice : m_notices)
        notice.read = true;
    emit changed();
}

QCoro::Task<> NotificationCenter::delete_(QString id)
{
    const auto self = shared_from_this();
    co_await ApiClient::instance().delete_(recordPath(QStringLiteral("/notifications"), id));
    m_notices.removeIf([&id](const AppNotice& notice) { return notice.id == id; });
    emit changed();
}

QCoro::Task<> NotificationCenter::clearAll()
{
    const auto self = shared_from_this();
    co_await ApiClient::instance().delete_(QStringLiteral("/notifications/clear-all"));
    m_notices.clear();
    emit changed();
}
