// The products section: figures, filters, table and grid, row actions and the selected product.
#include "features/products/code_scanner.h"

#include "support/detached_tasks.h"
#include "features/products/product_detail.h"
#include "features/products/product_grid.h"
#include "features/products/products.h"
#include "features/products/products_workspace.h"
#include "features/products/stock_dialog.h"

#include "products_fixture.h"

#include "ui/app_card.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/tr.h"

#include "ui/table/table_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace products_test {
namespace {

using products::CatalogFilters;
using products::CatalogLayout;
using products::ProductsWorkspaceView;
using products::StockAdjustBody;
using products::StockFilter;

// Adds the workspace view to the fixture's window, with short ways to type a search and to read
// which products the table lists.
class ProductsWorkspace : public ProductsFixture {
protected:
    // Call it once per test, as the window's widget can take just one layout. A test that wants a
    // filled catalogue from the start calls reload() first; the optional id is the product
    // selected on opening.
    ProductsWorkspaceView* show(std::optional<QString> selected = std::nullopt)
    {
        view = new ProductsWorkspaceView(store, std::move(selected));
        auto* layout = new QVBoxLayout(&w.widget);
        layout->addWidget(view);
        // Takes the spare height below the view.
        layout->addStretch(1);
        w.widget.show();
        QCoreApplication::processEvents();  // what the showing posted
        return view;
    }

    QStringList tableNames() const
    {
        QStringList out;
        // There is no table in the grid layout or when nothing matches, so an empty list can also
        // mean that no table exists.
        if (!view->table())
            return out;
        for (int row = 0; row < view->table()->rows().size(); ++row)
            out.append(view->table()->rowAt(row)->name);
        return out;
    }

    // Sends real key events that add to the text already in the field; it does not clear it first.
    void typeSearch(const QString& text) { QTest::keyClicks(view->searchField()->findChild<QLineEdit*>(), text); }

    // Set by show() and owned by the window's widget; the helpers above need it, so show() comes
    // before them.
    ProductsWorkspaceView* view = nullptr;
};

TEST_F(ProductsWorkspace, EmptyCatalogueThenAFilterThatMatchesNothing)
{
    // Shown before there are any products, so the same view must later pick up the reload by
    // itself.
    show();
    EXPECT_EQ(view->table(), nullptr);
    // Asks whether the grid would be visible if the view were, so the answer does not depend on
    // the state of the window.
    EXPECT_FALSE(view->grid()->isVisibleTo(view));
    EXPECT_EQ(view->emptyState()->titleLabel()->english(), "No products yet");
    EXPECT_NE(view->emptyState()->action(), nullptr);

    products = {productJson(remoteId(1), "Rice", 60, 20), productJson(remoteId(2), "Atta", 40, 3)};
    reload();
    // Sent as Rice, Atta but listed by name.
    EXPECT_EQ(tableNames(), QStringList({"Atta", "Rice"}));
    typeSearch(QStringLiteral("zzz"));
    EXPECT_EQ(view->table(), nullptr);
    // The wording tells a filter without matches from a catalogue without products, which read "No
    // products yet" above.
    EXPECT_EQ(view->emptyState()->titleLabel()->english(), "No products found");
    ASSERT_NE(view->filterBar()->clearButton(), nullptr);
    QTest::mouseClick(view->filterBar()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(tableNames(), QStringList({"Atta", "Rice"}));
    // Clearing has to empty the field too, or its text would no longer agree with the list.
    EXPECT_EQ(view->searchField()->text(), "");

    // Blanks match everything but still offer "Clear filters".
    typeSearch(QStringLiteral("   "));
    // Three blanks hide neither product, yet the filter counts as set, because the field is not
    // empty and the user needs a way to reset it.
    EXPECT_EQ(tableNames(), QStringList({"Atta", "Rice"}));
    EXPECT_NE(view->filterBar()->clearButton(), nullptr);
}

TEST_F(ProductsWorkspace, FiguresCountTrackedStockAndTheirTapsSetOnlyTheStockLevel)
{
    // Rice has 5 in stock with an alert level of 5, so the limit itself counts as low. Atta at 0
    // is out and not low. Bag is untracked and enters just the total; otherwise two would be out.
    // The value is 60 × 5 + 40 × 0 = 300.
    products = {productJson(remoteId(1), "Rice", 60, 5), productJson(remoteId(2), "Atta", 40, 0),
                productJson(remoteId(3), "Bag", 10, 0, {{"trackStock", false}, {"batchNumber", "B77"}})};
    reload();
    show();
    EXPECT_EQ(view->totalCard()->valueLabel()->text(), "3");
    EXPECT_EQ(view->lowCard()->valueLabel()->text(), "1");
    EXPECT_EQ(view->outCard()->valueLabel()->text(), "1");
    EXPECT_EQ(view->valueCard()->valueLabel()->text(), "₹300");
    EXPECT_FALSE(view->valueCard()->showsArrow());

    typeSearch(QStringLiteral("b77"));  // a batch number finds its product
    EXPECT_EQ(tableNames(), QStringList{"Bag"});
    // Column 4 holds the stock. An untracked product shows a dash and a badge there, not a
    // misleading 0.
    const TableCell stock = view->table()->cellFor(0, 4);
    EXPECT_EQ(stock.text, "—");
    ASSERT_TRUE(stock.badgeBelow);
    EXPECT_EQ(stock.badgeBelow->label.shown(), "Not tracked");

    QTest::mouseClick(view->lowCard(), Qt::LeftButton);
    // The tap sets the stock level and keeps the search. Together they match nothing, since Bag,
    // the product found by "b77", is not tracked and so not low.
    EXPECT_EQ(view->filters().stock, StockFilter::low);
    EXPECT_EQ(view->filters().search, "b77");
    EXPECT_EQ(view->stockField()->shownText(), "Low stock");
    EXPECT_EQ(view->emptyState()->titleLabel()->english(), "No products found");
    // The total's tap lifts the stock level again.
    QTest::mouseClick(view->totalCard(), Qt::LeftButton);
    EXPECT_EQ(view->stockField()->shownText(), "All stock levels");
}

TEST_F(ProductsWorkspace, CategoryAndStockFiltersAndAVanishedCategory)
{
    products = {productJson(remoteId(1), "Rice", 60, 5, {{"category", "Grocery"}}),
                productJson(remoteId(2), "Bulb", 40, 30, {{"category", "Toys"}})};
    reload();
    show();
    choose(view->categoryField(), QStringLiteral("Toys"));
    EXPECT_EQ(tableNames(), QStringList{"Bulb"});
    // The filters combine: Bulb is in Toys, but its 30 in stock is well above the alert level of
    // 5, so nothing is left.
    choose(view->stockField(), QStringLiteral("Low stock"));
    EXPECT_TRUE(tableNames().isEmpty());
    // Lifted again, so that the empty result further down can come from the category alone.
    choose(view->stockField(), QStringLiteral("All stock levels"));

    products = {productJson(remoteId(1), "Rice", 60, 5, {{"category", "Grocery"}})};
    reload();
    // Toys has gone from the catalogue, so the field falls back to "All categories", but the
    // filter still holds Toys and keeps Rice hidden.
    EXPECT_EQ(view->categoryField()->shownText(), "All categories");
    EXPECT_EQ(view->filters().category, "Toys");
    EXPECT_EQ(view->emptyState()->titleLabel()->english(), "No products found");
}

TEST_F(ProductsWorkspace, TheGridHasNoStockForUntrackedProducts)
{
    products = {productJson(remoteId(1), "Rice", 60, 5),
                productJson(remoteId(2), "Bag", 10, 0, {{"trackStock", false}})};
    reload();
    show();
    view->setLayoutMode(CatalogLayout::grid);
    EXPECT_EQ(view->table(), nullptr);
    // An assertion, because the lines below index into the cards.
    ASSERT_EQ(view->grid()->cards().size(), 2);
    EXPECT_EQ(view->grid()->cards()[0]->findChild<QLabel*>("productTileName")->text(), "Bag");
    // The stock label must be missing altogether, not just blank; Bag comes first because the
    // cards are ordered by name.
    EXPECT_EQ(view->grid()->cards()[0]->findChild<QLabel*>("productTileStock"), nullptr);
    // The unit comes from the default "kg" in productJson().
    EXPECT_EQ(view->grid()->cards()[1]->findChild<QLabel*>("productTileStock")->text(), "5 kg");
    view->setLayoutMode(CatalogLayout::table);
    ASSERT_NE(view->table(), nullptr);
    // The table was gone while the grid showed; when it comes back it is sorted by its first
    // column.
    EXPECT_EQ(view->table()->sortColumn(), 0);
}

TEST_F(ProductsWorkspace, ReducingAtZeroWarnsAndDeletingRemovesTheProduct)
{
    products = {productJson(remoteId(1), "Rice", 60, 0), productJson(remoteId(2), "Atta", 40, 3)};
    reload();
    show();
    // reduceStock() works in a detached task. The count taken beforehand tells when that task has
    // ended, and only then does the absence of a dialog prove anything.
    const int running = detachedTasksRunning();
    view->reduceStock(store->productFor(remoteId(1)));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(toasts(ToastTone::warning), QStringList{QStringLiteral("\"Rice\" has no stock to reduce.")});
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());

    // Index 1 is Atta. The record leaves the catalogue itself, so a fetch after the delete cannot
    // bring it back.
    serve("DELETE", "/products/" + remoteId(2), [this](const FakeRequest&) {
        products.removeAt(1);
        return FakeResponse::ok();
    });
    // These extras are kept apart from the product record, under its id, so deleting the product
    // has to clear them separately; the last check of this test looks for that.
    ProductMeta::instance().save(remoteId(2), ProductExtras{.sku = "AT-1"});
    view->remove(store->productFor(remoteId(2)));
    // Deleting asks first, so the test has to answer the question before the request goes out.
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{QStringLiteral("\"Atta\" removed")});
    EXPECT_EQ(AppToast::items().last().title.shown(), "Deleted");
    EXPECT_EQ(tableNames(), QStringList{"Rice"});
    EXPECT_EQ(ProductMeta::instance().of(remoteId(2)).sku, "");
}

TEST_F(ProductsWorkspace, ASelectedProductOpensItsDetailOnceAndAStaleOneNothing)
{
    products = {productJson(remoteId(1), "Rice", 60, 5)};
    reload();
    const int running = detachedTasksRunning();
    // No product has this id, as when a selection outlives its product.
    show(remoteId(9));
    // Waiting for the showing to end matters: checked sooner, the empty layer might just mean that
    // the detail had not opened yet.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the showing has ended
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    // The same view must still accept a valid id after the one it could not find.
    view->selectProduct(remoteId(1));
    auto* detail = openBody<products::ProductDetailBody>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>("productDetailName")->text(), "Rice");
}

TEST_F(ProductsWorkspace, AScannedCodeOpensItsProduct)
{
    products = {productJson(remoteId(1), "Rice", 60, 5, {{"barcode", "8901"}})};
    reload();
    // Answers with the record as it stands at the time of the request, so it matches what reload()
    // fetched.
    serve("GET", "/products/lookup/8901", [this](const FakeRequest&) {
        return FakeResponse::ok(QJsonObject{{"product", record(remoteId(1))}});
    });
    show();
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    auto* scanner = openBody<products::ProductScanner>();
    ASSERT_NE(scanner, nullptr);
    QTest::keyClicks(scanner->field()->editor(), QStringLiteral("8901"));
    // Return sends the typed code off to the lookup route above, and the product it answers with
    // is then opened.
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    auto* detail = openBody<products::ProductDetailBody>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>("productDetailName")->text(), "Rice");
}

// The stock dialog opened from a row's actions, by the keys or by a click on the row's button,
// hands the focus back to that row when it closes, saved or dismissed, so Down and Enter go on
// from there; the focus bar shows when it was closed with a key.
TEST_F(ProductsWorkspace, TheStockDialogGivesTheFocusBackToTheRowThatOpenedIt)
{
    // The names are already in order, so Rice is row 1 of the table, with a row above it and one
    // below for the Down key to reach.
    products = {productJson(remoteId(1), "Atta", 40, 3), productJson(remoteId(2), "Rice", 60, 5),
                productJson(remoteId(3), "Soap", 12, 8)};
    reload();
    // The answer does not touch products, so the same three rows serve all four cases.
    serve("PATCH", "/products/" + remoteId(2) + "/stock", FakeResponse::ok(QJsonObject{{"ok", true}}));
    show();
    auto* rows = static_cast<TableView*>(view->table()->view());
    // Home and Down reach row 1 from wherever the last case left off, and Shift+F10 opens that
    // row's menu of actions.
    const auto byKeys = [&] {
        rows->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(rows, Qt::Key_Home);
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier);
        // A failure here leaves just this lambda; the wait for the dialog in the loop below then
        // fails and ends the test.
        ASSERT_TRUE(spinUntil([&] { return !w.layer->openRoutes().isEmpty(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the first action: Add stock
    };
    // The focus is first moved to the search field, so finding it on the table at the end shows
    // that it was handed over and had not simply stayed there.
    const auto byClick = [&] {
        view->searchField()->findChild<QLineEdit*>()->setFocus();
        // The actions sit in the last column; action 0 of row 1 is the button that adds stock.
        const QRect actions = rows->visualRect(rows->model()->index(1, rows->model()->columnCount() - 1));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionRectIn(actions, 0).center());
    };
    const auto save = [](StockAdjustBody* body) {
        QTest::keyClicks(body->quantityField()->editor(), QStringLiteral("4"));
        QTest::keyClick(body->quantityField()->editor(), Qt::Key_Return);
    };
    // Sent to whatever has the focus, as a real Esc would be.
    const auto dismiss = [](StockAdjustBody*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const auto cancel = [](StockAdjustBody* body) {
        QTest::mouseClick(body->findChild<QWidget*>(QStringLiteral("stockCancel")), Qt::LeftButton);
    };
    // The bar follows the way the dialog was closed, not how it was opened: "click, saved" ends
    // with Return and shows it, while "click, Cancel clicked" ends with the mouse and does not.
    const struct {
        const char* how;
        std::function<void()> open;
        std::function<void(StockAdjustBody*)> close;
        bool bar;
    } cases[] = {
        {"keys, saved", byKeys, save, true},
        {"keys, Esc", byKeys, dismiss, true},
        {"click, saved", byClick, save, true},
        {"click, Cancel clicked", byClick, cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        StockAdjustBody* body = nullptr;
        // Waits for the focus as well as for the dialog, since keys sent before the quantity field
        // has it could miss the dialog.
        ASSERT_TRUE(spinUntil(
            [&] { return (body = openBody<StockAdjustBody>()) && body->quantityField()->editor()->hasFocus(); }));
        EXPECT_EQ(body->reason(), "Purchase") << "the row's first action, Add stock";
        c.close(body);
        ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
        // Waited for separately, as the focus may come back a moment after the dialog has gone.
        ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == rows; }));
        EXPECT_EQ(rows->currentIndex().row(), 1);
        EXPECT_EQ(rows->showsFocusBar(1), c.bar);
        // From row 1, Down must land on row 2 and show the bar there, even when the dialog was
        // closed with the mouse.
        QTest::keyClick(rows, Qt::Key_Down);
        EXPECT_TRUE(rows->showsFocusBar(2)) << "the keys go on from the row";
    }
}

}  // namespace
}  // namespace products_test
