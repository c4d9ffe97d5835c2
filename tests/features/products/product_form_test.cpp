// The product form: what it sends, the photo upload and its retry, failures and delete.
#include "features/products/code_scanner.h"
#include "features/products/product_form.h"
#include "features/products/products.h"

#include "products_fixture.h"
#include "support/focus_look.h"
#include "support/scripted_file_picker.h"

#include "core/detached_task.h"
#include "ui/fields/app_text_field.h"
#include "support/detached_tasks.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace products_test {
namespace {

using products::ProductFormBody;

class ProductForm : public ProductsFixture {
protected:
    // With no product given the sheet is for a new one, otherwise it edits that product. The
    // callback is handed on for the delete test and is empty elsewhere. The answers the form will
    // need can be set up after this, as long as they stand before the press that sends.
    ProductFormBody* open(ProductPtr existing = nullptr, std::function<void()> onDeleted = {})
    {
        ProductSheetOptions options{.existing = std::move(existing), .onDeleted = std::move(onDeleted)};
        runDetached(showProductSheet(&w.widget, store, std::move(options)), QStringLiteral("test sheet"));
        return openBody<ProductFormBody>();
    }

    // Selects what is there so that the typed text replaces it, as a field may open with a value.
    // An editor that is not a QLineEdit gets the keys without the selection.
    static void type(AppTextField* field, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        if (edit)
            edit->selectAll();
        QTest::keyClicks(field->editor(), text);
    }

    // Waits for the button by its object name and clicks it. The assertion leaves only this
    // helper, not the test that called it, so a button that never comes shows as a failure here
    // and the test goes on to its next line.
    void press(const char* name)
    {
        AppButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (button = overlayButton(QString::fromLatin1(name))) != nullptr; })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Asks for both the form's body in the window and an open route, so either one missing counts
    // as closed.
    bool sheetOpen() const
    {
        return w.widget.findChild<ProductFormBody*>() != nullptr && !w.layer->openRoutes().isEmpty();
    }
};

// From the GST rate, Tab goes through the Quick GST chips (made again as the rate is typed), then
// on to the stock fields in the order they stand, and "Current stock" comes into view whole and
// shows that it has the focus.
// The form opens without a window of its own (the Track stock row's subtitle was shown before it
// was placed and flashed up as one, taking the keyboard from the window).
TEST_F(ProductForm, TabFromTheGstRateReachesTheChipsThenCurrentStock)
{
    // Counts the widgets that are shown as windows of their own anywhere in the application. It
    // adds 1 or 0 for each event and returns false, so no event is held back from its receiver.
    struct WindowsShown : QObject {
        int count = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            count += e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow();
            return false;
        }
    } shown;
    // The filter is on only while the form opens, so windows shown before or after are not
    // counted.
    qApp->installEventFilter(&shown);
    ProductFormBody* body = open();
    qApp->removeEventFilter(&shown);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(shown.count, 0);
    // The sheet slides into place, and the positions compared further down hold only once it has
    // stopped.
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().last()->progress() >= 1; })) << "the sheet in place";
    type(body->gstField(), QStringLiteral("12"));  // the chips are made again with 12% chosen
    QCoreApplication::processEvents();  // what the new chips posted
    QStringList names;
    const QList<QWidget*> walk = testing_support::tabWalk(body->gstField()->editor());
    for (QWidget* stop : walk)
        names << testing_support::describeStop(stop);
    // The stops up to index 8 are read below, so a shorter walk has to end the test here, with the
    // names it did find.
    ASSERT_GE(walk.size(), 9) << names.join(" | ").toStdString();
    // Stop 0 is the GST field itself, so the names start at 1: five chips, then the switch.
    EXPECT_EQ(names.mid(1, 6).join(" | ").toStdString(),
              "choiceChip0 | choiceChip1 | choiceChip2 | choiceChip3 | choiceChip4 | AppSwitch in productFormTrack");
    // One field, five chips and the switch fill stops 0 to 6, which puts the stock field at 7 and
    // its threshold at 8.
    EXPECT_EQ(walk.at(7), body->stockField()->editor());
    EXPECT_EQ(walk.at(8), body->thresholdField()->editor());

    // Reached by Tab, the field is scrolled into view and draws its focus frame.
    QWidget* stock = body->stockField()->editor();
    body->gstField()->editor()->setFocus(Qt::TabFocusReason);
    // Seven Tabs, as the stock field is stop 7 counted from the GST field.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stock);
    QScrollArea* area = nullptr;
    // Climbs from the field to the nearest scroll area around it and stops there, as the view that
    // matters is the innermost one.
    for (QWidget* up = stock->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    const QWidget* frame = stock->parentWidget();  // draws the focus look
    // The frame's corner is turned into the viewport's coordinates, and the whole rectangle has to
    // lie inside. A field cut off at the lower edge would fail.
    EXPECT_TRUE(area->viewport()->rect().contains(QRect(frame->mapTo(area->viewport(), QPoint()), frame->size())))
        << "all of the field in view, not only its cursor";
    ASSERT_TRUE(testing_support::focusLookSettled(stock));  // the kit's focus changes animate
    const QImage focused = body->stockField()->grab().toImage();
    // Moves the focus back by one stop, so the same field can be drawn without it.
    QTest::keyClick(stock, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* previous = QApplication::focusWidget();
    ASSERT_NE(previous, nullptr);
    // The second picture waits for the animation as the first did. The two then differ by the
    // finished focus look and not by a frame halfway through.
    ASSERT_TRUE(testing_support::focusLookSettled(previous));
    EXPECT_NE(body->stockField()->grab().toImage(), focused);
}

TEST_F(ProductForm, ANewProductWithANameAndAPriceSendsTheDefaults)
{
    ProductFormBody* form = open();
    ASSERT_NE(form, nullptr);
    // Counted with the form open, so the wait below is for the press alone.
    const int running = detachedTasksRunning();
    press("productFormSave");  // empty: nothing is sent
    // Without this wait, finding no request would prove little, as the press might not have got
    // that far.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(count("POST", "/products"), 0);
    // Both empty fields are marked by the same press, not one after the other.
    EXPECT_EQ(form->nameField()->errorText(), QStringLiteral("Product name is required"));
    EXPECT_EQ(form->salePriceField()->errorText(), QStringLiteral("Required"));

    type(form->nameField(), QStringLiteral("  Rice  "));
    type(form->salePriceField(), QStringLiteral("60"));
    press("productFormSave");
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{QStringLiteral("\"Rice\" added to products")});
    // The whole body is compared, so a field added to the request has to be added here. Barcode
    // and expiry go out as null when empty, while the other texts go out as "". The one price
    // typed is sent as both price and rate, and the name is trimmed. The order of the keys does
    // not matter in a QJsonObject.
    const QJsonObject expected{{"description", ""},  {"sku", ""},
                               {"hsnCode", ""},      {"barcode", QJsonValue::Null},
                               {"unit", "unit"},     {"gstRate", 0},
                               {"purchasePrice", 0}, {"trackStock", true},
                               {"batchNumber", ""},  {"expiryDate", QJsonValue::Null},
                               {"name", "Rice"},     {"category", "Other"},
                               {"price", 60},        {"rate", 60},
                               {"stock", 0},         {"lowStockAlert", 5}};
    EXPECT_EQ(lastBody("POST", "/products"), expected);
    // The sheet closes by itself after a save that worked.
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
}

TEST_F(ProductForm, EditingPutsTheProductWithThePickedExpiryDay)
{
    products = {productJson(remoteId(1), "Milk", 30, 4, {{"sku", "M-1"}})};
    reload();
    // The answer to the PUT is put in place before anything is saved.
    servePut(remoteId(1));
    ProductFormBody* form = open(store->productFor(remoteId(1)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->salePriceField()->text(), "30");
    // The day is set in the draft directly, without going through a calendar. The form follows the
    // draft, which the button to clear the date shows.
    form->draft()->update([](products::ProductFields& f) { f.expiryDate = QDate(2027, 3, 1); });
    EXPECT_TRUE(form->clearDateButton()->isVisibleTo(form));
    // Typed before tracking is turned off, because the field is hidden afterwards and could not
    // take the keys.
    type(form->thresholdField(), QStringLiteral("9"));
    // Tracking off hides the threshold, which is still sent.
    form->draft()->update([](products::ProductFields& f) { f.track = false; });
    // isVisibleTo asks whether the field is hidden within the form, whatever the state of the form
    // itself.
    EXPECT_FALSE(form->thresholdField()->isVisibleTo(form));
    press("productFormSave");
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{QStringLiteral("\"Milk\" updated successfully")});
    EXPECT_EQ(count("POST", "/products"), 0);
    const QJsonObject body = lastBody("PUT", "/products/" + remoteId(1));
    // The day goes out as plain year, month and day, without a time. The SKU and the stock were
    // not touched and have to arrive as they were loaded.
    EXPECT_EQ(body.value("expiryDate"), QJsonValue("2027-03-01"));
    EXPECT_EQ(body.value("sku"), QJsonValue("M-1"));
    EXPECT_EQ(body.value("lowStockAlert"), QJsonValue(9));
    EXPECT_EQ(body.value("trackStock"), QJsonValue(false));
    EXPECT_EQ(body.value("stock"), QJsonValue(4));
}

TEST_F(ProductForm, APhotoIsPutAsImageAndAFailedUploadIsRetriedOnTheSameProduct)
{
    // The picker gives back what was queued here, so this has to come before the click.
    doubles.files->answer({{QStringLiteral("rice.png"), QByteArray("PNGDATA")}});
    ProductFormBody* form = open();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->choosePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return form->draft()->photo().has_value(); }));
    EXPECT_EQ(form->photoNameLabel()->text(), "rice.png");
    EXPECT_EQ(doubles.files->requests.first().extensions, QStringList({"jpg", "jpeg", "png", "webp"}));

    // The product is new, so its photo goes to the id the service gives it, and the handler has to
    // be waiting under that id before the save.
    const QString id = remoteId(101);
    int puts = 0;
    // Refuses the first PUT and takes the later ones. An upload carries parts and no JSON, so the
    // answer is then built from the record already held. The counter and the id are captured by
    // reference and live as long as the test.
    serve("PUT", "/products/" + id, [&](const FakeRequest& request) {
        ++puts;
        if (puts == 1)
            return FakeResponse::refuse(500, QStringLiteral("Disk full"));
        QJsonObject saved = request.parts.isEmpty() ? request.json() : record(id);
        saved.insert("_id", id);
        return FakeResponse::ok(QJsonObject{{"product", saved}});
    });
    type(form->nameField(), QStringLiteral("Rice"));
    type(form->salePriceField(), QStringLiteral("60"));
    press("productFormSave");
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    // The message says that the product itself is saved and adds the service's own reason at the
    // end.
    EXPECT_EQ(toasts(ToastTone::error),
              QStringList{QStringLiteral("Product saved. Photo upload failed; retry to upload it. Disk full")});
    // The sheet stays open after the failed upload, since the retry is made from it.
    EXPECT_TRUE(sheetOpen());
    EXPECT_EQ(count("POST", "/products"), 1);
    const FakeRequest upload = lastRequest("PUT", "/products/" + id);
    // The upload carries the picture alone, with no product fields beside it.
    ASSERT_EQ(upload.parts.size(), 1);
    EXPECT_EQ(upload.parts[0].name, "image");
    EXPECT_EQ(upload.parts[0].fileName, "rice.png");
    EXPECT_EQ(upload.parts[0].contentType, "image/png");
    EXPECT_EQ(upload.parts[0].bytes, "PNGDATA");

    press("productFormSave");  // the retry uploads again; the saved product did not change
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }))
        << toasts(ToastTone::error).join(" | ").toStdString() << " puts " << puts;
    // Still one POST after two presses: the form remembers that the product exists, so the retry
    // does not make a second one.
    EXPECT_EQ(count("POST", "/products"), 1);
    EXPECT_EQ(puts, 2);  // the failed upload, the upload
    EXPECT_FALSE(lastRequest("PUT", "/products/" + id).parts.isEmpty());
}

TEST_F(ProductForm, APhotoOverFiveMegabytesIsRefusedBeforeItIsRead)
{
    // The last value is the size the picker reports, while the content is a single byte. The limit
    // is 5 × 1024 × 1024 = 5,242,880 bytes, so the first file is one byte over and the second is
    // exactly on it. Each click takes the next answer.
    doubles.files->answer({{QStringLiteral("big.jpg"), QByteArray("x"), 5'242'881}});
    doubles.files->answer({{QStringLiteral("edge.jpg"), QByteArray("y"), 5'242'880}});
    ProductFormBody* form = open();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->choosePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{QStringLiteral("Choose an image smaller than 5 MB.")});
    // The size is judged from what the picker reports, so a file that is too large is never loaded
    // into memory.
    EXPECT_EQ(doubles.files->reads, 0);
    EXPECT_FALSE(form->draft()->photo());
    QTest::mouseClick(form->choosePhotoButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return form->draft()->photo().has_value(); }));
    // A file of exactly the limit is accepted.
    EXPECT_EQ(form->draft()->photo()->fileName, "edge.jpg");
}

TEST_F(ProductForm, AFailedSavePutsBackTheExtrasThatWereThere)
{
    products = {productJson(remoteId(1), "Milk", 30, 4, {{"sku", "OLD"}})};
    reload();
    servePut(remoteId(1), FakeResponse::refuse(500, QStringLiteral("Try later")));
    // Set here for the second half of the test, where a new product is sent and refused as well.
    serve("POST", "/products", FakeResponse::refuse(500, QStringLiteral("Try later")));
    ProductFormBody* form = open(store->productFor(remoteId(1)));
    ASSERT_NE(form, nullptr);
    type(form->skuField(), QStringLiteral("NEW"));
    press("productFormSave");
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{QStringLiteral("Try later")});
    // The extras are kept in one shared place outside the form. After the refused save they must
    // hold the old SKU again, or other views would show a change the service never took.
    EXPECT_EQ(ProductMeta::instance().of(remoteId(1)).sku, "OLD");
    EXPECT_EQ(form->skuField()->text(), "NEW");  // the form keeps what was typed
    // A failed save leaves the sheet open, so it is closed by hand before the form for a new
    // product is opened.
    w.layer->openRoutes().last()->close();
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));

    // A new product's extras under its local id are dropped again.
    ProductFormBody* fresh = open();
    ASSERT_NE(fresh, nullptr);
    type(fresh->nameField(), QStringLiteral("Tea"));
    type(fresh->salePriceField(), QStringLiteral("5"));
    type(fresh->skuField(), QStringLiteral("TEA-1"));
    press("productFormSave");
    // The first refusal's toast is still listed, so the second save has failed once there are two.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).size() == 2; }))
        << toasts(ToastTone::error).join(" | ").toStdString() << " posts " << count("POST", "/products");
    // nextId() gives the number to be used next, so the refused product had the one before it:
    // with 8 next, its local id is p7.
    const QString localId = QStringLiteral("p") + QString::number(store->nextId().toInt() - 1);
    // Extras equal to freshly made ones mean that nothing of the refused product is left under
    // that id.
    EXPECT_EQ(ProductMeta::instance().of(localId), ProductExtras{});
}

TEST_F(ProductForm, DeleteRunsOnDeletedOnlyAfterTheServiceDeleted)
{
    products = {productJson(remoteId(1), "Milk", 30, 4)};
    reload();
    int deleted = 0;
    int calls = 0;
    // Refuses the first delete and accepts the second, so one form goes through both outcomes.
    serve("DELETE", "/products/" + remoteId(1), [&](const FakeRequest&) {
        ++calls;
        return calls == 1 ? FakeResponse::refuse(500, QStringLiteral("Busy")) : FakeResponse::ok();
    });
    ProductFormBody* form = open(store->productFor(remoteId(1)), [&] { ++deleted; });
    ASSERT_NE(form, nullptr);
    press("productFormDelete");
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    // The callback must not run for a refused delete, as the product is still there. The sheet
    // stays open for another try.
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(sheetOpen());
    press("productFormDelete");
    // The question is asked again on the second press, so it has to be confirmed again.
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return deleted == 1; }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{QStringLiteral("\"Milk\" removed")});
}

TEST_F(ProductForm, AScanReplacesTheBarcode)
{
    ProductFormBody* form = open();
    ASSERT_NE(form, nullptr);
    // The field is filled first, so a scan that added to the text instead of replacing it would be
    // noticed.
    type(form->barcodeField(), QStringLiteral("OLD"));
    QTest::mouseClick(form->scanButton(), Qt::LeftButton);
    auto* scanner = openBody<products::ProductScanner>();
    ASSERT_NE(scanner, nullptr);
    // The code is typed with blanks around it and ended with Return. The form must get it trimmed.
    QTest::keyClicks(scanner->field()->editor(), QStringLiteral("  8901234  "));
    QTest::keyClick(scanner->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return form->barcodeField()->text() == QLatin1String("8901234"); }));
    // The draft is checked besides the field, as the scan has to reach the form's state and not
    // just the text on screen.
    EXPECT_EQ(form->draft()->fields().barcode, "8901234");
}

}  // namespace
}  // namespace products_test
