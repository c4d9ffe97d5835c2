// The customer and product pickers: what they list for a search, their rows, the quick add and
// its save against the scripted service.
#include "billing_fixture.h"

#include "features/billing/pickers.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/toast.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace billing_test {
namespace {

using std::chrono::milliseconds;
using testing_support::spinUntil;

// Turns the records into their names in list order, so a comparison checks the order of the
// results as well as which were found.
QStringList names(const QList<PartyPtr>& parties)
{
    QStringList out;
    for (const PartyPtr& p : parties)
        out.append(p->name);
    return out;
}

QStringList names(const QList<ProductPtr>& products)
{
    QStringList out;
    for (const ProductPtr& p : products)
        out.append(p->name);
    return out;
}

// Runs the pickers in a real window over a loaded store. A test opens a picker, drives it by mouse
// or keyboard, waits for done, and then reads the choice from customer or product.
class Pickers : public BillingStoreTest {
protected:
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        // The values are picked so that each search has one clear answer: "9000" is in the phone
        // of c2 alone, "Other" is also a fixed text of the program, and "asha stores" is in lower
        // case to test matching without regard to case.
        setList("/customers", arr(R"([{"_id": "c1", "name": "Tea Stall", "phone": "9876543210", "balance": 1200},
                                       {"_id": "c2", "name": "Other", "phone": "9000000001", "balance": -50},
                                       {"_id": "c3", "name": "asha stores", "phone": "9123400000", "balance": 0}])"));
        // The supplier's phone also starts with 98765, so a search for those digits shows that
        // suppliers are not listed among the customers.
        setList("/suppliers", arr(R"([{"_id": "s1", "name": "Mill Traders", "phone": "9876500000"}])"));
        // "Draft" has no stock, for the out-of-stock badge, and Rice has a barcode and a sku that
        // share no text with its name.
        setList("/products", arr(R"([{"_id": "p1", "name": "Rice 5kg", "category": "Grocery", "price": 320,
                                      "stock": 12, "barcode": "8901", "sku": "RICE-5"},
                                     {"_id": "p2", "name": "Draft", "category": "Stationery", "price": 45, "stock": 0},
                                     {"_id": "p3", "name": "Pen", "category": "Stationery", "price": 10, "stock": 3}])"));
        load();
    }

    // The order matters: the overlays close while their window still exists, the window goes next,
    // and the base fixture is taken down last, because the open pickers were given its store.
    void TearDown() override
    {
        if (window)
            closeAllOverlays(*window);
        window.reset();
        BillingStoreTest::TearDown();
    }

    // Looks in the route opened last, so it finds the quick-add form while that lies over the
    // picker, and the picker again once the form has closed. It gives null when nothing is open or
    // the top route holds another kind of body.
    template <typename Body>
    Body* topBody()
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<Body*>();
    }

    // Clears the old query first, as a picker may be searched more than once in a test, then sends
    // real key presses so the search reacts as it does to a user.
    static void type(AppSearchField* field, const QString& text)
    {
        field->editor()->clear();
        QTest::keyClicks(field->editor(), text);
    }

    // The click goes to the viewport because visualRect gives its coordinates, and an item view
    // takes its mouse events there.
    template <typename T>
    static void clickRow(AppTable<T>* table, int row)
    {
        auto* view = table->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    // Starts the picker without waiting for its answer, which arrives in the callback once the
    // test has made a choice. done is cleared first, so that a result left from an earlier opening
    // is not taken for the new one. The returned pointer is for this opening; a test that opens
    // again must take the new one.
    billing::CustomerPicker* openCustomers()
    {
        done = false;
        QCoro::connect(billing::pickCustomer(&window->widget, store), &window->widget,
                       [this](std::optional<billing::CustomerChoice> choice) {
                           customer = std::move(choice);
                           done = true;
                       });
        return topBody<billing::CustomerPicker>();
    }

    // The same steps as openCustomers, with the answer stored in product. Both share done, so one
    // picker is waited for at a time.
    billing::ProductPicker* openProducts()
    {
        done = false;
        QCoro::connect(billing::pickProduct(&window->widget, store), &window->widget,
                       [this](std::optional<billing::ProductChoice> choice) {
                           product = std::move(choice);
                           done = true;
                       });
        return topBody<billing::ProductPicker>();
    }

    // Held by pointer so that TearDown can destroy the window before the base fixture is taken
    // down.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    std::optional<billing::CustomerChoice> customer;
    std::optional<billing::ProductChoice> product;
    // Kept apart from the optionals because they hold their last value between openings, and an
    // answer may itself be empty.
    bool done = false;
};

// The query is trimmed and matched without regard to case against part of a name or phone. A
// one-off is offered unless the query is empty or is the full name of a party: "tea" lists Tea
// Stall and still offers "tea", while "ASHA STORES" offers nothing more.
TEST_F(Pickers, CustomersAreFoundByNameOrPhoneAndAOneOffOnlyForANewName)
{
    const struct {
        const char* query;
        QStringList customers;
        std::optional<QString> oneOff;
    } cases[] = {
        {"", {"Tea Stall", "Other", "asha stores"}, std::nullopt},
        {"  tea ", {"Tea Stall"}, QStringLiteral("tea")},
        {"98765", {"Tea Stall"}, QStringLiteral("98765")},
        {"ASHA STORES", {"asha stores"}, std::nullopt},  // a customer of that name
        {" mill traders", {}, std::nullopt},  // a supplier of that name, though not listed
        {"Walk-in Ravi ", {}, QStringLiteral("Walk-in Ravi")},  // the case as typed
    };
    for (const auto& c : cases) {
        const billing::CustomerRows rows = billing::customerRows(*store, QString::fromUtf8(c.query));
        EXPECT_EQ(names(rows.customers), c.customers) << c.query;
        EXPECT_EQ(rows.oneOffName, c.oneOff) << c.query;
    }
}

// One query is tried against name, sku, barcode and category. Unlike the customer's one-off, the
// custom item does not give way to an exact name: "Pen" finds the product and is offered as a
// custom item too.
TEST_F(Pickers, ProductsAreFoundByAnyCodeAndACustomItemIsAlwaysOffered)
{
    const struct {
        const char* query;
        QStringList products;
    } cases[] = {
        {"", {"Rice 5kg", "Draft", "Pen"}},
        {"rice-5", {"Rice 5kg"}},  // the sku of the service record
        {"8901", {"Rice 5kg"}},
        {"stationery", {"Draft", "Pen"}},
        {"Pen", {"Pen"}},
    };
    for (const auto& c : cases) {
        const billing::ProductRows rows = billing::productRows(*store, QString::fromUtf8(c.query));
        EXPECT_EQ(names(rows.products), c.products) << c.query;
        EXPECT_EQ(rows.customName.has_value(), !QString::fromUtf8(c.query).isEmpty()) << c.query;
    }
    EXPECT_EQ(billing::productRows(*store, QStringLiteral(" Pen ")).customName, QStringLiteral("Pen"))
        << "offered even on a product's exact name";
}

TEST_F(Pickers, TheCustomerPickerShowsNamesAsTypedAndReturnsTheChoice)
{
    // Hindi is set before the picker opens, so a customer name wrongly treated as a fixed text
    // would show up translated.
    i18n->setCode(QStringLiteral("hi"));
    auto* picker = openCustomers();
    ASSERT_NE(picker, nullptr);
    // isVisibleTo asks whether the row is hidden within the picker, whatever the state of the
    // window around it.
    EXPECT_FALSE(picker->oneOffRow()->isVisibleTo(picker));
    ASSERT_EQ(picker->table()->rows().size(), 3);
    // A customer named like a fixed text is shown as typed, not translated.
    EXPECT_EQ(picker->table()->cellFor(1, 0).text, QStringLiteral("Other"));
    EXPECT_FALSE(picker->table()->cellFor(1, 0).text.translates());
    EXPECT_EQ(picker->table()->cellFor(0, 1).text, QStringLiteral("₹1,200"));

    type(picker->searchField(), QStringLiteral(" walk-in "));
    EXPECT_TRUE(picker->oneOffRow()->isVisibleTo(picker));
    EXPECT_TRUE(picker->emptyState()->isVisibleTo(picker));
    EXPECT_TRUE(picker->oneOffRow()->title().contains(QStringLiteral("\"walk-in\"")))
        << picker->oneOffRow()->title().toStdString();
    QTest::mouseClick(picker->oneOffRow(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(customer);
    // A one-off choice has a name and no party id, which is how the caller tells it from a ledger
    // customer.
    EXPECT_FALSE(customer->partyId);
    EXPECT_EQ(customer->name, QStringLiteral("walk-in"));

    picker = openCustomers();
    type(picker->searchField(), QStringLiteral("9000"));
    ASSERT_EQ(picker->table()->rows().size(), 1);
    clickRow(picker->table(), 0);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->partyId, QStringLiteral("c2"));
    EXPECT_EQ(customer->name, QStringLiteral("Other"));
}

TEST_F(Pickers, TabFromTheSearchReachesTheFirstRowAndEnterOrSpacePicksIt)
{
    // The same path is run once for each key, with a fresh picker each time because a choice ends
    // the one before.
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Space");
        auto* picker = openCustomers();
        ASSERT_NE(picker, nullptr);
        // The picker focuses its search by itself, and the Tab below starts from there, so the
        // test waits for that focus.
        ASSERT_TRUE(spinUntil([&] { return picker->searchField()->editor()->hasFocus(); }));
        // A party's own name: no one-off row above the list.
        type(picker->searchField(), QStringLiteral("Other"));
        ASSERT_FALSE(picker->oneOffRow()->isVisibleTo(picker));
        QTest::keyClick(picker->searchField()->editor(), Qt::Key_Tab);
        QWidget* view = picker->table()->view();
        ASSERT_TRUE(view->hasFocus()) << "one Tab, no stop in between: "
                                      << (QApplication::focusWidget()
                                              ? QApplication::focusWidget()->metaObject()->className()
                                              : "none");
        QTest::keyClick(view, Qt::Key(key));
        ASSERT_TRUE(spinUntil([&] { return done; }));
        ASSERT_TRUE(customer);
        EXPECT_EQ(customer->partyId, QStringLiteral("c2"));
    }
    // A typed new name: Tab reaches the one-off row first.
    auto* picker = openCustomers();
    type(picker->searchField(), QStringLiteral("walk-in"));
    QTest::keyClick(picker->searchField()->editor(), Qt::Key_Tab);
    EXPECT_TRUE(picker->oneOffRow()->hasFocus());
    // hasFocus is Qt's own answer, while focused() is the row's record of it; both are checked so
    // that the keyboard user is also shown where they are.
    EXPECT_TRUE(picker->oneOffRow()->focused());
    QTest::keyClick(picker->oneOffRow(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->name, QStringLiteral("walk-in"));
}

// A part of a ledger customer's name: the list's first customer is the first stop of Tab and of
// Enter in the search, not the one-off row above the list, which is one step back from it (Up or
// Shift+Tab) and Down leads back to the list.
TEST_F(Pickers, WithAListedCustomerTheKeyboardPicksItAndTheOneOffIsAStepBack)
{
    const struct {
        const char* name;
        QList<int> keys;  // pressed in the search, then where the focus is
        std::optional<QString> partyId;
        QString chosenName;
    } cases[] = {
        {"Tab then Enter", {Qt::Key_Tab, Qt::Key_Return}, QStringLiteral("c3"), QStringLiteral("asha stores")},
        {"Enter in the search", {Qt::Key_Return}, QStringLiteral("c3"), QStringLiteral("asha stores")},
        {"Tab, Up, Enter: the one-off",
         {Qt::Key_Tab, Qt::Key_Up, Qt::Key_Return},
         std::nullopt,
         QStringLiteral("asha")},
        {"Tab, Up, Down, Space",
         {Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space},
         QStringLiteral("c3"),
         QStringLiteral("asha stores")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* picker = openCustomers();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(spinUntil([&] { return picker->searchField()->editor()->hasFocus(); }));
        type(picker->searchField(), QStringLiteral("asha"));
        ASSERT_TRUE(picker->oneOffRow()->isVisibleTo(picker)) << "no party is named exactly asha";
        // The focused widget is read again before each key, since the key before may have moved
        // it. For Tab, Up, Enter the keys go to the search, the list and then the one-off row.
        for (int key : c.keys) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key(key));
        }
        ASSERT_TRUE(spinUntil([&] { return done; }));
        ASSERT_TRUE(customer);
        EXPECT_EQ(customer->partyId, c.partyId);
        EXPECT_EQ(customer->name, c.chosenName);
    }
    // Shift+Tab from the first customer reaches the one-off row, showing its focus.
    auto* picker = openCustomers();
    type(picker->searchField(), QStringLiteral("asha"));
    QTest::keyClick(picker->searchField()->editor(), Qt::Key_Tab);
    ASSERT_TRUE(picker->table()->view()->hasFocus());
    // Sent straight to the list, where the focus was just checked to be, so the step back is
    // measured from the first customer.
    QTest::keyClick(picker->table()->view(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(picker->oneOffRow()->hasFocus());
    EXPECT_TRUE(picker->oneOffRow()->focused());
    // Without a listed customer Enter in the search takes the typed name.
    type(picker->searchField(), QStringLiteral("walk-in"));
    QTest::keyClick(picker->searchField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->partyId, std::nullopt);
    EXPECT_EQ(customer->name, QStringLiteral("walk-in"));
}

// Being out of stock is shown as a warning badge in the place where the other rows show their
// price, but it does not block the choice, and the price of 45 still comes back.
TEST_F(Pickers, AnOutOfStockProductCanBeChosenWithItsPrice)
{
    auto* picker = openProducts();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->customRow()->isVisibleTo(picker));
    // Reads the cell's data, not what is painted, so the badge's text and tone can be checked
    // separately.
    const TableCell badge = picker->table()->cellFor(1, 1);
    EXPECT_EQ(badge.text, QStringLiteral("Out of stock"));
    EXPECT_EQ(badge.badgeTone, BadgeTone::danger);
    EXPECT_EQ(picker->table()->cellFor(1, 0).text, QStringLiteral("Draft")) << "a product name is never translated";
    EXPECT_FALSE(picker->table()->cellFor(1, 0).text.translates());
    EXPECT_EQ(picker->table()->cellFor(0, 0).secondary, QStringLiteral("Grocery  ·  12 in stock"));
    EXPECT_EQ(picker->table()->cellFor(0, 1).text, QStringLiteral("₹320"));
    clickRow(picker->table(), 1);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->product, store->productFor(QStringLiteral("p2")));
    EXPECT_EQ(product->price, 45);
    EXPECT_EQ(product->name, QStringLiteral("Draft"));
}

TEST_F(Pickers, QuickAddChecksItsFields)
{
    // One text is tried in all three fields, because they differ in what they accept: "1.5" is a
    // fine price but not a stock count, "-1" passes as a name alone, and "0" is valid for each.
    const struct {
        const char* text;
        bool name, price, stock;  // valid as each field
    } cases[] = {
        {"", false, false, false},   {"  ", false, false, false}, {"0", true, true, true},
        {"1.5", true, true, false},  {"-1", true, false, false},  {"12", true, true, true},
        {"abc", true, false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Each check returns an error or nothing, so the negation turns it into "valid" to match
        // the table.
        EXPECT_EQ(!billing::quickAddNameError(text), c.name) << c.text;
        EXPECT_EQ(!billing::quickAddPriceError(text), c.price) << c.text;
        EXPECT_EQ(!billing::quickAddStockError(text), c.stock) << c.text;
    }
    EXPECT_EQ(billing::quickAddPriceError(QString())->english(), QStringLiteral("Enter a valid price"));
    EXPECT_EQ(billing::quickAddStockError(QStringLiteral("1.5"))->english(), QStringLiteral("Enter a whole number"));
    EXPECT_EQ(billing::quickAddNameError(QString())->english(), QStringLiteral("Enter a product name"));
}

TEST_F(Pickers, AQuickAddedProductIsSavedAndReturnedWithTheServiceId)
{
    int posts = 0;
    // The first save is refused and the next one echoes the sent body with an id and a barcode
    // added, as the service would assign them. posts also lets the test see that a request has
    // arrived.
    serve("POST", "/products", [&](const FakeRequest& request) {
        if (++posts == 1)
            return FakeResponse::refuse(400, QStringLiteral("Product name already exists"));
        QJsonObject saved = request.json();
        saved.insert("_id", rid(77));
        saved.insert("barcode", "MN0077");
        return FakeResponse::ok(QJsonObject{{"product", saved}});
    });
    auto* picker = openProducts();
    ASSERT_NE(picker, nullptr);
    type(picker->searchField(), QStringLiteral(" Gift box "));

    // One pass through the form: it opens with the trimmed search text as the name and a stock of
    // 0, is submitted once without a price to see the error, then again with the price given.
    const auto addOnce = [&](const QString& price) {
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        billing::QuickAddForm* form = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (form = topBody<billing::QuickAddForm>()) != nullptr; }));
        if (!form)
            return;
        EXPECT_EQ(form->nameField()->text(), QStringLiteral("Gift box"));
        EXPECT_EQ(form->stockField()->text(), QStringLiteral("0"));
        // The button is looked up from the route, not from the form body.
        auto* submit = window->layer->openRoutes().last()->findChild<AppButton*>(QStringLiteral("quickAddSubmit"));
        QTest::mouseClick(submit, Qt::LeftButton);
        EXPECT_EQ(form->priceField()->errorText(), QStringLiteral("Enter a valid price")) << "an empty price";
        form->priceField()->setText(price);
        QTest::mouseClick(submit, Qt::LeftButton);
    };

    // The service refuses the first: an error toast, the picker stays with its search.
    addOnce(QStringLiteral("0"));
    // Waits for the toast as well as the request, because the refusal is shown after the service
    // has answered. A count of exactly 1 also shows that the submit without a price sent nothing.
    ASSERT_TRUE(spinUntil([&] { return posts == 1 && !AppToast::items().isEmpty(); }));
    EXPECT_EQ(AppToast::items().last().message.shown(), QStringLiteral("Product name already exists"));
    EXPECT_FALSE(done);
    // The same picker must be on top again, not a new one, with its search kept as typed, spaces
    // included, so the user can try once more.
    ASSERT_EQ(topBody<billing::ProductPicker>(), picker);
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral(" Gift box "));

    addOnce(QStringLiteral("25"));
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // A quick-added item comes back with a product record, whose id is the one the service gave.
    ASSERT_TRUE(product && product->product);
    EXPECT_EQ(product->product->id, rid(77));
    EXPECT_EQ(product->name, QStringLiteral("Gift box"));
    EXPECT_EQ(product->price, 25);
    // The last change is the accepted save. The whole body is compared, so an added or dropped
    // field fails too. The form's price goes out as both price and rate, and the category, unit
    // and low-stock alert were never typed in this test.
    const QJsonObject body = changesTo("/products").last().json();
    EXPECT_EQ(body, obj(R"({"description": "", "sku": "", "hsnCode": "", "barcode": null, "unit": "unit",
                            "gstRate": 0, "purchasePrice": 0, "trackStock": true, "batchNumber": "",
                            "expiryDate": null, "name": "Gift box", "category": "General", "price": 25,
                            "rate": 25, "stock": 0, "lowStockAlert": 10})"));
}

}  // namespace
}  // namespace billing_test
