#pragma once

#include <QCoroTask>

#include <memory>

class DemoStore;

// Reloads the store after a change the service has accepted. A failed reload does not undo the
// change: it is swallowed here (the store keeps its error text for the screens). True when the
// reload succeeded.
QCoro::Task<bool> reloadStoreQuietly(std::shared_ptr<DemoStore> store);
