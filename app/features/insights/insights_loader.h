#pragma once

#include "core/debounce.h"
#include "core/latest_load.h"
#include "features/insights/insights_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

// The insights screen's service figures: six reads started together and taken in together, or
// not at all. A failure (or an answer of the wrong shape) keeps the figures of the last good load
// and sets `error`; a load superseded by a newer one, or finishing after the screen closed, changes
// nothing. Store changes reload once, 400 ms after the last of them.
class InsightsLoader : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds reloadDelay{400};

    explicit InsightsLoader(QObject* parent = nullptr);

    insights::Span span() const { return span_; }
    // Sets the period and loads at once (also for the current period).
    void setSpan(insights::Span span);

    // Starts a load; an older one still running is dropped when it ends.
    void load();
    // After a store notification: a pending reload starts over.
    void scheduleReload();
    bool reloadPending() const { return reload_.pending(); }
    bool loading() const { return loads_.running(); }

    const std::optional<QJsonObject>& outstanding() const { return outstanding_; }
    const std::optional<QJsonObject>& profitLoss() const { return profitLoss_; }
    const QJsonArray& trendItems() const { return trendItems_; }
    const QJsonArray& cashFlowItems() const { return cashFlowItems_; }
    std::optional<double> monthToDateIncome() const { return monthToDateIncome_; }
    std::optional<double> lastMonthSameDaysIncome() const { return lastMonthSameDaysIncome_; }
    const std::optional<QString>& error() const { return error_; }
    quint64 loadGeneration() const { return loads_.latest(); }

signals:
    // After a load's answers (or its failure) were taken in.
    void changed();

private:
    struct Answers;
    static QCoro::Task<> run(QPointer<InsightsLoader> loader, quint64 generation, insights::Span span);
    void take(const Answers& answers);

    insights::Span span_ = insights::Span::thisMonth;
    std::optional<QJsonObject> outstanding_;
    std::optional<QJsonObject> profitLoss_;
    QJsonArray trendItems_;
    QJsonArray cashFlowItems_;
    std::optional<double> monthToDateIncome_;
    std::optional<double> lastMonthSameDaysIncome_;
    std::optional<QString> error_;
    Debounce reload_{reloadDelay, [this] { load(); }};
    LatestLoad loads_;
};
