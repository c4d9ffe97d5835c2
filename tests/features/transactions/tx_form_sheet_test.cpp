// The transaction form's controls, its item dialog and its sheet, shown in a window.
#include "transactions_fixture.h"

#include "features/transactions/party_choice_list.h"
#include "features/transactions/transactions.h"
#include "features/transactions/tx_form_controls.h"
#include "features/transactions/tx_form_sheet.h"
#include "features/transactions/tx_item_dialog.h"
#include "state/demo_store.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_text.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "support/typed_text.h"
#include "ui/app_button.h"
#include "ui/app_chip.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/field_box.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/money_text.h"
#include "ui/tr.h"

#include <QLineEdit>
#include <QListView>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace transactions_test {
namespace {

using namespace transactions;
using std::chrono::milliseconds;
using testing_support::spinUntil;

// Shows the transaction widgets in a real window over the shop data and store set up by the base
// fixture. Bare widgets go into the window through place(), while dialogs and sheets open as
// overlay routes, which the tests find through topRoute() and overlayButton(). Opening, saving and
// closing finish on the event loop, so tests drive the widgets with mouse, keys or model calls and
// then spin until the state shows. TxSheetTest below adds the opener for the whole transaction
// form.
class TxScreenTest : public TxShopTest {
protected:
    // Overlays were opened with the base fixture's store, so they are closed while that fixture is
    // still set up. The window itself goes later, with the test object.
    void TearDown() override
    {
        closeAllOverlays(w);
        TxShopTest::TearDown();
    }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }
    AppButton* overlayButton(const QString& label) const { return topOverlayButton(w.layer, label); }

    template <typename T>
    T* place(T* widget)
    {
        // A null layout stays null through the cast, so the first call creates the layout and
        // later calls add below the earlier widgets. Adding a widget hands its ownership to the
        // window, so callers don't delete what they place.
        auto* layout = static_cast<QVBoxLayout*>(w.widget.layout());
        if (!layout)
            layout = new QVBoxLayout(&w.widget);
        layout->addWidget(widget);
        QCoreApplication::processEvents();
        return widget;
    }

    static void type(AppTextField* field, const QString& text) { testing_support::typeOver(field, text); }

    // Opens the item dialog; its editor once it shows. `result` receives what it closed with.
    ItemEditor* openItemDialog(std::optional<TxLine> line, std::optional<TxLine>* result, bool* closed)
    {
        // The separate flag is needed because a cancelled dialog also delivers a value, an empty
        // one. The result alone could not tell a dialog that is still open from one that was
        // cancelled.
        QCoro::connect(showTxItemDialog(&w.widget, store, line), &w.widget,
                       [result, closed](std::optional<TxLine> value) {
                           *result = std::move(value);
                           *closed = true;
                       });
        spinUntil([&] { return topRoute() && topRoute()->findChild<ItemEditor*>(); });
        // The outcome of the wait is not checked here. If the editor never shows, the caller gets
        // null, so each test asserts on the pointer before using it.
        return topRoute() ? topRoute()->findChild<ItemEditor*>() : nullptr;
    }

    MainWindow w{QSize(1400, 900)};
};

// Runs totalsRows() over one table of cases. A tax that is not zero brings two decimals to the tax
// and total rows, even for whole rupees, while a 0% rate keeps its two tax rows but shows them as
// ₹0 and the total as ₹1,000.
TEST_F(TxScreenTest, TotalsRowsByKind)
{
    struct Case {
        const char* name;
        TxMeta meta;
        QString title;
        QList<QPair<QString, QString>> rows;
    };
    TxMeta simple;
    simple.subtotal = 1000;
    TxMeta gst18;
    gst18.category = TxCategory::gst;
    gst18.subtotal = 1000;
    gst18.gstRate = 18;
    // The other rates are copies of the 18% case, so the rate is the one thing that differs. Half
    // of 5 is not whole, so its label reads 2.50%, while half of 18 reads 9%.
    TxMeta gst5 = gst18;
    gst5.gstRate = 5;
    TxMeta gst0 = gst18;
    gst0.gstRate = 0;
    // GST is worked out per line before the discount: Soap is 2 × 49.99 = 99.98, and 5% of that is
    // about 5.00, or 2.50 for each half; Oil adds 100 with no tax. The total is 199.98 - 10 + 5.00
    // = 194.98. The half labels carry no percentage here, as lines may have different rates.
    TxMeta itemized;
    itemized.category = TxCategory::itemized;
    itemized.lines = {TxLine{std::nullopt, "Soap", 2, 49.99, "unit", 5},
                      TxLine{std::nullopt, "Oil", 1, 100, "unit", 0}};
    itemized.subtotal = 199.98;
    itemized.discount = 10;
    const QList<Case> cases{
        {"simple", simple, "Amount", {{"Amount", "₹1,000"}}},
        {"GST 18%",
         gst18,
         "Total amount",
         {{"Subtotal", "₹1,000"}, {"CGST (9%)", "₹90.00"}, {"SGST (9%)", "₹90.00"}, {"Total amount", "₹1,180.00"}}},
        {"GST 5%",
         gst5,
         "Total amount",
         {{"Subtotal", "₹1,000"},
          {"CGST (2.50%)", "₹25.00"},
          {"SGST (2.50%)", "₹25.00"},
          {"Total amount", "₹1,050.00"}}},
        {"GST 0%",
         gst0,
         "Total amount",
         {{"Subtotal", "₹1,000"}, {"CGST (0%)", "₹0"}, {"SGST (0%)", "₹0"}, {"Total amount", "₹1,000"}}},
        {"itemized",
         itemized,
         "Total amount",
         {{"Subtotal", "₹199.98"},
          {"Discount", "-₹10"},
          {"CGST", "₹2.50"},
          {"SGST", "₹2.50"},
          {"Total amount", "₹194.98"}}},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure, which would otherwise point at the same line for every
        // row of the table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(totalsRows(c.meta, c.title), c.rows);
    }
}

TEST_F(TxScreenTest, DirectionToggleReadsByKindAndReportsTheHalf)
{
    std::optional<bool> reported;
    auto* toggle = place(new DirectionToggle(true, true, [&reported](bool got) { reported = got; }));
    EXPECT_EQ(toggle->gotHalf()->shownText(), QStringLiteral("PAYMENT"));
    EXPECT_EQ(toggle->gaveHalf()->shownText(), QStringLiteral("PURCHASE"));
    EXPECT_TRUE(toggle->gotHalf()->isSelected());
    // Changing the kind of party rewords both halves of the toggle that is already shown, so no
    // new widget is needed when the party changes.
    toggle->setSupplier(false);
    EXPECT_EQ(toggle->gotHalf()->shownText(), QStringLiteral("YOU GOT"));
    EXPECT_EQ(toggle->gaveHalf()->shownText(), QStringLiteral("YOU GAVE"));
    // The callback gets true for the got half and false for the gave half. The mouse reports false
    // first, so the true expected after the Space key cannot be left over from the click.
    QTest::mouseClick(toggle->gaveHalf(), Qt::LeftButton);
    EXPECT_EQ(reported, std::optional<bool>(false));
    toggle->gotHalf()->setFocus();
    QTest::keyClick(toggle->gotHalf(), Qt::Key_Space);
    EXPECT_EQ(reported, std::optional<bool>(true));
}

TEST_F(TxScreenTest, PickingAPartyWithNoneInTheShopExplains)
{
    // A second store with no parties loaded, so a click on the field has nothing to list and
    // brings up an explanation with a single way out.
    auto empty = DemoStore::create();
    std::optional<QString> chosen;
    auto* field = place(new PartyPickerField(
        empty, std::nullopt, [&chosen](const QString& id) { chosen = id; }, "Customer or supplier"));
    EXPECT_EQ(field->shownName(), QStringLiteral("Choose a customer or supplier"));
    QTest::mouseClick(field->box(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return overlayButton("Got it") != nullptr; }));
    QTest::mouseClick(overlayButton("Got it"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));
    // Closing the explanation must not count as a choice, so the callback has not run.
    EXPECT_FALSE(chosen);
    empty->dispose();

    // This field is never clicked, so it gets an empty callback. It checks that a party id given
    // at the start is shown by its name from the store.
    auto* named = place(new PartyPickerField(store, QStringLiteral("s1"), {}, "Customer or supplier"));
    EXPECT_EQ(named->shownName(), QStringLiteral("Mill Traders"));
    named->setError(UiText(u"No customer or supplier selected"));
    EXPECT_TRUE(named->box()->hasError());
}

// The heading or party name of each row of the choice list.
QStringList choiceRows(const PartyChoiceModel* model)
{
    // Headings are rows of the model too, so they are counted and read through the same display
    // text as the parties, in list order.
    QStringList rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->index(i).data().toString();
    return rows;
}

TEST_F(TxScreenTest, ThePartyChoiceIsOneListGroupedByKind)
{
    serveList("/customers", "customers",
              {QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "98765 43210"})"),
                          obj(R"({"_id": "c2", "name": "Ravi Kumar", "phone": "70000 11111"})")}});
    serveList("/suppliers", "suppliers",
              {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "91234 00001"})")}});
    // The replies set up above reach the store through this refresh, so it must run before the
    // picker opens.
    runSync(store->refresh());
    std::optional<QString> chosen;
    auto* field = place(new PartyPickerField(
        store, QStringLiteral("s1"), [&chosen](const QString& id) { chosen = id; }, "Customer or supplier"));
    QTest::mouseClick(field->box(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topRoute() && topRoute()->findChild<PartyChoiceList*>(); }));
    auto* list = topRoute()->findChild<PartyChoiceList*>();
    PartyChoiceModel* model = list->model();
    EXPECT_EQ(choiceRows(model), QStringList({"CUSTOMERS", "Asha Stores", "Ravi Kumar", "SUPPLIERS", "Mill Traders"}));
    EXPECT_FALSE(model->flags(model->index(0)) & Qt::ItemIsSelectable) << "a heading cannot be chosen";
    // Headings take up indexes: CUSTOMERS is 0, its two parties 1 and 2, SUPPLIERS 3 and Mill
    // Traders 4, which is the party the field was built with.
    EXPECT_TRUE(model->index(4).data(PartyChoiceModel::ChosenRole).toBool()) << "the present party is marked";
    EXPECT_FALSE(model->index(1).data(PartyChoiceModel::ChosenRole).toBool());

    // Typed keys go in at the cursor, so the old text is selected and deleted first. An empty
    // string therefore just clears the search.
    auto search = [list](const QString& text) {
        QLineEdit* edit = list->searchField()->editor();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    };
    struct Case {
        const char* search;
        QStringList rows;
    };
    // Matching ignores case and the spaces around the text, and phone numbers match whatever their
    // spacing: "91 23" finds "91234 00001". A group with no match loses its heading as well.
    for (const auto& c : std::vector<Case>{{"mill", {"SUPPLIERS", "Mill Traders"}},
                                           {"  RAVI ", {"CUSTOMERS", "Ravi Kumar"}},
                                           {"91 23", {"SUPPLIERS", "Mill Traders"}},
                                           {"98765", {"CUSTOMERS", "Asha Stores"}}}) {
        search(QString::fromUtf8(c.search));
        EXPECT_EQ(choiceRows(model), c.rows) << c.search;
        // Visibility is asked relative to the list, so the answer depends on what the list itself
        // shows or hides and not on whether its parents are on screen.
        EXPECT_FALSE(list->emptyState()->isVisibleTo(list)) << c.search;
    }
    search(QStringLiteral("nobody"));
    // Zero rows means that both headings are gone too, and the empty state takes the place of the
    // view.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(list->emptyState()->isVisibleTo(list));
    EXPECT_FALSE(list->view()->isVisibleTo(list));
    EXPECT_EQ(list->emptyState()->titleLabel()->english(), QStringLiteral("No matches found"));

    // Enter on a focused row chooses it.
    search(QString());
    list->view()->setFocus();
    // With the search cleared all five rows are back, so index 2 is Ravi Kumar, whose id c2 is
    // expected below.
    list->view()->setCurrentIndex(model->index(2));
    QTest::keyClick(list->view(), Qt::Key_Return);
    // Waits for both the closed overlay and the reported id, so the test does not depend on which
    // comes first.
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr && chosen.has_value(); }));
    EXPECT_EQ(chosen, std::optional<QString>(QStringLiteral("c2")));
}

TEST_F(TxScreenTest, ItemDialogFillsFromAProductAndWarnsAboutStock)
{
    std::optional<TxLine> result;
    bool closed = false;
    ItemEditor* editor = openItemDialog(std::nullopt, &result, &closed);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->productHelp(), QStringLiteral("Pick a product to fill the name and price"));
    editor->pick("p1");
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Basmati Rice"));
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("45.5"));
    EXPECT_EQ(editor->productHelp(), QStringLiteral("In stock: 3 (low stock)"));
    // An empty id drops the product but leaves the name and price it filled in, so a user can go
    // on from them with a free item.
    editor->pick(QString());
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Basmati Rice"));
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("45.5"));
    // Picked again so that the line is tied to p1 once more; the stock warning and the product id
    // in the result both rely on it.
    editor->pick("p1");
    // Four is one more than the three in stock. The warning shows but does not block, and the item
    // below is still added with quantity 4.
    type(editor->quantityField(), "4");
    EXPECT_TRUE(editor->stockWarning()->isVisibleTo(editor));
    EXPECT_EQ(editor->stockWarning()->text(),
              QStringLiteral("Quantity is more than the 3 in stock. You can still add it."));
    editor->gstChips()->chip(3)->activate();
    EXPECT_EQ(editor->gstField()->text(), QStringLiteral("18"));
    QTest::mouseClick(overlayButton("Add item"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (TxLine{QStringLiteral("p1"), "Basmati Rice", 4, 45.5, "unit", 18}));
}

TEST_F(TxScreenTest, ItemDialogChecksAndShowsAnEditedLine)
{
    // The limit itself is allowed: 100 passes and 100.01 fails. Empty text passes as well, since
    // GST may be left out.
    EXPECT_EQ(testing_support::shown(itemGstError("100")), std::nullopt);
    EXPECT_EQ(testing_support::shown(itemGstError("100.01")), QStringLiteral("GST cannot exceed 100%"));
    EXPECT_EQ(testing_support::shown(itemGstError("")), std::nullopt);
    EXPECT_EQ(testing_support::shown(positiveError("0", "a price")), QStringLiteral("Enter a price above zero"));
    // A lone decimal point can be typed on the way to a number, and it gets the same message as
    // zero.
    EXPECT_EQ(testing_support::shown(positiveError(".", "a price")), QStringLiteral("Enter a price above zero"));
    EXPECT_EQ(testing_support::shown(positiveError("2.5", "a quantity")), std::nullopt);

    std::optional<TxLine> result;
    bool closed = false;
    const TxLine line{std::nullopt, "Dal", 2.5, 80, "kg", 0};
    ItemEditor* editor = openItemDialog(line, &result, &closed);
    ASSERT_NE(editor, nullptr);
    // A fractional quantity is shown with two decimals and a whole price with none. A GST of 0
    // leaves the field empty with the first chip selected.
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("2.50"));
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("80"));
    EXPECT_EQ(editor->gstField()->text(), QString());
    EXPECT_EQ(editor->gstChips()->selectedIndex(), 0);
    EXPECT_NE(overlayButton("Save item"), nullptr);
    type(editor->priceField(), "0");
    QTest::mouseClick(overlayButton("Save item"), Qt::LeftButton);
    // A refused save gives no closing to wait for, so pending events are run once before checking
    // that the error shows and the dialog is still open.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->priceField()->errorText(), QStringLiteral("Enter a price above zero"));
    EXPECT_FALSE(closed);
    QTest::mouseClick(overlayButton("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // Cancel closes with an empty value, so the caller can tell that the line was not changed.
    EXPECT_FALSE(result);
}

class TxSheetTest : public TxScreenTest {
protected:
    TxFormBody* openForm(TxCategory category, EntryPtr existing = nullptr, std::optional<QString> party = std::nullopt)
    {
        // The form's completion is ignored, since these tests see it close by the overlay route
        // going away. A null entry opens a form for a new transaction, and the party, if given, is
        // filled in beforehand.
        QCoro::connect(showTransactionForm(&w.widget, store, category, existing, party), &w.widget, [] {});
        spinUntil([&] { return topRoute() && topRoute()->findChild<TxFormBody*>(); });
        return topRoute() ? topRoute()->findChild<TxFormBody*>() : nullptr;
    }
};

TEST_F(TxSheetTest, GstFormChipsReferenceAndTheSavedPanel)
{
    TxFormBody* body = openForm(TxCategory::gst, nullptr, QStringLiteral("c1"));
    ASSERT_NE(body, nullptr);
    TxFormFields* fields = body->fields();
    EXPECT_EQ(fields->gstChips()->chipCount(), 5);
    EXPECT_EQ(fields->gstChips()->selectedIndex(), 1);
    EXPECT_EQ(gstSplit(5), QStringLiteral("2.50% CGST + 2.50% SGST"));
    EXPECT_EQ(gstSplit(18), QStringLiteral("9% CGST + 9% SGST"));
    EXPECT_FALSE(fields->referenceField()->isVisibleTo(fields));

    // The fourth chip sets 18%, so 1000 gives 90 + 90 of tax and a last row of ₹1,180.00.
    fields->gstChips()->chip(3)->activate();
    type(fields->amountField(), "1000");
    EXPECT_EQ(fields->totals()->rows().last().second, QStringLiteral("₹1,180.00"));
    body->model()->setPaymentMode("UPI");
    type(fields->referenceField(), "UPI-5");
    // Cash needs no reference, so the field hides, but its text is kept. Going back to UPI must
    // bring back "UPI-5", or a slip in the payment mode would cost the user what they typed.
    body->model()->setPaymentMode("Cash");
    EXPECT_FALSE(fields->referenceField()->isVisibleTo(fields));
    body->model()->setPaymentMode("UPI");
    EXPECT_TRUE(fields->referenceField()->isVisibleTo(fields));
    EXPECT_EQ(fields->referenceField()->text(), QStringLiteral("UPI-5"));

    QTest::mouseClick(overlayButton("Save transaction"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->showsSavedPanel(); }));
    EXPECT_EQ(body->savedPanel()->total()->text(), QStringLiteral("₹1,180.00"));
    EXPECT_TRUE(body->savedPanel()->inclGst()->isVisibleTo(body->savedPanel()));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Transaction saved"});
    EXPECT_NE(overlayButton("Add another"), nullptr);
    QTest::mouseClick(overlayButton("Done"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));
}

TEST_F(TxSheetTest, ASimpleSaveShowsItsAmountWithoutPaise)
{
    TxFormBody* body = openForm(TxCategory::simple, nullptr, QStringLiteral("c1"));
    ASSERT_NE(body, nullptr);
    type(body->fields()->amountField(), "1000");
    QTest::mouseClick(overlayButton("Save transaction"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->showsSavedPanel(); }));
    // A plain amount shows no decimals when whole, unlike the ₹1,180.00 of the GST panel, and the
    // note about included GST stays hidden.
    EXPECT_EQ(body->savedPanel()->total()->text(), QStringLiteral("₹1,000"));
    EXPECT_FALSE(body->savedPanel()->inclGst()->isVisibleTo(body->savedPanel()));
}

TEST_F(TxSheetTest, SavedFromTheKeyboardThePanelsDoneButtonHasTheFocusAndEscCloses)
{
    TxFormBody* body = openForm(TxCategory::simple, nullptr, QStringLiteral("c1"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(topRoute()->isAncestorOf(QApplication::focusWidget())) << "the form opens with a field focused";
    type(body->fields()->amountField(), "1000");
    AppButton* save = overlayButton("Save transaction");
    // The button is given the focus and pressed with Return, so the save replaces the form while
    // the keyboard focus is on a button in its footer.
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return body->showsSavedPanel(); }));
    // The window keeps the keyboard: no footer button flashes up as a window of its own.
    EXPECT_EQ(QApplication::activeWindow(), &w.widget);
    AppButton* done = overlayButton("Done");
    ASSERT_NE(done, nullptr);
    // Focus may arrive after the panel shows, so this waits for it instead of checking once.
    EXPECT_TRUE(spinUntil([&] { return done->hasFocus(); }));
    // Tab stays inside the sheet.
    for (int i = 0; i < 4; ++i) {
        // The key is sent to whichever widget has the focus, so there must be one before each
        // press. Four presses are enough to go past the panel's last button and show where the
        // focus goes next.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(topRoute()->isAncestorOf(QApplication::focusWidget())) << "Tab " << i + 1;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));
}

TEST_F(TxSheetTest, AnEditKeepsItsWordingAfterAddAnother)
{
    // The fake server answers with the body it was sent plus the id, so the saved entry carries
    // whatever the form submitted.
    serve("PUT", "/transactions/" + kStoredId, [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert(QStringLiteral("_id"), kStoredId);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"), saved}});
    });
    TxFormBody* body = openForm(TxCategory::simple, entry("0000000000000000000000f1"));
    ASSERT_NE(body, nullptr);
    // An existing entry can't change its kind, so the tabs are not built at all and a badge stands
    // in their place.
    EXPECT_EQ(body->fields()->kindTabs(), nullptr);
    ASSERT_NE(body->fields()->kindBadge(), nullptr);
    QTest::mouseClick(overlayButton("Update transaction"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->showsSavedPanel(); }));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Transaction updated"});
    QTest::mouseClick(overlayButton("Add another"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !body->showsSavedPanel(); }));
    EXPECT_NE(overlayButton("Update transaction"), nullptr);
    type(body->fields()->amountField(), "300");
    QTest::mouseClick(overlayButton("Update transaction"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->showsSavedPanel(); })) << "the second update saves";
    // Both saves go to the same stored id and nothing is posted, so after "Add another" the form
    // is still editing that entry and its button wording is true.
    EXPECT_EQ(count("PUT", "/transactions/" + kStoredId), 2);
    EXPECT_EQ(count("POST", "/transactions"), 0);
}

TEST_F(TxSheetTest, ItemizedFormStartsEmptyAndRefusesToSaveWithoutItems)
{
    // This opener sets the itemized kind by itself, so the test calls it directly and waits for
    // the form body as openForm() does.
    QCoro::connect(itemizedTransactionForm(&w.widget, store, "c1"), &w.widget, [] {});
    ASSERT_TRUE(spinUntil([&] { return topRoute() && topRoute()->findChild<TxFormBody*>(); }));
    TxFormBody* body = topRoute()->findChild<TxFormBody*>();
    TxFormFields* fields = body->fields();
    EXPECT_EQ(fields->kindTabs()->value(), TxCategory::itemized);
    EXPECT_EQ(fields->partyField()->shownName(), QStringLiteral("Asha Stores"));
    EXPECT_TRUE(fields->itemsPanel()->emptyText()->isVisibleTo(fields));
    // The total of an itemized form comes from its lines, so there is no amount to type.
    EXPECT_FALSE(fields->amountField()->isVisibleTo(fields));
    // The help says what the maths does: GST is worked out on the items, the discount after it.
    const AppTextField* discount = fields->findChild<AppTextField*>(QStringLiteral("txDiscount"));
    ASSERT_NE(discount, nullptr);
    EXPECT_EQ(discount->fieldLabel()->helper(), QStringLiteral("Taken off the total after GST is added"));

    body->model()->addLine(TxLine{std::nullopt, "Soap", 2, 49.99, "unit", 5});
    // The line shows its amount before tax, 2 × 49.99 = 99.98, with the 5% split into halves
    // beside it.
    EXPECT_EQ(fields->itemsPanel()->lineTexts(),
              (QList<QStringList>{{"Soap", "2 unit × ₹49.99 · GST 2.50% CGST + 2.50% SGST", "₹99.98"}}));
    QTest::mouseClick(fields->itemsPanel()->removeButton(0), Qt::LeftButton);
    EXPECT_TRUE(fields->itemsPanel()->emptyText()->isVisibleTo(fields));
    QTest::mouseClick(overlayButton("Save transaction"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fields->itemsPanel()->errorText()->isVisibleTo(fields); }));
    EXPECT_EQ(fields->itemsPanel()->errorText()->text(), QStringLiteral("Add at least one item"));
    // The missing items are caught in the form, so no request reaches the server.
    EXPECT_EQ(count("POST", "/transactions"), 0);
}

}  // namespace
}  // namespace transactions_test
