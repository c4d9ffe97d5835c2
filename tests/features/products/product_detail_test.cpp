// The product detail sheet and the QR labels it opens.
#include "features/products/product_detail.h"
#include "features/products/product_labels.h"
#include "features/products/products.h"

#include "products_fixture.h"
#include "support/focus_look.h"
#include "support/key_name.h"
#include "support/qr_reader.h"

#include "core/detached_task.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"
#include "ui/tr.h"
#include "support/detached_tasks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace products_test {
namespace {

using products::DetailTab;
using products::InfoRow;
using products::ProductDetailBody;
using products::ProductLabelsBody;

class ProductDetail : public ProductsFixture {
protected:
    // The sheet is started without waiting for it to end, as the test has to work in it while it
    // is open. Callers check the body for null before they use it.
    ProductDetailBody* open(const QString& id)
    {
        runDetached(showProductDetail(&w.widget, store, id), QStringLiteral("test detail"));
        return openBody<ProductDetailBody>();
    }

    // Finds a row by its object name and gives its value label, or null when the sheet has no such
    // row. A test can so tell a row left out from one with an empty text.
    static QLabel* value(ProductDetailBody* body, const char* row)
    {
        auto* info = body->content()->findChild<InfoRow*>(QString::fromLatin1(row));
        return info ? info->valueView() : nullptr;
    }

    // Looked up again at each call, so a table made anew by a reload or a change of tab is the one
    // that gets counted.
    static AppTableBase* movementsTable(ProductDetailBody* body)
    {
        return body->content()->findChild<AppTableBase*>(QStringLiteral("productMovements"));
    }
};

TEST_F(ProductDetail, PricingRowsAndTheStockButtons)
{
    // Rice sells below its cost and has run out, Dal sells above its cost and is not tracked, and
    // Salt has no purchase price. Each takes another way through the margin and stock rows.
    products = {productJson(remoteId(1), "Rice", 90, 0, {{"purchasePrice", 100}, {"gstRate", 18}}),
                productJson(remoteId(2), "Dal", 150, 4, {{"purchasePrice", 100}, {"trackStock", false}}),
                productJson(remoteId(3), "Salt", 20, 4)};
    // The store takes its products from the fake service, so the lists have to be filled before
    // this call and the sheet opened after it.
    reload();
    ProductDetailBody* rice = open(remoteId(1));
    ASSERT_NE(rice, nullptr);
    // The margin is 90 - 100 = -10, and the percentage is of the cost: -10 / 100 is -10%. Taken
    // from the sale price it would be about -11%.
    EXPECT_EQ(value(rice, "productDetailMargin")->text(), "-₹10 (-10% on cost)");
    EXPECT_EQ(value(rice, "productDetailMargin")->palette().color(QPalette::WindowText), AppColors::danger);
    // The rate of 18 is shown as two equal halves of 9.
    EXPECT_EQ(value(rice, "productDetailGst")->text(), "CGST 9% + SGST 9%");
    EXPECT_EQ(value(rice, "productDetailStock")->text(), "0 kg");
    auto* out = rice->content()->findChild<AppButton*>("productDetailStockOut");
    auto* in = rice->content()->findChild<AppButton*>("productDetailStockIn");
    // With a stock of 0 there is nothing to take out, so only the button for stock coming in can
    // be pressed.
    EXPECT_FALSE(out->isActionable());
    EXPECT_TRUE(in->isActionable());
    EXPECT_EQ(rice->content()->findChild<AppButton*>("productDetailLabels")->label(), "Generate product QR labels");
    w.layer->openRoutes().last()->close();
    // The closed sheet has to be gone before the next one opens, so that the next body found, and
    // the last route, belong to the new product.
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));

    ProductDetailBody* dal = open(remoteId(2));
    ASSERT_NE(dal, nullptr);
    EXPECT_EQ(value(dal, "productDetailMargin")->text(), "₹50 (50% on cost)");
    EXPECT_EQ(value(dal, "productDetailMargin")->palette().color(QPalette::WindowText), AppColors::success);
    // Dal has a stock of 4 in its record, but with tracking off the row shows words in the muted
    // colour and not the number.
    EXPECT_EQ(value(dal, "productDetailStock")->text(), "Not tracked");
    EXPECT_EQ(value(dal, "productDetailStock")->palette().color(QPalette::WindowText), AppColors::muted);
    EXPECT_EQ(value(dal, "productDetailGst")->text(), "No GST");
    w.layer->openRoutes().last()->close();
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));

    ProductDetailBody* salt = open(remoteId(3));
    ASSERT_NE(salt, nullptr);
    EXPECT_EQ(value(salt, "productDetailMargin"), nullptr);  // no purchase price
}

// Stock × price rounded once to the paisa, a half away from zero, as the insights add it up.
TEST_F(ProductDetail, TheStockValueIsStockTimesPriceRoundedOnce)
{
    // Rounding the price first would give other sums: 1.01 × 3 is 3.03 and not 3.02, 100 × 7 is
    // 700 and not 699.97, and 0.13 × 2 is 0.26 and not 0.25. The price 2.675 is held in a double
    // as slightly less than that, so rounding the raw product would show 2.67.
    const struct {
        double price;
        qint64 stock;
        const char* shown;
    } cases[] = {
        {1.005, 3, "₹3.02"},  // 3.015
        {99.995, 7, "₹699.97"},  // 699.965
        {0.125, 2, "₹0.25"},    {2.675, 1, "₹2.68"}, {45, 0, "₹0"},
    };
    products = QJsonArray();
    // The ids start at 1, so case i is the product with remoteId(i + 1) here and in the loop
    // below.
    for (int i = 0; i < int(std::size(cases)); ++i)
        products.append(productJson(remoteId(i + 1), QStringLiteral("P%1").arg(i), cases[i].price, cases[i].stock));
    reload();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ProductDetailBody* body = open(remoteId(i + 1));
        ASSERT_NE(body, nullptr);
        // A missing row gives null, so the label is checked before its text is read.
        ASSERT_NE(value(body, "productDetailStockValue"), nullptr);
        EXPECT_EQ(value(body, "productDetailStockValue")->text(), QString::fromUtf8(cases[i].shown)) << cases[i].price;
        w.layer->openRoutes().last()->close();
        ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
    }
}

TEST_F(ProductDetail, HistoryFilterFallsBackToAllAndAVanishedProductIsNotFound)
{
    products = {productJson(remoteId(1), "Rice", 90, 6)};
    // Four movements, the newest first, with just one of them marked as damage. The first tab has
    // to leave one out, and the damage filter has to leave one in.
    movements = {movementJson(remoteId(1), -3, 10, "sale", "2026-01-14T10:00:00Z"),
                 movementJson(remoteId(1), -1, 11, "damage", "2026-01-13T10:00:00Z", "wet"),
                 movementJson(remoteId(1), 5, 6, "purchase", "2026-01-12T10:00:00Z"),
                 movementJson(remoteId(1), 0, 6, "adjustment", "2026-01-11T10:00:00Z")};
    reload();
    ProductDetailBody* body = open(remoteId(1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(movementsTable(body)->displayOrder().size(), 3);  // the three newest
    auto* tabs = body->content()->findChild<SegmentedTabsBase*>("productDetailTabs");
    // The tab counts all four movements, although the table beside it shows three.
    EXPECT_EQ(tabs->countText(1), "4");

    body->setTab(DetailTab::history);
    body->setReason(QStringLiteral("Damage"));
    EXPECT_EQ(movementsTable(body)->displayOrder().size(), 1);
    // This takes away the only damage movement while the filter still stands on that reason.
    movements.removeAt(1);
    reload();
    auto* reason = body->content()->findChild<DropdownField*>("productDetailReason");
    EXPECT_EQ(reason->shownText(), "All reasons");
    // The reason chosen has no movements any more, so the filter goes back to all and the three
    // that are left show. Without that the table would stay empty under a reason no longer there.
    EXPECT_EQ(movementsTable(body)->displayOrder().size(), 3);

    products = {};
    reload();
    // The sheet stays open when its product goes. Its content is asked for again here, since the
    // empty state has taken the place of the rows found earlier.
    auto* missing = qobject_cast<EmptyState*>(body->content());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->titleLabel()->english(), "Product not found.");
}

class ProductLabels : public ProductsFixture {
protected:
    // The base fixture is set up first, as the reload needs it. The empty barcode makes the dialog
    // ask the service for a code before it can draw a symbol, which is the request each test here
    // answers.
    void SetUp() override
    {
        ProductsFixture::SetUp();
        products = {productJson(remoteId(1), "Tea & Toast", 45, 6, {{"barcode", ""}})};
        reload();
    }

    // Answers the request for a code and writes the code into the served list too, so a later
    // reload agrees with the answer. The code is captured by value because the handler runs after
    // this method has returned.
    void serveCode(const QString& code)
    {
        serve("POST", "/products/" + remoteId(1) + "/barcode", [this, code](const FakeRequest&) {
            QJsonObject saved = record(remoteId(1));
            saved.insert("barcode", code);
            products = {saved};
            return FakeResponse::ok(QJsonObject{{"product", saved}});
        });
    }

    // The product is read from the store at the call. The answer for its code has to be in place
    // before this, as the dialog comes only after the service has given one.
    ProductLabelsBody* open()
    {
        runDetached(showProductLabels(&w.widget, store, store->productFor(remoteId(1))), QStringLiteral("test labels"));
        return openBody<ProductLabelsBody>();
    }

    // Sorted by name, so a comparison with a list does not depend on the order of the folder.
    QStringList savedFiles() const { return QDir(doubles.downloads->path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(ProductLabels, AFailedCodeIsAToastAndNoDialog)
{
    serve("POST", "/products/" + remoteId(1) + "/barcode", FakeResponse::refuse(500, QStringLiteral("No codes left")));
    // Started directly and not through open(), since no dialog body is expected here.
    runDetached(showProductLabels(&w.widget, store, store->productFor(remoteId(1))), QStringLiteral("test labels"));
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{QStringLiteral("No codes left")});
    // The toast was waited for first, so the failure has been dealt with by the time the routes
    // are looked at.
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
}

TEST_F(ProductLabels, TheCountDecidesTheSheetAndNothingIsWrittenForABadOne)
{
    serveCode(QStringLiteral("MNT-0001"));
    ProductLabelsBody* body = open();
    ASSERT_NE(body, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(body->countField()->editor());
    // Taken with the dialog already open, so a task that belongs to the dialog is part of the
    // number and only the press has to end.
    const int running = detachedTasksRunning();
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("101"), QStringLiteral("abc"), QString()}) {
        edit->selectAll();
        QTest::keyClicks(edit, bad);
        // Typing an empty text sends no keys and would leave the old count selected, so Backspace
        // clears it.
        if (bad.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::mouseClick(body->sheetButton(), Qt::LeftButton);
        ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
        EXPECT_EQ(body->countField()->errorText(), QStringLiteral("Choose between 1 and 100 labels."))
            << bad.toStdString();
    }
    // Four refused presses must leave the folder empty, which also lets the next check expect
    // exactly one file.
    EXPECT_TRUE(savedFiles().isEmpty());

    edit->selectAll();
    // The blanks are typed on purpose: the count is 12 after trimming, and the sheet must hold 12
    // labels.
    QTest::keyClicks(edit, QStringLiteral(" 12 "));
    QTest::mouseClick(body->sheetButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    ASSERT_EQ(savedFiles(), QStringList{"product-" + remoteId(1) + "-labels.html"});
    QFile file(QDir(doubles.downloads->path()).filePath(savedFiles().first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The opening of a label with the escaped name is counted, which checks the number of labels
    // and the escaping of the & in one go.
    EXPECT_EQ(html.count(QStringLiteral("<section class=\"label\"><strong>Tea &amp; Toast</strong>")), 12);
    // The message names the file with its full path, the same one the QFile was opened with.
    EXPECT_EQ(
        toasts(ToastTone::success).first(),
        QStringLiteral("Print sheet saved: %1. Open it in a browser and choose Print labels.").arg(file.fileName()));
}

TEST_F(ProductLabels, ThePngIsTheCardTwoHundredSixtyWideAndReadsBackAsTheCode)
{
    serveCode(QStringLiteral("MNT-0042"));
    ProductLabelsBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->pngButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    ASSERT_EQ(savedFiles(), QStringList{"product-" + remoteId(1) + "-qr.png"});
    const QImage png(QDir(doubles.downloads->path()).filePath(savedFiles().first()));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 260);
    // The width is fixed, but the height follows the card, so it is compared with the preview on
    // screen and not with a number.
    EXPECT_EQ(png.height(), body->preview()->height());
    // Reading the symbol back from the saved file shows that scaling and margins have left it
    // readable, which a comparison of sizes cannot.
    EXPECT_EQ(testing_support::decodedQr(png), "MNT-0042");

    QTest::mouseClick(body->copyButton(), Qt::LeftButton);
    // The toast for the picture is still in the list, so the one for the copy is the second.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).size() == 2; }));
    EXPECT_EQ(doubles.clipboard->texts, QStringList{"MNT-0042"});
}

// From the count field the keyboard alone reaches the three buttons in the order they stand, and
// Space or Enter on "Download print sheet" writes the sheet.
TEST_F(ProductLabels, TabFromTheCountReachesEachButtonAndSpaceOrEnterPressesIt)
{
    serveCode(QStringLiteral("MNT-0007"));
    // A short window: the dialog scrolls, and the button stands on the buttons' second line.
    w.widget.resize(960, 540);
    ProductLabelsBody* body = open();
    ASSERT_NE(body, nullptr);
    QWidget* count = body->countField()->editor();
    // The walk below starts from the count field, so the dialog has to have given it the focus
    // first.
    ASSERT_TRUE(spinUntil([&] { return count->hasFocus(); })) << "the dialog opens on its field";
    const QList<QWidget*> walk = testing_support::tabWalk(count);
    QStringList names;
    for (QWidget* stop : walk)
        names << testing_support::describeStop(stop);
    // The first four stops alone are compared: the field itself, then copy, picture and sheet.
    EXPECT_EQ(names.mid(0, 4).join(" | ").toStdString(), "QLineEdit in labelCount | labelCopy | labelPng | labelSheet");
    EXPECT_TRUE(testing_support::stopsWithoutFocusLook({body->sheetButton()}, count).isEmpty());

    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(testing_support::keyName(key));
        // The last press left the focus elsewhere, so each round starts again from the count.
        // Three Tabs lead past copy and picture to the sheet button.
        count->setFocus(Qt::TabFocusReason);
        // The focused widget is asked for again at each step, because every Tab moves it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), body->sheetButton());
        // The visible part equals the whole button only if the dialog has scrolled to it, as the
        // window is too short to show all of it.
        EXPECT_EQ(body->sheetButton()->visibleRegion().boundingRect(), body->sheetButton()->rect())
            << "scrolled into view";
        QTest::keyClick(body->sheetButton(), key);
        ++expected;
        ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).size() == expected; }));
        // Toasts and files grow together: one of each after Space, two after Return. A second
        // sheet must therefore get a file of its own and not write over the first.
        EXPECT_EQ(savedFiles().size(), expected) << "a print sheet written for each press";
    }
}

}  // namespace
}  // namespace products_test
