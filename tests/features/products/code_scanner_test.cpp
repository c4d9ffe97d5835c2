// The product code scanner and the store's code lookup on a scripted service.
#include "features/products/code_scanner.h"
#include "features/products/products.h"

#include "support/gtest_printers.h"
#include "support/json_literal.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"

#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"

#include <QLineEdit>
#include <QTest>

namespace state_test {
namespace {

using std::chrono::milliseconds;
using testing_support::spinUntil;

TEST(ScannedCode, TrimmedShortAndFreeOfControlCharacters)
{
    // Spaces around the code are removed before its length is measured: 64 sevens between two
    // spaces are 66 characters and still pass. 65 sevens are refused, not cut. A slash or a hash
    // is accepted here, since the lookup encodes them.
    const struct {
        QString typed;
        std::optional<QString> code;
    } cases[] = {
        {QStringLiteral("  ABC-123  "), QStringLiteral("ABC-123")},
        {QString(64, QLatin1Char('7')), QString(64, QLatin1Char('7'))},
        {QStringLiteral(" ") + QString(64, QLatin1Char('7')) + QStringLiteral(" "), QString(64, QLatin1Char('7'))},
        {QString(65, QLatin1Char('7')), std::nullopt},
        {QStringLiteral("AB\tC"), std::nullopt},
        {QStringLiteral("AB") + QChar(127), std::nullopt},
        {QStringLiteral("    "), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("a/b#c"), QStringLiteral("a/b#c")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(products::scannedCode(c.typed), c.code) << c.typed.toStdString();
}

// Adds a window to the store fixture, created by the first openScan(), so a test that talks to the
// store alone runs without one.
class CodeLookup : public StoreTest {
protected:
    void TearDown() override
    {
        // Overlays go first, then the window, then the store fixture. An open scanner works on the
        // store, so it has to be gone before the base class tears that down.
        if (window)
            closeAllOverlays(*window);
        window.reset();
        StoreTest::TearDown();
    }

    // Starts a scan and returns its sheet, or null if none is open. The window is reused between
    // calls and the last result is cleared, but completions keeps counting across scans.
    products::ProductScanner* openScan()
    {
        if (!window)
            window = std::make_unique<MainWindow>();
        done = false;
        found = nullptr;
        QCoro::connect(scanCatalogProduct(&window->widget, store), &window->widget, [this](ProductPtr product) {
            found = std::move(product);
            ++completions;
            done = true;
        });
        // Looked up once, without waiting, so the sheet must already be on the layer when
        // scanCatalogProduct first hands back control.
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<products::ProductScanner*>();
    }

    // Lists the error toasts present now, so one that was dismissed no longer counts.
    QStringList errorToasts() const
    {
        QStringList out;
        for (const ToastData& toast : AppToast::items()) {
            if (toast.tone == ToastTone::error)
                out.append(toast.message.shown());
        }
        return out;
    }

    std::unique_ptr<MainWindow> window;
    ProductPtr found;
    bool done = false;
    // Counts the callback's runs. A scan that finished twice would show here as 2, while done
    // would look the same either way.
    int completions = 0;
};

TEST_F(CodeLookup, TheStoreRefusesDotSegmentsAndAnswersWithoutAProduct)
{
    // In a URL path "." and ".." are steps and not names, so such a code could turn the lookup
    // into a request for another path. The spaced " .. " shows that trimming comes before this
    // check.
    for (const QString& dots : {QStringLiteral("."), QStringLiteral(" .. ")}) {
        EXPECT_EQ(stateMessage([&] { runSync(store->lookupProductCode(dots)); }),
                  QStringLiteral("Enter a valid product barcode or SKU."))
            << dots.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is sent for a dot segment";

    // Both answers report success but hold no usable product: X1 lacks an id, X2 has no product at
    // all. Each is treated as a code that was not found.
    serve("GET", "/products/lookup/X1", FakeResponse::ok(obj(R"({"product": {"name": "No id"}})")));
    serve("GET", "/products/lookup/X2", FakeResponse::ok(obj(R"({"items": []})")));
    for (const char* code : {"X1", "X2"}) {
        EXPECT_EQ(stateMessage([&] { runSync(store->lookupProductCode(QString::fromLatin1(code))); }),
                  QStringLiteral("No product found for this code."))
            << code;
    }
    EXPECT_TRUE(store->products().isEmpty()) << "no product with an empty id joins the store";

    // Giving a product a code: an answer without a product id is an incomplete save.
    serveList("/products", "products", {QJsonArray{obj(R"({"_id": "p1", "name": "Rice"})")}});
    runSync(store->refresh());
    serve("POST", "/products/p1/barcode", FakeResponse::ok(obj(R"({"product": {"barcode": "MN01"}})")));
    EXPECT_EQ(stateMessage([&] { runSync(store->ensureProductBarcode(store->products()[0])); }),
              QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
    // The incomplete answer must neither replace the product already in the store nor add a second
    // one.
    ASSERT_EQ(store->products().size(), 1);
    EXPECT_EQ(store->products()[0]->id, QStringLiteral("p1"));
}

TEST_F(CodeLookup, AScannedCodeIsLookedUpOnceAsOneEncodedSegment)
{
    // The slash and the hash must arrive encoded. Left as they are, the slash would split the code
    // into two path segments and the hash would start a fragment, which is not sent to the server.
    serve("GET", "/products/lookup/a%2Fb%23c", FakeResponse::ok(obj(R"({"product": {"_id": "p9", "name": "Pen"}})")));
    auto* scanner = openScan();
    ASSERT_NE(scanner, nullptr);
    // The keys should reach the editor only once it has the focus, as they would for a user.
    ASSERT_TRUE(spinUntil([&] { return scanner->field()->editor()->hasFocus(); }));

    // Blank: the error shows; typing removes it.
    QTest::keyClicks(scanner->field()->editor(), QStringLiteral("   "));
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    EXPECT_TRUE(scanner->errorLabel()->isVisibleTo(scanner));
    EXPECT_EQ(scanner->errorLabel()->text(),
              QStringLiteral("Enter a valid product barcode or SKU (up to 64 characters)."));
    // The three spaces typed before are still in the field, so the code has spaces on both sides
    // and is trimmed before the lookup.
    QTest::keyClicks(scanner->field()->editor(), QStringLiteral("a/b#c "));
    EXPECT_FALSE(scanner->errorLabel()->isVisibleTo(scanner));

    // A scanner that ends with Enter twice in a row.
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    // Arrives while the first lookup is still under way and must not start another.
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, QStringLiteral("p9"));
    // Compares pointers: the scan hands back the store's own object and not a copy with the same
    // id.
    EXPECT_EQ(found, store->productFor(QStringLiteral("p9")));
    EXPECT_EQ(count("GET", "/products/lookup/a%2Fb%23c"), 1);
    // Counts requests of every kind, so it also shows that the blank attempt sent nothing.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(CodeLookup, ALongScanIsCutToSixtyFourCharacters)
{
    const QString code(64, QLatin1Char('8'));
    serve("GET", "/products/lookup/" + code, FakeResponse::ok(obj(R"({"product": {"_id": "p8"}})")));
    auto* scanner = openScan();
    ASSERT_NE(scanner, nullptr);
    // Types 67 characters, of which the field keeps the first 64. The cut happens during typing,
    // so the length check that refuses 65 characters is not reached. The answer has an id but no
    // name, which is enough for a product.
    QTest::keyClicks(scanner->field()->editor(), code + QStringLiteral("999"));
    EXPECT_EQ(scanner->field()->text(), code);
    QTest::mouseClick(scanner->useButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, QStringLiteral("p8"));
}

TEST_F(CodeLookup, AFailedLookupIsAToastAndNothing)
{
    serve("GET", "/products/lookup/NOPE",
          FakeResponse::json(404, obj(R"({"success": false, "message": "Product not found for this code"})")));
    auto* scanner = openScan();
    ASSERT_NE(scanner, nullptr);
    QTest::keyClicks(scanner->field()->editor(), QStringLiteral("NOPE"));
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    // A failed lookup also completes the scan, with a null product, so callers have to test the
    // result.
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(errorToasts(), QStringList{"Product not found for this code"});
    EXPECT_TRUE(store->products().isEmpty());

    // Dismissed: nothing, no toast, no request.
    AppToast::dismiss(AppToast::items().first().id);
    // The earlier toast was dismissed first, so an empty list below means that closing the sheet
    // raised none of its own.
    openScan();
    closeOverlay(window->layer->openRoutes().last());
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(errorToasts().isEmpty());
    // The one request is the failed lookup from the first half.
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
}  // namespace state_test
