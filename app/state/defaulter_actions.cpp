/*
 * Carries out the deletion, status change and evidence removal of a defaulter report. The member
 * functions only pass the store pointer and the needed values to free coroutines, which take them
 * by value and so do not depend on the DefaulterActions object. Failures reach the caller as
 * exceptions.
 */
#include "state/defaulter_actions.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/quiet_reload.h"

namespace {

QCoro::Task<> deleteReport(std::shared_ptr<DemoStore> store, QString id)
{
    auto deleting = store->deleteDefaulter(id);
    co_await std::move(deleting);
    // Reached only when the deletion succeeded; after a failure the details stay with the report.
    DefaulterMeta::instance().remove(id);
}

QCoro::Task<> changeStatus(std::shared_ptr<DemoStore> store, DefaulterPtr report, QString status)
{
    const QString oldStatus = report->status;
    const QJsonObject oldRaw = report->raw;
    // The report is changed before the save because the store is handed the report itself; the old
    // values are kept above for the way back.
    report->status = status;
    QJsonObject raw = report->raw;
    // Any status but Settled writes null, so reopening a settled report clears its earlier
    // settlement time.
    raw[QStringLiteral("settledAt")] = status == QLatin1String("Settled")
        ? QJsonValue(platform::clock().now().toUTC().toString(Qt::ISODateWithMs))
        : QJsonValue(QJsonValue::Null);
    report->raw = raw;

    std::exception_ptr failure;
    try {
        // Sets a status and names no version: sent again under a new key it changes nothing more.
        auto saving = store->saveDefaulter(report, std::make_shared<ChangeIntent>());
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report->status = oldStatus;
        report->raw = oldRaw;
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> deleteEvidence(std::shared_ptr<DemoStore> store, QString path)
{
    auto deleting = ApiClient::instance().delete_(path);
    co_await awaitChange(store, std::move(deleting));
    // Skipped when the deletion throws, so the store reloads only after a success.
    auto reload = store->refresh();
    co_await std::move(reload);
}

}  // namespace

QCoro::Task<> DefaulterActions::delete_(DefaulterPtr report)
{
    return deleteReport(store_, report->id);
}

QCoro::Task<> DefaulterActions::setStatus(DefaulterPtr report, QString status)
{
    return changeStatus(store_, std::move(report), std::move(status));
}

QCoro::Task<> DefaulterActions::removeEvidence(DefaulterPtr report, int position)
{
    const QString path =
        recordPath(QStringLiteral("/defaulters"), report->id, QStringLiteral("evidence/") + QString::number(position));
    return deleteEvidence(store_, path);
}
