#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// The product screens other areas open.

// Asks for a product code, from a scanner that types like a keyboard or typed by hand: a dialog
// over the window of `context`. Completes with the code (trimmed, 1 to 64 characters, no control
// characters), or none when the dialog was closed without one.
QCoro::Task<std::optional<QString>> scanProductCode(QWidget* context);

// Asks for a code and looks it up in the catalogue through the store. Completes with the product
// found (the store holds it from then on), or null: no code, the lookup failed (shown as an error
// toast), or `context` was closed meanwhile.
QCoro::Task<ProductPtr> scanCatalogProduct(QWidget* context, std::shared_ptr<DemoStore> store);
