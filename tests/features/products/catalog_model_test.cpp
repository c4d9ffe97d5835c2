// The catalogue's figures, filters and grid, and the rules of the form, the stock dialog and the
// detail, without widgets.
#include "features/products/catalog_model.h"
#include "features/products/detail_model.h"
#include "features/products/product_form_rules.h"
#include "features/products/stock_dialog.h"

#include "products_fixture.h"

#include "support/shown_text.h"
#include "ui/tokens/format.h"

namespace products_test {
namespace {

using namespace products;

// Saves the extras under the id before building the product, because the extras live in
// ProductMeta and not in the Product. Default extras are saved too, so reusing an id replaces what
// an earlier call left there. The price is fixed at 10, as the filters tested with it do not look
// at price.
ProductPtr product(const QString& id, const QString& name, qint64 stock, qint64 lowStockAt, ProductExtras extras = {},
                   const QString& category = QStringLiteral("Grocery"))
{
    ProductMeta::instance().save(id, std::move(extras));
    return std::make_shared<Product>(category, id, name, 10, stock, lowStockAt);
}

// Keeps the list's order, so comparing the result checks the sorting as well as the selection.
QStringList names(const QList<ProductPtr>& list)
{
    QStringList out;
    for (const ProductPtr& p : list)
        out.append(p->name);
    return out;
}

// Adds nothing to the base fixture. It serves the tests that need the store, the saved extras or
// the test clock, while rules that depend on their arguments alone use plain TEST.
class CatalogModel : public ProductsFixture {};

TEST_F(CatalogModel, StatsLeaveUntrackedProductsOutOfLowAndOutButCountTheirValue)
{
    products = {productJson(remoteId(1), "Rice", 50, 5),  // low: at the threshold
                productJson(remoteId(2), "Dal", 100, 6),  // ok: one above
                productJson(remoteId(3), "Salt", 20, 0),  // out
                productJson(remoteId(4), "Soap", 30, -2),  // out below 0
                productJson(remoteId(5), "Bag", 10, 0, {{"trackStock", false}}),
                productJson(remoteId(6), "Pen", 5, 3, {{"trackStock", false}})};
    reload();
    const CatalogStats stats = catalogStats(*store);
    EXPECT_EQ(stats.total, 6);
    // Rice counts as low, Salt and Soap as out. Bag at 0 and Pen at 3 would fall in these groups
    // by their numbers but are not tracked.
    EXPECT_EQ(stats.low, 1);
    EXPECT_EQ(stats.out, 2);
    // Works out as 250 + 600 - 60 + 15 = 805. A stock below zero lowers the total, and the
    // untracked Pen still adds its 15.
    EXPECT_DOUBLE_EQ(stats.value, 50 * 5 + 100 * 6 + 30 * -2 + 5 * 3);
}

TEST_F(CatalogModel, FiltersBySearchCategoryAndStockLevelSortedByName)
{
    // One product for each stock state against a threshold of 5: rice with 20 is in stock, Atta
    // with 2 is low, Bulb with 0 is out, and Case is untracked despite its 9. The categories of
    // Bulb and Case differ only in case, which shows that the category filter compares exactly.
    const QList<ProductPtr> all{
        product("a", "rice", 20, 5, ProductExtras{.sku = "RIC-1", .batchNumber = "B2411"}),
        product("b", "Atta", 2, 5, ProductExtras{.hsn = "1101"}),
        product("c", "Bulb", 0, 5, ProductExtras{.barcode = "8901"}, "Electronics"),
        product("d", "Case", 9, 5, ProductExtras{.trackStock = false}, "electronics"),
    };
    // Search text is trimmed and compared without regard to case, so " b2411 " finds batch B2411.
    // A category that no product has gives an empty list and does not fall back to everything.
    const struct {
        const char* what;
        CatalogFilters filters;
        QStringList shown;
    } cases[] = {
        {"everything, by lower-cased name", {}, {"Atta", "Bulb", "Case", "rice"}},
        {"spaces match all", {.search = "   "}, {"Atta", "Bulb", "Case", "rice"}},
        {"a batch number", {.search = " b2411 "}, {"rice"}},
        {"an HSN code", {.search = "1101"}, {"Atta"}},
        {"the extras' barcode", {.search = "8901"}, {"Bulb"}},
        {"a category, exactly", {.category = "Electronics"}, {"Bulb"}},
        {"low", {.stock = StockFilter::low}, {"Atta"}},
        {"out", {.stock = StockFilter::out}, {"Bulb"}},
        {"in stock", {.stock = StockFilter::ok}, {"rice"}},
        {"not tracked", {.stock = StockFilter::notTracked}, {"Case"}},
        {"a vanished category", {.category = "Toys"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(visibleProducts(all, c.filters)), c.shown) << c.what;
    // Spaces alone count as a filter here even though they hide no product, so isFiltered() does
    // not tell whether the list was narrowed.
    EXPECT_TRUE((CatalogFilters{.search = "  "}).isFiltered());
    EXPECT_FALSE(CatalogFilters{}.isFiltered());
}

TEST(CatalogGrid, ColumnsComeFromTheWidthInWholeUnits)
{
    // The figures fit one column for each 230 units, at least two, with gaps of 14 and fractions
    // dropped. At 1400 that is 6 columns and (1400 - 5 * 14) / 6 = 221.67, so 221. The pair 689
    // and 690 sits on either side of the step from two columns to three.
    const struct {
        int width;
        int columns;
        int card;
    } cases[] = {{459, 2, 222}, {689, 2, 337}, {690, 3, 220}, {1400, 6, 221}, {300, 2, 143}};
    for (const auto& c : cases) {
        EXPECT_EQ(gridColumns(c.width), c.columns) << c.width;
        EXPECT_EQ(gridCardWidth(c.width), c.card) << c.width;
    }
}

TEST_F(CatalogModel, FormStartsFromTheProductOrTheShopsMostUsedCategory)
{
    // With no products there is no most used category, so the form falls back to "Other".
    EXPECT_EQ(initialFields(*store, nullptr).category, "Other");
    products = {productJson(remoteId(1), "A", 1, 1, {{"category", "Dairy"}}),
                productJson(remoteId(2), "B", 1, 1, {{"category", "Snacks"}}),
                productJson(remoteId(3), "C", 1, 1, {{"category", "Snacks"}}),
                productJson(remoteId(4), "D", 1, 1, {{"category", "Dairy"}}),
                productJson(remoteId(5), "E", 1, 1,
                            {{"category", ""},
                             {"unit", "bag"},
                             {"price", 99.5},
                             {"purchasePrice", 0},
                             {"gstRate", 12.5},
                             {"sku", "S-1"},
                             {"trackStock", false},
                             {"lowStockAlert", 7},
                             {"barcode", "X1"}})};
    reload();
    // A null product means a new one, so the fields take defaults, and the category comes from
    // counting the shop's products: Dairy and Snacks have two each.
    const ProductFields fresh = initialFields(*store, nullptr);
    EXPECT_EQ(fresh.category, "Dairy");  // a tie: the one met first
    EXPECT_EQ(fresh.gst, "0");
    EXPECT_EQ(fresh.stock, "0");
    EXPECT_EQ(fresh.lowStockAt, "5");
    EXPECT_EQ(fresh.unit, "unit");
    EXPECT_TRUE(fresh.track);

    // The raw pointer is good for this call because the temporary shared pointer lives until the
    // end of the full expression. An edited product keeps its own empty category and does not take
    // the shop's most used one.
    const ProductFields edited = initialFields(*store, store->productFor(remoteId(5)).get());
    EXPECT_EQ(edited.category, "");
    EXPECT_EQ(edited.unit, "unit");  // not one of the ten
    EXPECT_EQ(edited.salePrice, "99.5");
    // A purchase price of 0 is shown as an empty field.
    EXPECT_EQ(edited.purchasePrice, "");
    EXPECT_EQ(edited.gst, "12.5");
    EXPECT_EQ(edited.sku, "S-1");
    EXPECT_EQ(edited.barcode, "X1");
    EXPECT_EQ(edited.lowStockAt, "7");
    EXPECT_FALSE(edited.track);
}

TEST(ProductFormRules, ValidationMessages)
{
    using Check = std::optional<UiText> (*)(const QString&);
    // The checks share one signature so that a single table can hold them, and nullopt means the
    // text is accepted. An empty sale price is refused while an empty purchase price or stock
    // passes. Limits are tested on both sides: 100 against 100.5 for GST, 100000000 against one
    // more for stock. Characters 9 and 127 are a tab and a delete, both control characters.
    const struct {
        const char* field;
        Check check;
        QString text;
        std::optional<QString> message;
    } cases[] = {
        {"name", checkName, "  ", QStringLiteral("Product name is required")},
        {"name", checkName, "Rice", std::nullopt},
        {"sale", checkSalePrice, "", QStringLiteral("Required")},
        {"sale", checkSalePrice, ".", QStringLiteral("Invalid")},
        {"sale", checkSalePrice, "1.2.3", QStringLiteral("Invalid")},
        {"sale", checkSalePrice, "0.5", std::nullopt},
        {"purchase", checkPurchasePrice, "", std::nullopt},
        {"purchase", checkPurchasePrice, "..", QStringLiteral("Invalid number")},
        {"gst", checkGst, "100", std::nullopt},
        {"gst", checkGst, "100.5", QStringLiteral("Enter 0 to 100")},
        {"gst", checkGst, ".", QStringLiteral("Invalid")},
        {"stock", checkStock, "", std::nullopt},
        {"stock", checkStock, "100000000", std::nullopt},
        {"stock", checkStock, "100000001", QStringLiteral("Enter a valid quantity")},
        {"barcode", checkBarcode, "ABC-1", std::nullopt},
        {"barcode", checkBarcode, QStringLiteral("AB") + QChar(9), QStringLiteral("Enter a valid product code.")},
        {"barcode", checkBarcode, QStringLiteral("AB") + QChar(127), QStringLiteral("Enter a valid product code.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::shown(c.check(c.text)), c.message) << c.field << " '" << c.text.toStdString() << "'";
}

TEST(ProductFormRules, PricingHints)
{
    // Each half is the rate divided by two with its decimals kept, so 12.5 gives 6.25 and 6.25.
    EXPECT_EQ(gstSplitLine("18").shown(), "GST (CGST 9% + SGST 9%)");
    EXPECT_EQ(gstSplitLine("5").shown(), "GST (CGST 2.5% + SGST 2.5%)");
    EXPECT_EQ(gstSplitLine("12.5").shown(), "GST (CGST 6.25% + SGST 6.25%)");
    EXPECT_EQ(gstSplitLine("").shown(), "");
    // The sale price comes first, then the cost: 90 - 100 = -10, and -10 / 100 is -10%. With a
    // cost of zero or none there is nothing to take a percentage of, so the line is empty.
    EXPECT_EQ(marginLine("90", "100", "kg").shown(), "Margin -₹10 per kg (-10% on cost)");
    EXPECT_EQ(marginLine("90", "0", "kg").shown(), "");
    EXPECT_EQ(marginLine("90", "", "kg").shown(), "");
}

TEST(StockQuantity, ValidationInOrder)
{
    // The number itself is checked first, then the upper limit, then the stock. Stock matters only
    // when taking away: adding 1000000 to a stock of 10 passes, while taking 11 from 10 is
    // refused. A product that has vanished counts as having stock 0, so even 1 is too many.
    const struct {
        QString text;
        bool add;
        qint64 stock;
        std::optional<QString> message;
    } cases[] = {
        {"", true, 10, QStringLiteral("Enter a valid quantity")},
        {"0", true, 10, QStringLiteral("Enter a valid quantity")},
        {"1000000", true, 10, std::nullopt},
        {"1000001", true, 10, QStringLiteral("Enter at most 1,000,000")},
        {"10", false, 10, std::nullopt},  // exactly the stock
        {"11", false, 10, QStringLiteral("Cannot exceed current stock")},  // one more
        {"1", false, 0, QStringLiteral("Cannot exceed current stock")},  // a vanished product
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::shown(checkStockQuantity(c.text, c.add, c.stock)), c.message)
            << c.text.toStdString();
    EXPECT_EQ(stockReasons(true), QStringList({"Purchase", "Return", "Adjustment", "Other"}));
    EXPECT_EQ(stockReasons(false), QStringList({"Sale", "Damage/Loss", "Adjustment", "Other"}));
}

TEST_F(CatalogModel, DetailMarginGstAndExpiry)
{
    // The percentage is based on the purchase price: 5 - 8 = -3, and -3 / 8 = -37.5%, shown as
    // -38%. A purchase price of 0 gives no margin at all.
    const struct {
        double sale;
        double purchase;
        std::optional<QString> text;
    } margins[] = {
        {90, 100, QStringLiteral("-₹10 (-10% on cost)")},
        {150, 100, QStringLiteral("₹50 (50% on cost)")},
        {5, 8, QStringLiteral("-₹3 (-38% on cost)")},  // -37.5 rounds away from zero
        {90, 0, std::nullopt},
    };
    for (const auto& m : margins) {
        const auto margin = marginOf(m.sale, m.purchase);
        // Both sides are made optional strings, so a missing margin can be compared with nullopt
        // without reading through an empty optional.
        EXPECT_EQ(margin ? std::optional<QString>(marginText(*margin)) : std::nullopt, m.text) << m.sale;
    }
    EXPECT_EQ(gstBreakdown(18), "CGST 9% + SGST 9%");
    EXPECT_EQ(gstBreakdown(5), "CGST 2.5% + SGST 2.5%");

    // Taken from the test clock, so the day offsets below do not depend on the date of the run.
    const QDate today = doubles.clock->today();
    // The warning covers today up to and including day 30. A product that expires today is still
    // "Expiring soon" and turns "Expired" the day after, while day 31 has no suffix.
    const struct {
        int days;
        QString suffix;
    } expiries[] = {{0, " (Expiring soon)"}, {-1, " (Expired)"}, {30, " (Expiring soon)"}, {31, ""}};
    for (const auto& e : expiries) {
        const QDate day = today.addDays(e.days);
        EXPECT_EQ(expiryText(ProductExtras{.expiryDate = day}), formatDate(day) + e.suffix) << e.days;
    }
    EXPECT_EQ(expiryText(ProductExtras{}), "Not set");
}

TEST(StockHistory, ReasonsInFirstOrderAndTheFilterFallsBackToAll)
{
    QList<StockMovement> movements;
    for (const char* reason : {"Sale", "Purchase", "Sale", "Damage"})
        movements.append(StockMovement{.reason = QString::fromLatin1(reason)});
    // "Sale" occurs twice but is offered once, at the place where it was first met, after the
    // added "All".
    const QStringList choices = historyReasons(movements);
    EXPECT_EQ(choices, QStringList({"All", "Sale", "Purchase", "Damage"}));
    EXPECT_EQ(movementsWithReason(movements, "Sale").size(), 2);
    // No movement has the reason "Return", so a filter still set to it falls back to "All" and
    // would not leave the list empty.
    EXPECT_EQ(effectiveReason("Return", choices), "All");
    // Zero takes a plus sign, as an increase would.
    EXPECT_EQ(changeText(0, "kg"), "+0 kg");
    EXPECT_EQ(changeText(-3, "kg"), "-3 kg");
}

}  // namespace
}  // namespace products_test
