/*
 * Waits for a change sent to the service and decides what its failure means for the local store. A
 * lost answer triggers a reload, since the change may have been applied, and the failure is then
 * passed on; other failures are passed on directly, except a version conflict, which becomes
 * RecordChanged.
 */
#include "state/quiet_reload.h"

#include "api/api_exception.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/record_version.h"

QCoro::Task<bool> reloadStoreQuietly(std::shared_ptr<DemoStore> store)
{
    try {
        auto refresh = store->refresh();
        co_await std::move(refresh);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

bool answerLost(const std::exception_ptr& failure)
{
    // Rethrowing is how the stored exception's type is examined. The pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error.outcomeUnknown();
    } catch (...) {
        return false;
    }
}

QCoro::Task<QJsonValue> awaitChange(std::shared_ptr<DemoStore> store, QCoro::Task<QJsonValue> change)
{
    // Kept outside the handler because co_await is not allowed inside a catch block.
    std::exception_ptr failure;
    try {
        co_return co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
    }
    if (answerLost(failure)) {
        auto reload = reloadStoreQuietly(std::move(store));
        co_await std::move(reload);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<QJsonValue> awaitIntentChange(std::shared_ptr<DemoStore> store, std::shared_ptr<ChangeIntent> intent,
                                          QCoro::Task<QJsonValue> change, QString collection, QString id)
{
    std::exception_ptr failure;
    // Only an update that named its version can have been refused for it.
    const bool versioned = !intent->sentVersion().isEmpty();
    try {
        auto answer = awaitUnder(intent, std::move(change));
        co_return co_await std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (versioned && !id.isEmpty() && versionConflict(failure)) {
        // The store is copied here, not moved, because its version of the record is read after the
        // reload.
        auto reload = reloadStoreQuietly(store);
        co_await std::move(reload);
        throw RecordChanged(collection, store->versionOf(id));
    }
    if (answerLost(failure)) {
        auto reload = reloadStoreQuietly(std::move(store));
        co_await std::move(reload);
    }
    std::rethrow_exception(failure);
}
