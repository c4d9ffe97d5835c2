#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class DemoStore;

namespace products {

// Asks "Delete product", deletes it through the store as an action of `screen` (a failure is its
// error toast), drops its extras and shows "Deleted" on `toastOn`. True once deleted; false when
// not confirmed, failed, or `screen` closed meanwhile.
QCoro::Task<bool> deleteProductAsked(QPointer<QWidget> screen, QPointer<QWidget> toastOn,
                                     std::shared_ptr<DemoStore> store, ProductPtr product);

}  // namespace products
