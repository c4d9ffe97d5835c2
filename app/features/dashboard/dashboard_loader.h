#pragma once

#include "core/debounce.h"
#include "core/latest_load.h"

#include <QJsonObject>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

// The dashboard's summary from the service. A failure keeps the last good summary and sets
// `error`; a load overtaken by a newer one, or ending after the screen closed, changes nothing.
// Store changes reload once, `reloadDelay` after the last of them.
class DashboardLoader : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds reloadDelay{400};

    explicit DashboardLoader(QObject* parent = nullptr);

    // Starts a load at once.
    void load();
    // After a store notification: a pending reload starts over.
    void scheduleReload();
    bool reloadPending() const { return reload_.pending(); }
    bool loading() const { return loads_.running(); }
    void setReloadDelay(std::chrono::milliseconds delay) { reload_.setDelay(delay); }

    const std::optional<QJsonObject>& summary() const { return summary_; }
    const std::optional<QString>& error() const { return error_; }

signals:
    // After a load's answer (or its failure) was taken in.
    void changed();

private:
    static QCoro::Task<> run(QPointer<DashboardLoader> loader, quint64 generation);

    std::optional<QJsonObject> summary_;
    std::optional<QString> error_;
    Debounce reload_{reloadDelay, [this] { load(); }};
    LatestLoad loads_;
};
