#include "state/quiet_reload.h"

#include "state/demo_store.h"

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
