#pragma once

#include "features/billing/line_draft.h"
#include "features/billing/pick_choices.h"
#include "state/records.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppSearchField;
class AppTextField;
class ChangeIntent;
class DemoStore;
class ElidedText;
class EmptyState;
class QScrollArea;
template <typename T>
class AppTable;

namespace billing {

// The customer picker: a dialog over the window of `context` with the ledger's customers and,
// for a typed name that no party has, a one-off customer. Completes with the choice, or none.
QCoro::Task<std::optional<CustomerChoice>> pickCustomer(QWidget* context, std::shared_ptr<DemoStore> store);

// The product picker: the catalogue, a custom item for any typed name, a code scan and adding a
// new product to the catalogue on the spot. Completes with the choice, or none.
QCoro::Task<std::optional<ProductChoice>> pickProduct(QWidget* context, std::shared_ptr<DemoStore> store);

// What the customer picker lists for a search: the store's customers whose "<name> <phone>"
// holds the trimmed search (case ignored), in the store's order; a one-off name is offered for a
// search that no party's name (customers and suppliers alike) equals, case ignored.
struct CustomerRows {
    std::optional<QString> oneOffName;  // the trimmed search, as typed
    QList<PartyPtr> customers;
};
CustomerRows customerRows(const DemoStore& store, const QString& query);

// What the product picker lists: the products whose "<name> <category> <barcode> <sku>" holds
// the trimmed search, in the store's order; a custom item for any search that is not blank.
struct ProductRows {
    std::optional<QString> customName;
    QList<ProductPtr> products;
};
ProductRows productRows(const DemoStore& store, const QString& query);

// The quick-add form's checks and the product it makes (a local id: saving creates it).
std::optional<Message> quickAddNameError(const QString& text);
std::optional<Message> quickAddPriceError(const QString& text);
std::optional<Message> quickAddStockError(const QString& text);
ProductPtr quickAddProduct(DemoStore& store, const QString& name, const QString& price, const QString& stock);

// The frameless vertical scroll view around a picker's list.
QScrollArea* pickerScroll(QWidget* list, QWidget* parent);
// Sizes a picker's scrolling list to its rows, up to `limit` pixels high.
void fitPickerList(QScrollArea* scroll, QWidget* list, int limit);

// One selectable row above a picker's list (the one-off customer, the custom item): an icon box,
// a title over a subtitle, both shown as given (the picker translates its own words around the
// typed text), the whole row pressable.
class PickRow : public Interactive {
    Q_OBJECT
public:
    PickRow(AppIcon icon, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedText* title_;
    ElidedText* subtitle_;
};

// The customer picker's body.
class CustomerPicker : public QWidget {
    Q_OBJECT
public:
    CustomerPicker(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return search_; }
    PickRow* oneOffRow() const { return oneOff_; }
    AppTable<PartyPtr>* table() const { return table_; }
    EmptyState* emptyState() const { return empty_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool customersListed() const;
    void enterList();

    std::shared_ptr<DemoStore> store_;
    QHash<QString, double> balances_;
    AppSearchField* search_;
    PickRow* oneOff_;
    QScrollArea* scroll_;
    AppTable<PartyPtr>* table_;
    EmptyState* empty_;
};

// The product picker's body.
class ProductPicker : public QWidget {
    Q_OBJECT
public:
    ProductPicker(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return search_; }
    PickRow* customRow() const { return custom_; }
    AppTable<ProductPtr>* table() const { return table_; }
    EmptyState* emptyState() const { return empty_; }
    AppButton* scanButton() const { return scan_; }
    AppButton* addButton() const { return add_; }

private:
    void refresh();
    QCoro::Task<> scanProduct();
    QCoro::Task<> quickAdd();

    std::shared_ptr<DemoStore> store_;
    // The quick-added product's: added again as it was after a lost answer, it is the same product.
    std::shared_ptr<ChangeIntent> quickAddChange_;
    AppButton* scan_;
    AppSearchField* search_;
    PickRow* custom_;
    QScrollArea* scroll_;
    AppTable<ProductPtr>* table_;
    EmptyState* empty_;
    AppButton* add_;
};

// The quick-add dialog's body: name, selling price and opening stock.
class QuickAddForm : public QWidget {
    Q_OBJECT
public:
    QuickAddForm(const QString& name, QWidget* parent = nullptr);

    AppTextField* nameField() const { return name_; }
    AppTextField* priceField() const { return price_; }
    AppTextField* stockField() const { return stock_; }
    // Checks every field; true when all are valid.
    bool validate();

private:
    AppTextField* name_;
    AppTextField* price_;
    AppTextField* stock_;
};

}  // namespace billing
