#pragma once

#include "state/records.h"
#include "ui/icons/app_icon.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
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

// What the product form opens on: nothing to add a product, or the product to edit with an
// action for after it was deleted from the form. A named value: g++ 12 destroys a braced
// aggregate temporary inside a co_await expression twice.
struct ProductSheetOptions {
    ProductPtr existing{};
    std::function<void()> onDeleted{};
};

// The product form in a side sheet over the window of `context`; completes when it closes.
QCoro::Task<> showProductSheet(QWidget* context, std::shared_ptr<DemoStore> store, ProductSheetOptions options = {});

// The stock in (`add`) or stock out dialog for one product; completes when it closes.
QCoro::Task<> showStockAdjustDialog(QWidget* context, std::shared_ptr<DemoStore> store, ProductPtr product, bool add);

// The product's detail in a side sheet; completes when it closes.
QCoro::Task<> showProductDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString productId);

// Makes sure the product has a saved code, then opens its QR labels dialog; a failure to get the
// code is an error toast and no dialog. Completes when the dialog closes.
QCoro::Task<> showProductLabels(QWidget* context, std::shared_ptr<DemoStore> store, ProductPtr product);

// The products section: the catalogue over the store. With a product id, that product's detail
// opens once the section is first shown (an id matching no product opens nothing).
QWidget* productsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::optional<QString> productId);
// A product id the workspace selected while the section is shown (a search result).
void setProductsSelection(QWidget* view, const std::optional<QString>& productId);

class QLabel;
class Tr;

namespace products {

// One labelled value of a detail panel: the icon, the label in a 150-wide column, the value
// right-aligned filling the rest (wrapping), and a divider under it unless it is the group's last
// row. The value is shown as given (it may be a name the shop typed); the label is translated.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(AppIcon icon, const QString& label, const QString& value, std::optional<QColor> valueColor = std::nullopt,
            bool last = false, QWidget* parent = nullptr);

    Tr* labelView() const { return label_; }
    QLabel* valueView() const { return value_; }
    QWidget* iconView() const { return icon_; }
    // Null for the last row.
    QWidget* divider() const { return divider_; }

private:
    QWidget* icon_;
    Tr* label_;
    QLabel* value_;
    QWidget* divider_ = nullptr;
};

}  // namespace products
