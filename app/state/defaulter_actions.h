#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class DemoStore;

// Changes of a defaulter report, made by a screen around the store for one use. It keeps no
// state: each operation holds the store itself until it ends, so the object may go at once.
class DefaulterActions {
public:
    explicit DefaulterActions(std::shared_ptr<DemoStore> store) : store_(std::move(store)) {}

    // Deletes the report, then drops its details.
    QCoro::Task<> delete_(DefaulterPtr report);
    // "Active", "Legal" or "Settled"; a failed save puts the old status and JSON back.
    QCoro::Task<> setStatus(DefaulterPtr report, QString status);
    // Deletes one evidence item by its position, then reloads the store.
    QCoro::Task<> removeEvidence(DefaulterPtr report, int position);

private:
    std::shared_ptr<DemoStore> store_;
};
