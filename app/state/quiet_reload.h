#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <memory>

class ChangeIntent;
class DemoStore;

// Reloads the store after a change the service has accepted. A failed reload does not undo the
// change: it is swallowed here (the store keeps its error text for the screens). True when the
// reload succeeded.
QCoro::Task<bool> reloadStoreQuietly(std::shared_ptr<DemoStore> store);

// True for a change sent without an answer: the service may have carried it out.
bool answerLost(const std::exception_ptr& failure);

// Awaits a change sent outside the store's pipeline. When its answer is lost, the store reloads
// first, so that it shows what the service holds; the failure then passes on.
QCoro::Task<QJsonValue> awaitChange(std::shared_ptr<DemoStore> store, QCoro::Task<QJsonValue> change);

// awaitChange for a change sent under `intent`, which learns the outcome first. When `id` names the
// record of `collection` that an update changes, a version conflict reloads the store and fails
// with RecordChanged, which carries the reloaded version.
QCoro::Task<QJsonValue> awaitIntentChange(std::shared_ptr<DemoStore> store, std::shared_ptr<ChangeIntent> intent,
                                          QCoro::Task<QJsonValue> change, QString collection = {}, QString id = {});
