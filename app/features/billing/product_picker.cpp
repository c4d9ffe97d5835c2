/*
 * Lets the user settle on one product by any of four routes: a table row, a custom name, a scanned
 * code or a product added on the spot. Typing runs refresh(), which lists the matches and swaps
 * the table for the empty state when there are none. Each route ends in closeOverlay with a
 * ProductChoice, the result type pickProduct awaits. Scanning and adding are coroutines that
 * outlast the button press, so after their waits they check a guard before touching the picker.
 */
#include "features/billing/pickers.h"

#include "core/detached_task.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kListMaxHeight = 300;

// Shared by the table, scan and quick-add routes; name and price are taken from the product as
// they stand at the moment of choosing.
ProductChoice choiceOf(const ProductPtr& product)
{
    return {product, product->name, product->price};
}

}  // namespace

ProductPicker::ProductPicker(std::shared_ptr<DemoStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), quickAddChange_(std::make_shared<ChangeIntent>())
{
    setObjectName(QStringLiteral("productPicker"));
    scan_ = new AppButton(u"Scan product QR / barcode", AppButtonVariant::secondary, AppButtonSize::md, this);
    scan_->setObjectName(QStringLiteral("pickerScan"));
    scan_->setIcon(AppIcon("qr_code_scanner"));
    scan_->setOnPressed([this] { runDetached(scanProduct(), QStringLiteral("product picker scan")); });

    search_ = new AppSearchField(this);
    search_->setObjectName(QStringLiteral("pickerSearch"));
    search_->setHint(u"Search products...");
    search_->setAutofocus(true);
    connect(search_, &AppSearchField::changed, this, [this] { refresh(); });

    custom_ = new PickRow(AppIcon("edit_note"), this);
    custom_->setObjectName(QStringLiteral("pickerCustom"));
    custom_->setOnTap([this] {
        // Worked out afresh from the search field at the tap, so the choice carries the current
        // text; a blank search closes nothing.
        const ProductRows rows = productRows(*store_, search_->text());
        if (rows.customName)
            closeOverlay(this, ProductChoice{nullptr, *rows.customName, std::nullopt});
    });

    QList<AppColumn<ProductPtr>> columns{
        {u"Product",
         [](const ProductPtr& product) {
             TableCell cell = TableCell::styled(product->name, AppText::bodyStrong());
             // Category names are the shop's fixed list: they are translated; the name never is.
             cell.secondary = trText(product->category) + QStringLiteral("  ·  ") +
                 trText(QStringLiteral("%1 in stock")).arg(product->stock);
             cell.icon = AppIcon("inventory_2");
             return cell;
         },
         3},
        {u"Price",
         [](const ProductPtr& product) {
             // A product with no stock shows the badge in place of its price, yet its row can
             // still be tapped and the choice still carries the price.
             if (product->stock <= 0)
                 return TableCell::badge(UiText(QStringLiteral("Out of stock")), BadgeTone::danger, true);
             return TableCell::styled(formatMoney(product->price), AppText::bodyStrong());
         },
         2, std::nullopt, Qt::AlignRight | Qt::AlignVCenter},
    };
    table_ = new AppTable<ProductPtr>(columns, {});
    table_->setObjectName(QStringLiteral("pickerTable"));
    table_->setDense(true);
    table_->setOnRowTap([this](const ProductPtr& product) { closeOverlay(this, choiceOf(product)); });
    scroll_ = pickerScroll(table_, this);

    empty_ = new EmptyState(u"No products found", AppIcon("inventory_2"), this);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    empty_->setMessage(u"Use a custom item or add it to your catalog.");
    empty_->setCompact(true);

    add_ = new AppButton(u"Add new product to catalog", AppButtonVariant::secondary, AppButtonSize::sm, this);
    add_->setObjectName(QStringLiteral("pickerQuickAdd"));
    add_->setIcon(AppIcon("add"));
    add_->setOnPressed([this] { runDetached(quickAdd(), QStringLiteral("product quick add")); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    column->addWidget(scan_, 0, Qt::AlignLeft);
    column->addWidget(search_);
    column->addWidget(custom_);
    column->addWidget(scroll_);
    column->addWidget(empty_);
    column->addWidget(add_, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Comes last because refresh() uses the custom row, table, scroll view and empty state made
    // above. With the search still empty it lists the whole catalogue and hides the custom row.
    refresh();
}

void ProductPicker::refresh()
{
    const ProductRows rows = productRows(*store_, search_->text());
    custom_->setVisible(rows.customName.has_value());
    if (rows.customName) {
        custom_->setTexts(trText(QStringLiteral("Use \"%1\" as custom item")).arg(*rows.customName),
                          trText(QStringLiteral("Not linked to the catalog")));
    }
    table_->setRows(rows.products);
    scroll_->setVisible(!rows.products.isEmpty());
    empty_->setVisible(rows.products.isEmpty());
    // Runs after setRows, since the height follows the rows just set.
    fitPickerList(scroll_, table_, kListMaxHeight);
}

QCoro::Task<> ProductPicker::scanProduct()
{
    // The picker can go away while the scan is awaited, so `self` is tested before anything is
    // closed.
    const UiGuard<ProductPicker> self(this);
    const ProductPtr product = co_await scanCatalogProduct(this, store_);
    // Not found, failed or cancelled: the scanner said so already; the picker stays as it was.
    if (self && product)
        closeOverlay(self.get(), choiceOf(product));
}

QCoro::Task<> ProductPicker::quickAdd()
{
    const UiGuard<ProductPicker> self(this);
    auto* form = new QuickAddForm(search_->text().trimmed());
    auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel->setObjectName(QStringLiteral("quickAddCancel"));
    cancel->setOnPressed([cancel] { closeOverlay(cancel); });
    auto* add = new AppButton(u"Add product", AppButtonVariant::primary, AppButtonSize::md);
    add->setObjectName(QStringLiteral("quickAddSubmit"));
    add->setIcon(AppIcon("check"));
    // A copy of the shared pointer lets the handlers below hold the store without going through
    // `this`.
    std::shared_ptr<DemoStore> store = store_;
    add->setOnPressed([form, store] {
        // A failed check leaves the dialog open with its texts. The value it closes with is a
        // ProductPtr, matching showAppDialog<ProductPtr> below.
        if (form->validate()) {
            closeOverlay(form,
                         quickAddProduct(*store, form->nameField()->text(), form->priceField()->text(),
                                         form->stockField()->text()));
        }
    });
    AppDialogOptions options;
    options.actions = {cancel, add};
    const std::optional<ProductPtr> made = co_await showAppDialog<ProductPtr>(
        this, form, UiText(u"Add product to catalog"), AppSizes::dialog440, std::move(options));
    // Cancel closes without a value, so `made` is then empty; the picker itself may also be gone
    // by now.
    if (!self || !made || !*made)
        co_return;
    const ProductPtr product = *made;
    // A failure is an error toast over the picker, which stays open for another try.
    runUiAction(self.get(),
                [store, product, change = quickAddChange_]() -> QCoro::Task<> {
                    // Leaves out the local id, which quickAddProduct draws anew for each
                    // submission; with it, a second try with the same texts would carry a
                    // different input.
                    const QJsonObject input{{QStringLiteral("name"), product->name},
                                            {QStringLiteral("price"), product->price},
                                            {QStringLiteral("stock"), product->stock}};
                    auto pressing =
                        resend::press(store, change, input, &DemoStore::products, resend::productLike(*product));
                    // Copies into the object instead of replacing the pointer, so onSuccess, which
                    // holds the same product, hands on the found record. The product is saved only
                    // when nothing is found, under the same change.
                    if (const ProductPtr found = co_await std::move(pressing))
                        *product = *found;
                    else
                        co_await store->saveProduct(product, change);
                },
                {.key = QStringLiteral("quickAdd"), .onSuccess = [self, product] {
                     // The save may finish after the picker has gone; then there is nothing left
                     // to close.
                     if (self)
                         closeOverlay(self.get(), choiceOf(product));
                 }});
}

QCoro::Task<std::optional<ProductChoice>> pickProduct(QWidget* context, std::shared_ptr<DemoStore> store)
{
    AppDialogOptions options;
    options.subtitle = UiText(u"Search your catalog or add a custom item");
    // The list scrolls in its own view, so the search field and buttons stay in place around it.
    options.scrollable = false;
    co_return co_await showAppDialog<ProductChoice>(context, new ProductPicker(std::move(store)),
                                                    UiText(u"Select product"), AppSizes::dialog520, std::move(options));
}

}  // namespace billing
