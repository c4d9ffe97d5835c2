#pragma once

#include "features/products/catalog_model.h"
#include "state/records.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppCard;
class AppSearchField;
class DemoStore;
class EmptyState;
class FilterBar;
class KpiCard;
class QStackedWidget;
class QVBoxLayout;

namespace products {

class ProductGrid;

enum class CatalogLayout { table, grid };

// The products section: the header with scan and add, four stock figures over every product,
// the search with category and stock filters, and the list as a table or a grid (or the empty
// card). It keeps its widgets across store changes and refreshes them in place.
class ProductsWorkspaceView : public QWidget {
    Q_OBJECT
public:
    ProductsWorkspaceView(std::shared_ptr<DemoStore> store, std::optional<QString> productId,
                          QWidget* parent = nullptr);

    const CatalogFilters& filters() const { return filters_; }
    void setFilters(CatalogFilters filters);
    CatalogLayout layoutMode() const { return layout_; }
    void setLayoutMode(CatalogLayout layout);
    // A product the workspace selected (a search result): its detail opens once found.
    void selectProduct(const std::optional<QString>& productId);

    // The row actions, as the table runs them.
    void addStock(const ProductPtr& product);
    void reduceStock(const ProductPtr& product);
    void edit(const ProductPtr& product);
    void remove(const ProductPtr& product);
    void open(const ProductPtr& product);

    // Parts, for tests.
    AppButton* addButton() const { return add_; }
    AppButton* scanButton() const { return scan_; }
    KpiCard* totalCard() const { return total_; }
    KpiCard* lowCard() const { return low_; }
    KpiCard* outCard() const { return out_; }
    KpiCard* valueCard() const { return value_; }
    AppSearchField* searchField() const { return search_; }
    AppDropdown<QString>* categoryField() const { return category_; }
    AppDropdown<StockFilter>* stockField() const { return stock_; }
    SegmentedTabs<CatalogLayout>* layoutTabs() const { return layoutTabs_; }
    FilterBar* filterBar() const { return filterBar_; }
    AppTable<ProductPtr>* table() const { return table_; }
    ProductGrid* grid() const { return grid_; }
    EmptyState* emptyState() const { return empty_; }
    QWidget* shownList() const;

private:
    void refresh();
    void retranslateTexts();
    AppTable<ProductPtr>* makeTable();
    void openAfterFirstFrame(const QString& productId);

    std::shared_ptr<DemoStore> store_;
    CatalogFilters filters_;
    CatalogLayout layout_ = CatalogLayout::table;
    std::optional<QString> lastSelection_;

    AppButton* add_;
    AppButton* scan_;
    KpiCard* total_;
    KpiCard* low_;
    KpiCard* out_;
    KpiCard* value_;
    AppSearchField* search_;
    AppDropdown<QString>* category_;
    AppDropdown<StockFilter>* stock_;
    SegmentedTabs<CatalogLayout>* layoutTabs_;
    FilterBar* filterBar_;
    QVBoxLayout* listHost_;
    AppTable<ProductPtr>* table_ = nullptr;
    ProductGrid* grid_;
    AppCard* emptyCard_;
    EmptyState* empty_;
};

}  // namespace products
