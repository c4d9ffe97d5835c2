/*
 * Fetches the dashboard summary in a detached coroutine, numbering each load so that only a result
 * LatestLoad still accepts is stored and announced through changed().
 */
#include "features/dashboard/dashboard_loader.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"

DashboardLoader::DashboardLoader(QObject* parent) : QObject(parent) {}

void DashboardLoader::scheduleReload()
{
    reload_.start();
}

void DashboardLoader::load()
{
    const quint64 generation = loads_.start();
    runDetached(run(this, generation), QStringLiteral("dashboard"));
}

QCoro::Task<> DashboardLoader::run(QPointer<DashboardLoader> loader, quint64 generation)
{
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        const QJsonValue data = co_await ApiClient::instance().get(QStringLiteral("/dashboard"));
        if (!data.isObject())
            throw StateError(QStringLiteral("The server returned an invalid response."));
        answer = data.toObject();
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    // Must come before any use of the loader: while the request was awaited, the loader may have
    // been destroyed or a newer load started.
    if (!LatestLoad::wins(loader, &DashboardLoader::loads_, generation))
        co_return;
    if (answer) {
        loader->summary_ = std::move(answer);
        loader->error_.reset();
    } else {
        loader->error_ = failure;
    }
    emit loader->changed();
}
