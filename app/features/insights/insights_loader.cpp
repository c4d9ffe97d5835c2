/*
 * Loads the figures of the insights page with six reads and publishes them as one set. setSpan()
 * and load() start a detached run() that carries its own span and generation number. The run
 * awaits all answers, checks their shapes, and stores them through take() or records an error,
 * then emits changed(). A run that a newer load has overtaken ends without touching the loader.
 */
#include "features/insights/insights_loader.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "core/when_all.h"
#include "platform/services.h"

#include <vector>

namespace {

// An answer that is not what the insights paths send ends the load like a failure.
[[noreturn]] void wrongShape()
{
    throw StateError(QStringLiteral("The server returned unreadable insights."));
}

QJsonObject objectOf(const QJsonValue& value)
{
    if (!value.isObject())
        wrongShape();
    return value.toObject();
}

// The list under `key`: empty when absent or null.
QJsonArray listOf(const QJsonValue& value, const QString& key)
{
    const QJsonValue list = objectOf(value).value(key);
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        wrongShape();
    return list.toArray();
}

// "income" as a number: 0 when absent or null.
double incomeOf(const QJsonValue& value)
{
    // Only a JSON number is accepted: 12.5 is returned as it is, while the string "12.5" ends the
    // load.
    const QJsonValue income = objectOf(value).value(QLatin1String("income"));
    if (income.isUndefined() || income.isNull())
        return 0;
    if (!income.isDouble())
        wrongShape();
    return income.toDouble();
}

}  // namespace

// Gathers the checked answers of one load, so the loader's fields are replaced together and not
// one by one as answers are read.
struct InsightsLoader::Answers {
    QJsonObject outstanding;
    QJsonObject profitLoss;
    QJsonArray trends;
    QJsonArray cashFlow;
    double monthToDate = 0;
    double lastMonthSameDays = 0;
};

InsightsLoader::InsightsLoader(QObject* parent) : QObject(parent) {}

void InsightsLoader::setSpan(insights::Span span)
{
    span_ = span;
    load();
}

void InsightsLoader::scheduleReload()
{
    reload_.start();
}

void InsightsLoader::load()
{
    const quint64 generation = loads_.start();
    runDetached(run(this, generation, span_), QStringLiteral("insights"));
}

// Static and given a QPointer, since the loader may be destroyed while the reads are under way.
QCoro::Task<> InsightsLoader::run(QPointer<InsightsLoader> loader, quint64 generation, insights::Span span)
{
    // The time is taken once, so the three periods below are worked out from the same moment even
    // around midnight.
    const QDateTime now = platform::clock().now();
    ApiClient& api = ApiClient::instance();
    // The order matters: the results are read back by position, from data[0] for outstanding to
    // data[5] for last month's same days.
    std::vector<QCoro::Task<QJsonValue>> reads;
    reads.push_back(api.get(QStringLiteral("/insights/outstanding")));
    reads.push_back(
        api.get(QStringLiteral("/insights/profit-loss"), insights::boundsQuery(insights::boundsOf(span, now))));
    reads.push_back(api.get(QStringLiteral("/insights/trends"), {{QStringLiteral("days"), QStringLiteral("7")}}));
    reads.push_back(api.get(QStringLiteral("/insights/cash-flow"), {{QStringLiteral("months"), QStringLiteral("6")}}));
    reads.push_back(
        api.get(QStringLiteral("/insights/profit-loss"), insights::boundsQuery(insights::monthToDate(now))));
    reads.push_back(
        api.get(QStringLiteral("/insights/profit-loss"), insights::boundsQuery(insights::lastMonthSameDays(now))));

    std::optional<Answers> answers;
    QString failure;
    try {
        const std::vector<QJsonValue> data = co_await whenAll(std::move(reads));
        Answers read;
        read.outstanding = objectOf(data[0]);
        read.profitLoss = objectOf(data[1]);
        read.trends = listOf(data[2], QStringLiteral("trends"));
        read.cashFlow = listOf(data[3], QStringLiteral("cashFlow"));
        read.monthToDate = incomeOf(data[4]);
        read.lastMonthSameDays = incomeOf(data[5]);
        // Assigned last, so an error in any read or shape check leaves `answers` empty and the run
        // takes the failure branch.
        answers = std::move(read);
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    // Has to come before the loader is used, because the await may have outlasted it or a newer
    // load may have started.
    if (!LatestLoad::wins(loader, &InsightsLoader::loads_, generation))
        co_return;
    if (answers) {
        loader->take(*answers);
    } else {
        // Only the error is set; the figures of the last good load stay in place.
        loader->error_ = failure;
    }
    emit loader->changed();
}

void InsightsLoader::take(const Answers& answers)
{
    outstanding_ = answers.outstanding;
    profitLoss_ = answers.profitLoss;
    trendItems_ = answers.trends;
    cashFlowItems_ = answers.cashFlow;
    monthToDateIncome_ = answers.monthToDate;
    lastMonthSameDaysIncome_ = answers.lastMonthSameDays;
    // A good load clears the error of an earlier failed one.
    error_.reset();
}
