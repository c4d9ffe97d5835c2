#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class DemoStore;

namespace billing {

// Asks "Convert to bill?" over `asker`, then has the store convert the estimate. Completes with
// the new bill (also when `asker` went while it converted); with none when the user declined,
// `asker` went before, or the conversion failed (then told in an error toast on `asker`). `editHint` adds "You can edit
// it before sending." to the question.
QCoro::Task<BillPtr> confirmAndConvert(QPointer<QWidget> asker, std::shared_ptr<DemoStore> store, BillPtr estimate,
                                       bool editHint);

}  // namespace billing
