/*
 * Shows the product catalogue: figures on top, a filter bar, and below it a table, a grid or an
 * empty card. User input changes filters_ or layout_, and refresh then redraws the screen from the
 * store, so the widgets hold no product state of their own that must be kept in step. Changes in
 * the store or in ProductMeta lead to the same refresh. Row, card and button actions start
 * detached coroutines that open a sheet or dialog, and a change made there comes back through
 * those signals.
 */
#include "features/products/products_workspace.h"

#include "core/detached_task.h"
#include "features/products/product_delete.h"
#include "features/products/product_grid.h"
#include "features/products/products.h"
#include "features/products/stock_badge.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace products {
namespace {

// Fixed widths of the filter bar's fields and the size of the table's pictures. kThumb sets both
// the picture and the space reserved for it in the cell shape, so the two stay equal.
constexpr int kSearchWidth = 280;
constexpr int kCategoryWidth = 190;
constexpr int kStockWidth = 170;
constexpr int kThumb = 34;
constexpr qreal kThumbRadius = 8;

// Stock with its unit, so 12 with the unit "kg" gives "12 kg"; a dash when the product's stock is
// not tracked, whatever number it holds.
QString stockText(const Product& product, const ProductExtras& extras)
{
    return extras.trackStock ? QString::number(product.stock) + QLatin1Char(' ') + extras.unit : QStringLiteral("—");
}

// Describes the table's columns as closures over a product. The extras (SKU, unit, GST, expiry)
// are fetched from ProductMeta by id each time a cell is built, so new rows show their current
// values. Sort keys are raw values and not the displayed text: as numbers 9 comes before 10, as
// text it would come after.
QList<AppColumn<ProductPtr>> catalogColumns(const std::shared_ptr<DemoStore>& store)
{
    auto extrasOf = [](const ProductPtr& p) { return ProductMeta::instance().of(p->id); };
    QList<AppColumn<ProductPtr>> columns;
    // The sort key is lower-cased so that case does not split the list: compared as typed,
    // "Banana" would come before "apple", as capitals have lower character codes.
    columns.append(AppColumn<ProductPtr>{
        .label = u"Product",
        .cell =
            [extrasOf](const ProductPtr& p) {
                const ProductExtras extras = extrasOf(p);
                TableCell cell = TableCell::styled(p->name, AppText::bodyStrong());
                cell.secondary = extras.sku.isEmpty() ? trText(QStringLiteral("No SKU"))
                                                      : trText(QStringLiteral("SKU %1")).arg(extras.sku);
                cell.tertiary = expiryLine(extras);
                // Expired is tested first, so it wins if both tests hold; a product that is
                // neither gets the muted tone.
                const QColor tone = extras.isExpired() ? AppColors::danger
                    : extras.isExpiringSoon()          ? AppColors::warning
                                                       : AppColors::muted;
                cell.tertiaryStyle = AppText::caption().withColor(tone);
                TablePicture picture;
                picture.size = kThumb;
                picture.url = productImageUrl(*p);
                picture.radius = kThumbRadius;
                picture.fallbackIcon = AppIcon("inventory_2");
                cell.picture = picture;
                return cell;
            },
        .flex = 4,
        .sortKey = [](const ProductPtr& p) { return QVariant(p->name.toLower()); },
        .shape = TableCellShape{.lines = 3, .style = AppText::bodyStrong(), .picture = kThumb}});
    // The closure holds the store as a raw pointer; the view that owns the table keeps the store
    // alive through store_.
    columns.append(AppColumn<ProductPtr>{
        .label = u"Category",
        .cell = [store =
                     store.get()](const ProductPtr& p) { return TableCell::plain(categoryLabel(*store, p->category)); },
        .flex = 2,
        .sortKey = [](const ProductPtr& p) { return QVariant(p->category); },
        .shape = TableCellShape{}});
    columns.append(AppColumn<ProductPtr>{.label = u"Sale price",
                                         .cell =
                                             [extrasOf](const ProductPtr& p) {
                                                 TableCell cell =
                                                     TableCell::styled(formatMoney(p->price), AppText::bodyStrong());
                                                 cell.secondary = QStringLiteral("/ ") + extrasOf(p).unit;
                                                 return cell;
                                             },
                                         .width = 104,
                                         .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                         .sortKey = [](const ProductPtr& p) { return QVariant(p->price); },
                                         .shape = TableCellShape{.lines = 2, .style = AppText::bodyStrong()}});
    columns.append(
        AppColumn<ProductPtr>{.label = u"GST",
                              .cell =
                                  [extrasOf](const ProductPtr& p) {
                                      return TableCell::plain(compactNumber(extrasOf(p).gst) + QLatin1Char('%'));
                                  },
                              .width = 56,
                              .alignment = Qt::AlignRight | Qt::AlignVCenter,
                              .sortKey = [extrasOf](const ProductPtr& p) { return QVariant(extrasOf(p).gst); },
                              .shape = TableCellShape{}});
    // Number and badge both come from one copy of the extras, so they agree within a cell. Sorting
    // uses the stored number, also for products that show a dash.
    columns.append(
        AppColumn<ProductPtr>{.label = u"Stock",
                              .cell =
                                  [extrasOf](const ProductPtr& p) {
                                      const ProductExtras extras = extrasOf(p);
                                      TableCell cell = TableCell::styled(stockText(*p, extras), AppText::bodyStrong());
                                      const StockState state = stockState(*p, extras);
                                      cell.badgeBelow = TableBadge{stockStateLabel(state), stockStateTone(state), true};
                                      return cell;
                                  },
                              .width = 120,
                              .sortKey = [](const ProductPtr& p) { return QVariant(p->stock); },
                              .shape = TableCellShape{.style = AppText::bodyStrong(), .badgeBelow = true}});
    return columns;
}

}  // namespace

// Builds the screen from top to bottom and then wires it up. The order matters at the end: the
// signals, the text callback and the first selection come after the widgets, because refresh uses
// the cards, drop-downs, filter bar, grid and empty card without null checks. Only table_ may be
// null.
ProductsWorkspaceView::ProductsWorkspaceView(std::shared_ptr<DemoStore> store, std::optional<QString> productId,
                                             QWidget* parent)
    : QWidget(parent), store_(std::move(store))
{
    setObjectName(QStringLiteral("section-products"));
    const UiGuard<ProductsWorkspaceView> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new PageHeader(u"Products & items");
    header->setSubtitle(u"Browse products, track stock and save stock adjustments.");
    scan_ = new AppButton(u"Scan product", AppButtonVariant::secondary, AppButtonSize::md);
    scan_->setObjectName(QStringLiteral("productsScan"));
    scan_->setIcon(AppIcon("qr_code_scanner"));
    // The coroutine lambda captures nothing and gets its state as parameters, which are copied
    // into the coroutine. Captures would live in the lambda object, a temporary that is gone once
    // this statement ends, while the scan is still waiting.
    scan_->setOnPressed(self.bind([](ProductsWorkspaceView& view) {
        runDetached(
            [](UiGuard<ProductsWorkspaceView> guard, std::shared_ptr<DemoStore> store) -> QCoro::Task<> {
                auto scanning = scanCatalogProduct(guard.get(), store);
                const ProductPtr found = co_await std::move(scanning);
                // The view may have been closed during the scan, and found is null when the scan
                // gave no product.
                if (found && guard)
                    guard->open(found);
            }(UiGuard<ProductsWorkspaceView>(&view), view.store_),
            QStringLiteral("scan product"));
    }));
    add_ = new AppButton(u"Add product", AppButtonVariant::primary, AppButtonSize::md);
    add_->setObjectName(QStringLiteral("productsAdd"));
    add_->setIcon(AppIcon("add"));
    add_->setOnPressed(self.bind([](ProductsWorkspaceView& view) {
        runDetached(showProductSheet(&view, view.store_), QStringLiteral("add product"));
    }));
    header->setActions({scan_, add_});
    column->addWidget(header);
    column->addSpacing(AppSpacing::s20);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(AppSpacing::s14);
    total_ = new KpiCard(u"Total products", UiText(), AppIcon("inventory_2"), AppColors::brand);
    total_->setObjectName(QStringLiteral("productsTotal"));
    low_ = new KpiCard(u"Low stock", UiText(), AppIcon("warning_amber"), AppColors::warning);
    low_->setObjectName(QStringLiteral("productsLow"));
    out_ = new KpiCard(u"Out of stock", UiText(), AppIcon("remove_shopping_cart"), AppColors::danger);
    out_->setObjectName(QStringLiteral("productsOut"));
    value_ = new KpiCard(u"Stock value", UiText(), AppIcon("account_balance_wallet"), AppColors::info);
    value_->setObjectName(QStringLiteral("productsValue"));
    // These three figures double as stock filters; the stock value card has no matching filter and
    // stays out of the list.
    const QList<QPair<KpiCard*, StockFilter>> taps{
        {total_, StockFilter::all}, {low_, StockFilter::low}, {out_, StockFilter::out}};
    for (const auto& [card, filter] : taps) {
        card->setOnTapped(self.bind([filter](ProductsWorkspaceView& view) {
            // Starts from the current filters and replaces the stock level alone, so a tap keeps
            // the search text and category. With "rice" typed, tapping Low stock narrows to low
            // products that match "rice".
            CatalogFilters filters = view.filters_;
            filters.stock = filter;
            view.setFilters(std::move(filters));
        }));
    }
    for (KpiCard* card : {total_, low_, out_, value_})
        figures->addWidget(card, 1);
    column->addLayout(figures);
    column->addSpacing(AppSpacing::s16);

    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("productsSearch"));
    search_->setWidth(kSearchWidth);
    // Writes the text straight into filters_ and skips setFilters, since the field already shows
    // it.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.search = text;
        refresh();
    });
    category_ = new AppDropdown<QString>;
    category_->setObjectName(QStringLiteral("productsCategory"));
    category_->setFixedWidth(kCategoryWidth);
    category_->setPrefixIcon(AppIcon("category"));
    // No choice and an empty choice both mean all categories, so filters_.category gets
    // kAllCategories and not an empty string.
    category_->setOnChanged(self.bind([](ProductsWorkspaceView& view, const std::optional<QString>& chosen) {
        view.filters_.category = chosen && !chosen->isEmpty() ? *chosen : QString::fromLatin1(kAllCategories);
        view.refresh();
    }));
    stock_ = new AppDropdown<StockFilter>;
    stock_->setObjectName(QStringLiteral("productsStockLevel"));
    stock_->setFixedWidth(kStockWidth);
    stock_->setPrefixIcon(AppIcon("warehouse"));
    stock_->setOnChanged(self.bind([](ProductsWorkspaceView& view, const std::optional<StockFilter>& chosen) {
        view.filters_.stock = chosen.value_or(StockFilter::all);
        view.refresh();
    }));
    layoutTabs_ = new SegmentedTabs<CatalogLayout>(
        {SegmentOption<CatalogLayout>{CatalogLayout::table, u"Table", AppIcon("table_rows")},
         SegmentOption<CatalogLayout>{CatalogLayout::grid, u"Grid", AppIcon("grid_view")}},
        CatalogLayout::table,
        self.bind([](ProductsWorkspaceView& view, CatalogLayout layout) { view.setLayoutMode(layout); }));
    layoutTabs_->setObjectName(QStringLiteral("productsLayout"));
    filterBar_ = new FilterBar({search_, category_, stock_});
    filterBar_->setTrailing(layoutTabs_);
    column->addWidget(filterBar_);
    column->addSpacing(AppSpacing::s16);

    // Holds the three alternatives for the list area. Grid and empty card live here for good and
    // are shown or hidden; the table is added by refresh when it is needed.
    listHost_ = new QVBoxLayout;
    listHost_->setContentsMargins(0, 0, 0, 0);
    grid_ = new ProductGrid(
        self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.open(p); }),
        [store = store_.get()](const QString& category) { return categoryLabel(*store, category).shown(); });
    grid_->hide();
    listHost_->addWidget(grid_);
    empty_ = new EmptyState(UiText(), AppIcon("inventory_2"));
    empty_->setObjectName(QStringLiteral("productsEmpty"));
    auto* emptyAdd = new AppButton(u"Add product", AppButtonVariant::primary, AppButtonSize::md);
    emptyAdd->setObjectName(QStringLiteral("productsEmptyAdd"));
    emptyAdd->setIcon(AppIcon("add"));
    emptyAdd->setOnPressed(self.bind([](ProductsWorkspaceView& view) {
        runDetached(showProductSheet(&view, view.store_), QStringLiteral("add product"));
    }));
    empty_->setAction(emptyAdd);
    emptyCard_ = new AppCard(empty_, QMargins(AppSpacing::s20, AppSpacing::s20, AppSpacing::s20, AppSpacing::s20));
    emptyCard_->hide();
    listHost_->addWidget(emptyCard_);
    column->addLayout(listHost_);
    column->addStretch(1);

    // Both sources are needed: name, price and stock are read from the store's products, while
    // SKU, unit, GST and expiry come from ProductMeta and can change on their own.
    connect(store_.get(), &DemoStore::changed, this, &ProductsWorkspaceView::refresh);
    connect(&ProductMeta::instance(), &ProductMeta::changed, this, &ProductsWorkspaceView::refresh);
    // Registered once the widgets exist, as the callback sets the search hint and stock levels and
    // then runs a full refresh.
    retranslate(this, [this] { retranslateTexts(); });
    selectProduct(productId);
}

// Sets the texts that refresh does not. The stock levels are a fixed set, so their items are
// filled here, while the category items follow the store and are rebuilt in refresh.
void ProductsWorkspaceView::retranslateTexts()
{
    search_->setHint(u"Search name, category, SKU, HSN or barcode");
    std::vector<std::optional<StockFilter>> levels;
    for (StockFilter filter : stockFilters())
        levels.emplace_back(filter);
    stock_->setItems(
        levels, [](const std::optional<StockFilter>& f) { return stockFilterLabel(f.value_or(StockFilter::all)); });
    // Runs after setItems, so the stock drop-down gets its current value back from filters_ on the
    // new items.
    refresh();
}

// Makes a table with no rows and no parent; refresh puts it into the layout, which gives it a
// parent, and then fills it. Its handlers reach the view through the guard.
AppTable<ProductPtr>* ProductsWorkspaceView::makeTable()
{
    const UiGuard<ProductsWorkspaceView> self(this);
    auto* table = new AppTable<ProductPtr>(catalogColumns(store_), {});
    table->setObjectName(QStringLiteral("productsTable"));
    table->setBordered(true);
    // Column 0 is Product in catalogColumns; a column placed before it there would change the
    // starting sort.
    table->setInitialSort(0, true);
    table->setEmptyTitle(UiText(u"Nothing to show"));
    table->setEmptyIcon(AppIcon("inbox"));
    table->setOnRowTap(self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.open(p); }));
    table->setRowActions(QList<AppRowAction<ProductPtr>>{
        {AppIcon("add_box"), u"Add stock",
         self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.addStock(p); })},
        {AppIcon("indeterminate_check_box"), u"Reduce stock",
         self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.reduceStock(p); })},
        {AppIcon("edit"), u"Edit", self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.edit(p); })},
        {AppIcon("delete"), u"Delete",
         self.bind([](ProductsWorkspaceView& view, const ProductPtr& p) { view.remove(p); }), true},
    });
    return table;
}

// Tells which of the three alternatives is on. isVisibleTo asks whether a widget would show if
// this view did, so the answer also holds before the view is on screen, where isVisible would be
// false for them all.
QWidget* ProductsWorkspaceView::shownList() const
{
    if (table_ && table_->isVisibleTo(this))
        return table_;
    if (grid_->isVisibleTo(this))
        return grid_;
    return emptyCard_;
}

// Replaces the whole filter set from code, such as a card tap or the clear action. The filters are
// stored before the search field is touched, so a change reported by the field writes the same
// text back. The drop-downs get their values in refresh.
void ProductsWorkspaceView::setFilters(CatalogFilters filters)
{
    filters_ = std::move(filters);
    if (search_->text() != filters_.search)
        search_->setText(filters_.search);
    refresh();
}

// Also moves the tabs, so they match when the layout is set by something other than a click on
// them.
void ProductsWorkspaceView::setLayoutMode(CatalogLayout layout)
{
    layout_ = layout;
    layoutTabs_->setValue(layout);
    refresh();
}

// Brings the whole screen in line with the store, filters_ and layout_. It can run at any time
// after construction and does not rely on what was shown before, apart from table_, which tells
// whether a table exists.
void ProductsWorkspaceView::refresh()
{
    // The figures cover the whole store and not the filtered list: with 40 products and a search
    // that leaves 2, the total still reads 40.
    const CatalogStats stats = catalogStats(*store_);
    total_->setValue(UiText::asIs(QString::number(stats.total)));
    low_->setValue(UiText::asIs(QString::number(stats.low)));
    out_->setValue(UiText::asIs(QString::number(stats.out)));
    value_->setValue(UiText::asIs(formatMoney(stats.value)));

    const QStringList categories = productCategories(*store_);
    // The entry for all categories comes first, followed by the categories the store has now.
    std::vector<std::optional<QString>> choices{QString::fromLatin1(kAllCategories)};
    for (const QString& category : categories)
        choices.emplace_back(category);
    // kAllCategories is a marker and no category of the store, so it becomes a text directly and
    // is not looked up through categoryLabel.
    category_->setItems(choices, [store = store_.get()](const std::optional<QString>& c) {
        return c == QString::fromLatin1(kAllCategories) ? UiText(*c) : categoryLabel(*store, c.value_or(QString()));
    });
    category_->setValue(categories.contains(filters_.category) ? filters_.category
                                                               : QString::fromLatin1(kAllCategories));
    stock_->setValue(filters_.stock);

    const QList<ProductPtr> visible = visibleProducts(store_->products(), filters_);
    // At most one of these is true. With no visible product both are false whatever the layout,
    // and the empty card takes the place of the list.
    const bool showTable = !visible.isEmpty() && layout_ == CatalogLayout::table;
    const bool showGrid = !visible.isEmpty() && layout_ == CatalogLayout::grid;
    if (showTable && !table_) {
        // Built anew after the grid or the empty card: the sort starts again from the first column.
        table_ = makeTable();
        listHost_->insertWidget(0, table_);
    } else if (!showTable && table_) {
        // Deletion waits for the event loop, because this refresh may have been set off from
        // within the table, by a row action for instance. Hiding it takes it off the screen at
        // once, and the null pointer makes shownList and the next refresh treat it as gone.
        table_->deleteLater();
        table_->hide();
        table_ = nullptr;
    }
    // From here on table_ is set exactly when showTable is true.
    if (table_)
        table_->setRows(visible);
    // A hidden grid keeps its old products; it gets the current ones in the same refresh that
    // shows it.
    grid_->setVisible(showGrid);
    if (showGrid)
        grid_->setProducts(visible);
    emptyCard_->setVisible(visible.isEmpty());
    if (visible.isEmpty()) {
        // Tells an empty catalogue from filters that match nothing: the first invites adding a
        // product, the second suggests changing the search.
        const bool none = store_->products().isEmpty();
        empty_->setTitle(none ? UiText(u"No products yet") : UiText(u"No products found"));
        empty_->setMessage(none ? UiText(u"Add your first product to use it in bills and track stock.")
                                : UiText(u"Try a different search or clear the filters."));
    }

    // The clear action is offered only while something is filtered. It puts back the default
    // filters, and the refresh that follows removes the action again. The chosen layout is not
    // part of the filters and stays.
    if (filters_.isFiltered()) {
        filterBar_->setOnClear(UiGuard<ProductsWorkspaceView>(this).bind(
            [](ProductsWorkspaceView& view) { view.setFilters(CatalogFilters{}); }));
    } else {
        filterBar_->setOnClear({});
    }
}

// Opens a product picked from outside, once per change of id: "a", "a" opens it once, while "a",
// "b", "a" opens three times. A missing or empty id is ignored and does not reset lastSelection_.
// The id is remembered even if no product turns out to have it.
void ProductsWorkspaceView::selectProduct(const std::optional<QString>& productId)
{
    if (!productId || productId->isEmpty() || productId == lastSelection_)
        return;
    lastSelection_ = productId;
    openAfterFirstFrame(*productId);
}

// A zero timer fires when control is back in the event loop, so the constructor can call this
// before the view is shown. The product is looked up only then, and no match opens nothing. With
// this as the timer's context, the call is dropped if the view is destroyed first.
void ProductsWorkspaceView::openAfterFirstFrame(const QString& productId)
{
    QTimer::singleShot(0, this, [this, productId] {
        if (const ProductPtr product = store_->productFor(productId))
            open(product);
    });
}

// Hands over the id and not the record, so the detail does its own lookup in the store.
void ProductsWorkspaceView::open(const ProductPtr& product)
{
    runDetached(showProductDetail(this, store_, product->id), QStringLiteral("product detail"));
}

void ProductsWorkspaceView::addStock(const ProductPtr& product)
{
    runDetached(showStockAdjustDialog(this, store_, product, true), QStringLiteral("add stock"));
}

void ProductsWorkspaceView::reduceStock(const ProductPtr& product)
{
    // Zero and negative stock are both turned away, with a toast in place of the dialog; a stock
    // of 1 can still be reduced.
    if (product->stock < 1) {
        AppToast::warning(this, UiText(u"\"%1\" has no stock to reduce.").arg(product->name));
        return;
    }
    runDetached(showStockAdjustDialog(this, store_, product, false), QStringLiteral("reduce stock"));
}

// onDeleted stays empty, so a delete made from the form triggers no further step here.
void ProductsWorkspaceView::edit(const ProductPtr& product)
{
    ProductSheetOptions options{.existing = product};
    runDetached(showProductSheet(this, store_, std::move(options)), QStringLiteral("edit product"));
}

void ProductsWorkspaceView::remove(const ProductPtr& product)
{
    // As with the scan, the state goes in as parameters, since the lambda object is gone before
    // the coroutine ends. The view is passed for both widgets and the result is not used, unlike
    // the form sheet, which passes an empty second widget and shows its own toast.
    runDetached(
        [](QPointer<QWidget> view, std::shared_ptr<DemoStore> store, ProductPtr p) -> QCoro::Task<> {
            auto deleting = deleteProductAsked(view, view, std::move(store), std::move(p));
            co_await std::move(deleting);
        }(QPointer<QWidget>(this), store_, product),
        QStringLiteral("delete product"));
}

}  // namespace products

// With a parent given, Qt's ownership deletes the view along with it. Callers get a plain QWidget
// and reach it again through setProductsSelection.
QWidget* productsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::optional<QString> productId)
{
    return new products::ProductsWorkspaceView(std::move(store), std::move(productId), parent);
}

// The cast gives null for a null pointer or any other kind of widget, and the call then does
// nothing.
void setProductsSelection(QWidget* view, const std::optional<QString>& productId)
{
    if (auto* products = qobject_cast<products::ProductsWorkspaceView*>(view))
        products->selectProduct(productId);
}
