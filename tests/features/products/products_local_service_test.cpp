// The main road of products against the local service program: add a product with a photo, add
// stock, reduce it, see both movements in its history and print its labels.
#include "features/products/product_detail.h"
#include "features/products/product_form.h"
#include "features/products/product_labels.h"
#include "features/products/product_thumb.h"
#include "features/products/products.h"
#include "features/products/products_workspace.h"
#include "features/products/stock_dialog.h"

#include "support/demo_shop_fixture.h"
#include "support/encoded_image.h"
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/platform_launch_doubles.h"
#include "support/scripted_file_picker.h"
#include "support/settled_look.h"
#include "support/shown_window.h"

#include "platform/clipboard.h"
#include "platform/downloads_folder.h"
#include "platform/file_picker.h"
#include "platform/image_loader.h"
#include "platform/services.h"
#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"
#include "ui/toast.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;

// Saves what the window shows when MINTORA_SCREENSHOT_DIR names a folder (tools/screenshot).
void screenshot(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("MINTORA_SCREENSHOT_DIR");
    // An unset variable reads as empty, so ordinary runs take no pictures.
    if (folder.isEmpty())
        return;
    testing_support::lookSettled(window.window());  // sheets and dialogs have slid in
    window.grab().save(QDir(folder).filePath(QStringLiteral("products-") + name + QStringLiteral(".png")));
}
using testing_support::spinUntil;

// Runs the real screens and store against the service with two platform doubles: picked files come
// from a script, and downloads land in a temporary folder.
class ProductsOnLocalService : public testing_support::DemoShopTest {
protected:
    void SetUp() override
    {
        platform::setDownloadsFolder(downloads);
        platform::setFilePicker(files);
        platform::setImageLoader(nullptr);  // the real loader, reading the service's uploads
        // Registered before the assertion below, which can leave SetUp() early; the process-wide
        // doubles are then still taken out at the end.
        undoAtTearDown([] {
            platform::setDownloadsFolder(nullptr);
            platform::setFilePicker(nullptr);
        });
        ASSERT_TRUE(openDemoShop());
        // successToasts() counts what is still listed, so a toast that expired during the test
        // would make the count drop and the waits fail.
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        // Overlays are closed while the shop that DemoShopTest opened is still there.
        closeAllOverlays(w);
        DemoShopTest::TearDown();
    }

    template <typename Body>
    Body* openBody() const
    {
        // A long limit, because a body may have to wait for an answer from the running service.
        return openOverlayBody<Body>(w.layer, 10s);
    }

    void press(const QString& name)
    {
        AppButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            // The top overlay is looked up again on each turn, since it may not be open yet when
            // the wait starts.
            OverlayRoute* route = topOverlayRoute(w.layer);
            button = route ? route->findChild<AppButton*>(name) : nullptr;
            return button != nullptr;
        })) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    int successToasts() const
    {
        // A running total, not a count of new toasts: callers either know the expected total or
        // compare with a count taken before their action.
        int n = 0;
        for (const ToastData& toast : AppToast::items())
            n += toast.tone == ToastTone::success ? 1 : 0;
        return n;
    }

    QString errors() const
    {
        // Streamed after an assertion, this is evaluated when that assertion fails, so the text
        // shows the error toasts present at that moment.
        QStringList out;
        for (const ToastData& toast : AppToast::items())
            if (toast.tone == ToastTone::error)
                out.append(toast.message.shown());
        return out.join(" | ");
    }

    // Its assertions leave this function but not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop there as well.
    void changeStock(products::ProductDetailBody* detail, const char* button, const QString& quantity)
    {
        QTest::mouseClick(detail->content()->findChild<AppButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        auto* dialog = openBody<products::StockAdjustBody>();
        ASSERT_NE(dialog, nullptr);
        // Taken before the submit, so the wait ends on a new toast. Saving the product has already
        // left one success, so the first stock change waits for a second.
        const int before = successToasts();
        QTest::keyClicks(dialog->quantityField()->editor(), quantity);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return successToasts() > before; }, 20s)) << errors().toStdString();
    }

    // The platform layer is given these same objects, while the test keeps its handles to script
    // the picker's answer and to read the folder's path.
    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
    std::shared_ptr<testing_support::ScriptedFilePicker> files =
        std::make_shared<testing_support::ScriptedFilePicker>();
    MainWindow w;
};

TEST_F(ProductsOnLocalService, AddWithAPhotoChangeTheStockSeeTheHistoryAndPrintLabels)
{
    // The layout makes the view a child of the window's widget, which deletes it, so there is no
    // delete here.
    auto* view = new products::ProductsWorkspaceView(store, std::nullopt);
    (new QVBoxLayout(&w.widget))->addWidget(view);
    QCoreApplication::processEvents();  // what the new view posted

    // Add, with a photo.
    files->answer({{QStringLiteral("basmati.png"), testing_support::encodedImage(16, 16, AppColors::success, "PNG")}});
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* form = openBody<products::ProductFormBody>();
    ASSERT_NE(form, nullptr);
    // The answer scripted above is what the picker returns, so it had to be set before this click.
    QTest::mouseClick(form->choosePhotoButton(), Qt::LeftButton);
    // The photo reaches the draft some time after the click; saving before that would leave it out
    // of the product.
    ASSERT_TRUE(spinUntil([&] { return form->draft()->photo().has_value(); }));
    QTest::keyClicks(form->nameField()->editor(), QStringLiteral("E2E Basmati"));
    QTest::keyClicks(form->salePriceField()->editor(), QStringLiteral("120"));
    QTest::keyClicks(form->purchasePriceField()->editor(), QStringLiteral("100"));
    // Typed keys go in at the cursor, so the present text is selected first and 5 replaces it
    // instead of being joined to it.
    qobject_cast<QLineEdit*>(form->gstField()->editor())->selectAll();
    QTest::keyClicks(form->gstField()->editor(), QStringLiteral("5"));
    screenshot(w.widget, QStringLiteral("02-form"));
    press(QStringLiteral("productFormSave"));
    // This is the first success of the test, so an exact count of one will do.
    ASSERT_TRUE(spinUntil([&] { return successToasts() == 1; }, 20s)) << errors().toStdString();
    // The service chose the id, so the new product has to be found by its name.
    ProductPtr added;
    for (const ProductPtr& p : store->products())
        if (p->name == QLatin1String("E2E Basmati"))
            added = p;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->id.size(), 24);
    // The saved record must hold a web address for the photo, because the thumbnail in the detail
    // is loaded from the service further down.
    EXPECT_TRUE(added->raw.value("imageUrl").toString().startsWith("http")) << added->raw.text().toStdString();

    // Its detail shows the uploaded photo; stock in 10, then out 4.
    screenshot(w.widget, QStringLiteral("01-catalogue"));
    // Switched to the grid for one picture, then back to the table.
    view->setLayoutMode(products::CatalogLayout::grid);
    screenshot(w.widget, QStringLiteral("01-catalogue-grid"));
    view->setLayoutMode(products::CatalogLayout::table);
    view->open(added);
    auto* detail = openBody<products::ProductDetailBody>();
    ASSERT_NE(detail, nullptr);
    auto* thumb = detail->content()->findChild<products::ProductThumb*>("productDetailThumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(spinUntil(
        [&] {
            // Found afresh on each turn, so the check does not rest on a pointer to a thumbnail
            // that may have been replaced while the picture loaded.
            thumb = detail->content()->findChild<products::ProductThumb*>("productDetailThumb");
            return thumb && thumb->showsPicture();
        },
        10s));
    ASSERT_NO_FATAL_FAILURE(changeStock(detail, "productDetailStockIn", QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(changeStock(detail, "productDetailStockOut", QStringLiteral("4")));
    screenshot(w.widget, QStringLiteral("03-detail"));
    // No opening stock was typed in the form, so 0 + 10 - 4 leaves 6. The product is asked for
    // again because added is the copy from before the changes.
    EXPECT_EQ(store->productFor(added->id)->stock, 6);

    // Newest first, with signed quantities: entry 0 is the reduction, -4 ending at 6, and entry 1
    // is the earlier +10.
    const QList<StockMovement> history = store->stockHistoryFor(added->id);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].quantity, -4);
    EXPECT_EQ(history[0].newStock, 6);
    EXPECT_EQ(history[1].quantity, 10);
    detail->setTab(products::DetailTab::history);
    auto* table = detail->content()->findChild<AppTableBase*>("productMovements");
    ASSERT_NE(table, nullptr);
    // Both movements must also reach the table, not just the store.
    EXPECT_EQ(table->displayOrder().size(), 2);
    screenshot(w.widget, QStringLiteral("04-history"));

    // Labels: the service gives the product a code, and the sheet holds it.
    QTest::mouseClick(detail->content()->findChild<AppButton*>("productDetailLabels"), Qt::LeftButton);
    auto* labels = openBody<products::ProductLabelsBody>();
    ASSERT_NE(labels, nullptr) << errors().toStdString();
    // Read from the product the labels dialog holds, since added was taken before the service gave
    // out a code.
    const QString code = labels->product()->barcode;
    screenshot(w.widget, QStringLiteral("05-labels"));
    EXPECT_FALSE(code.isEmpty());
    const int before = successToasts();
    QTest::mouseClick(labels->sheetButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return successToasts() > before; }, 20s)) << errors().toStdString();
    // The file name is built from the product's id, so the test can find the sheet without asking
    // the dialog.
    QFile sheet(QDir(downloads->path()).filePath("product-" + added->id + "-labels.html"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(sheet.readAll());
    EXPECT_EQ(html.count(QStringLiteral("<section class=\"label\">")), 1);
    // Checks code and price side by side in one label: the 120 typed in the form comes out as
    // ₹120.
    EXPECT_TRUE(html.contains(QStringLiteral("<div>") + code + QStringLiteral("</div><b>₹120</b>")));
    // The store must know the code as well; otherwise the catalogue and the printed label would
    // disagree.
    EXPECT_EQ(store->productFor(added->id)->barcode, code);
}

}  // namespace
