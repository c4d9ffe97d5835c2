// The invoice editor page in a window on the scripted service: saving from the keyboard and the
// buttons, failures, closing, duplicating, the keyed line rows and the preview.
#include "billing_fixture.h"

#include "features/billing/billing.h"
#include "features/billing/invoice_document.h"
#include "features/billing/invoice_editor_page.h"
#include "features/billing/line_row.h"
#include "support/focus_look.h"
#include "support/overlay_teardown.h"
#include "support/scoped_language.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/field_label.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_banner.h"
#include "ui/overlay_route.h"
#include "ui/page_route.h"
#include "ui/toast.h"
#include "ui/tr.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace billing_test {
namespace {

using billing::InvoiceEditorPage;
using billing::LineRow;
using std::chrono::milliseconds;
using testing_support::spinUntil;

// Gathers the messages as the user reads them, in the order AppToast keeps them. An empty list
// means no toast of that tone is up.
QStringList toasts(ToastTone tone)
{
    QStringList out;
    for (const ToastData& toast : AppToast::items()) {
        if (toast.tone == tone)
            out.append(toast.message.shown());
    }
    return out;
}

// Gives each test a loaded store with one sent bill and a fresh window. Tests script the service's
// answers, open an editor with open(), and then spin until `done` tells that the editor's task has
// ended.
class EditorPage : public BillingStoreTest {
protected:
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        // Toasts outlive their window: one an earlier test in this process left is not this test's.
        for (const ToastData& left : AppToast::items())
            AppToast::dismiss(left.id);
        setParties();
        // This one bill, MN-2026-001, is why the tests see MN-2026-002 as the next number for a
        // new bill or a copy.
        setList("/bills", arr(R"([{"_id": "b00000000000000000000001", "customer": "c1", "billNumber": "MN-2026-001",
                                   "status": "sent", "billDate": "2026-01-10T09:30:00",
                                   "lineItems": [{"name": "Rice", "quantity": 1, "rate": 100}]}])"));
        // The scripted lists have to be set before this call, which brings them into the store.
        // Tests that change a list with setList call load() again for the same reason.
        load();
        window = std::make_unique<MainWindow>();
    }

    void TearDown() override
    {
        // The order matters: overlays close while their window still lives, and the window goes
        // before the base fixture, whose store the editor pages use.
        closeAllOverlays(*window);
        window.reset();
        BillingStoreTest::TearDown();
    }

    // Saves echo the body back as the saved record under `savedId`.
    void serveSave(const QString& path, const QString& savedId, const char* key)
    {
        // The handler runs later, when a save arrives, so it captures by value. For `key` that
        // copies just the pointer, so callers must pass a string literal or other text that
        // outlives the handler.
        serve("POST", path, [savedId, key](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert("_id", savedId);
            // The editor sends the number as "number", while a saved record carries it as
            // "billNumber" or "estimateNumber". Without this copy the echoed record would have no
            // number under the name used for records.
            saved.insert(QString::fromLatin1(key) == "estimate" ? "estimateNumber" : "billNumber",
                         saved.value("number"));
            return FakeResponse::ok(QJsonObject{{QString::fromLatin1(key), saved}});
        });
    }

    // Clears `done` first, so a second open in the same test waits for its own editor and not the
    // earlier one. The page is looked up at once, and the result is null if no open route holds
    // one.
    InvoiceEditorPage* open(InvoiceEditorOptions options = {})
    {
        done = false;
        QCoro::connect(openInvoiceEditor(&window->widget, store, options), &window->widget, [this] { done = true; });
        return page();
    }

    // Returns the first editor found from the bottom route up. After a duplicate this can be
    // another page than before, so callers compare pointers to notice the change.
    InvoiceEditorPage* page() const
    {
        for (OverlayRoute* route : window->layer->openRoutes()) {
            if (auto* found = route->findChild<InvoiceEditorPage*>())
                return found;
        }
        return nullptr;
    }

    // Needs at least one line in the state, since first() may not be called on an empty list. A
    // new document already has one.
    LineRow* firstRow(InvoiceEditorPage* editor) const { return editor->lineRow(editor->state().lines.first().key); }

    // Replaces the field's text with key events: typing "5" over "100" leaves "5", not "1005". The
    // events pass the field's filter, so typing "x1" into a rate leaves "1".
    static void type(AppTextField* field, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Leaves the quantity alone, so a new line keeps its quantity of 1 and its total equals the
    // rate.
    void fillOneLine(InvoiceEditorPage* editor, const QString& name, const QString& rate)
    {
        LineRow* row = firstRow(editor);
        type(row->nameField(), name);
        type(row->rateField(), rate);
    }

    std::unique_ptr<MainWindow> window;
    bool done = false;
};

TEST(PreviewWidth, ThirtyFourPercentHeldBetween360And520)
{
    // 34 % of 800 is 272, raised to 360; 34 % of 1200 is 408, kept as it is; 34 % of 2000 is 680,
    // cut to 520.
    for (const auto& [page, preview] : {std::pair{800, 360}, std::pair{1200, 408}, std::pair{2000, 520}})
        EXPECT_EQ(billing::previewWidth(page), preview) << page;
}

TEST_F(EditorPage, CtrlSInAFieldSavesWithTheChosenStatusAndTheStoresBody)
{
    serveSave("/bills", rid(90), "bill");
    InvoiceEditorPage* editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->previewPane()->width(), 408) << "the window is 1200 wide";
    EXPECT_EQ(editor->findChild<Tr*>(QStringLiteral("editorTitle"))->text(), QStringLiteral("Create bill"));
    // Chosen before the save, so the "sent" in the body below can be told apart from a save as
    // draft.
    editor->state().chooseStatus(QStringLiteral("Sent"));
    // 1180.40 is picked for its paise: the total rounds to 1180, which leaves a round-off of -0.40
    // to check in the body.
    fillOneLine(editor, QStringLiteral("Tea"), QStringLiteral("1180.40"));
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("editorSubtitle"))->text(),
              QStringLiteral("MN-2026-002  ·  Total ₹1,180.00"));
    EXPECT_EQ(editor->preview()->findChild<QLabel*>(QStringLiteral("totalTotal"))->text(), QStringLiteral("₹1,180.00"))
        << "the preview follows every keystroke";

    // The key goes to the rate field's editor and not to the page, so this also proves that a
    // focused text field does not swallow the shortcut.
    QTest::keyClick(firstRow(editor)->rateField()->editor(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(firstRow(editor)->rateField()->editor(), Qt::Key_S, Qt::ControlModifier);  // while it saves
    ASSERT_TRUE(spinUntil([&] { return done; }));
    const QList<FakeRequest> posts = changesTo("/bills");
    ASSERT_EQ(posts.size(), 1) << "Ctrl+S during a save does nothing";
    const QJsonObject body = posts.first().json();
    EXPECT_EQ(body.value("status"), QStringLiteral("sent")) << "Ctrl+S is not a save as draft";
    EXPECT_EQ(body.value("number"), QStringLiteral("MN-2026-002"));
    EXPECT_EQ(body.value("roundOff").toDouble(), -0.4);
    EXPECT_EQ(body.value("totalAmount").toDouble(), 1180);

    // The body is exactly what the store builds for the document the editor made.
    DemoBill expected;
    expected.id = QStringLiteral("bill-100");
    expected.number = QStringLiteral("MN-2026-002");
    // Both dates come from the fixture's clock, because the exact comparison below needs the dates
    // the editor took for a new bill.
    expected.date = doubles.clock->now();
    expected.dueDate = doubles.clock->now();
    expected.status = QStringLiteral("Sent");
    expected.lines = {BillLine{.name = "Tea", .quantity = 1, .rate = 1180.40}};
    expected.roundOff = -0.4;
    expected.placeOfSupply = QString();
    expected.termsAndConditions = QStringLiteral("Goods once sold will not be taken back.");
    // The whole bodies are compared, so a key that is extra, lacking or different on either side
    // fails here even if no check above names it.
    EXPECT_EQ(body, billBody(expected));
    EXPECT_TRUE(toasts(ToastTone::error).isEmpty());
}

// The place of supply's help names the shop's state as the list of states names it, so in Hindi
// both say "महाराष्ट्र".
// At scale 2 on a 1920x1080 screen the window is 960 by 540; in Marathi the buttons leave the
// title little room. The number-and-total line is cut with an ellipsis, or shown whole.
TEST_F(EditorPage, TheNumberAndTotalLineIsCutWithAnEllipsisInMarathiAtScaleTwo)
{
    testing_support::ScopedLanguage marathi(QStringLiteral("mr"));
    window->widget.resize(960, 540);
    InvoiceEditorPage* editor = open({.existing = store->bills().first()});
    ASSERT_NE(editor, nullptr);
    // The width checks below mean nothing until the page is shown and has a size; the event pass
    // after this lets pending layout work finish.
    ASSERT_TRUE(spinUntil([&] { return editor->isVisible() && editor->width() > 0; }));
    QApplication::processEvents();
    auto* line = editor->findChild<Tr*>(QStringLiteral("editorSubtitle"));
    ASSERT_NE(line, nullptr);
    // The full text, which stays the same however little of it fits; visibleLines() below gives
    // what is really drawn.
    const QString whole = line->text();
    ASSERT_TRUE(whole.startsWith(QStringLiteral("MN-2026-001  ·  "))) << whole.toStdString();
    // Were the line still in English, the test would pass without ever measuring the Marathi text.
    EXPECT_NE(line->uiText().shown(), QStringLiteral("MN-2026-001  ·  Total ₹100.00")) << "said in Marathi";
    const QStringList shown = line->visibleLines();
    ASSERT_EQ(shown.size(), 1);
    const QString drawn = shown.first();
    EXPECT_FALSE(drawn.isEmpty()) << "at " << line->width() << " px the line shows nothing";
    // When the line was cut, its last character must be the ellipsis U+2026, and the rest, with
    // that one character chopped off, must be the beginning of the full text.
    if (drawn != whole) {
        EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
        EXPECT_TRUE(whole.startsWith(drawn.chopped(1))) << drawn.toStdString();
    }
    // Measured with the label's own font, so text that runs past the edge is caught even when it
    // looks complete to the checks above.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(drawn), line->width()) << drawn.toStdString();
}

TEST_F(EditorPage, ThePlaceOfSupplysHelpNamesTheShopsStateAsTheListDoes)
{
    // Switched before the page opens, so its labels are built in Hindi, and set back to English at
    // the end.
    i18n->setCode(QStringLiteral("hi"));
    InvoiceEditorPage* editor = open();
    ASSERT_NE(editor, nullptr);
    auto* place = editor->findChild<AppDropdown<QString>*>(QStringLiteral("placeOfSupply"));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->fieldLabel()->helper(), QStringLiteral("महाराष्ट्र वाला ही राज्य: CGST + SGST"));
    i18n->setCode(QStringLiteral("en"));
}

TEST_F(EditorPage, AFailedSaveKeepsTheFormWithBannerAndToast)
{
    // Scripted from the start, but the first two presses below stop at the form's own checks; the
    // third is the one that reaches this refusal.
    serve("POST", "/bills", FakeResponse::refuse(422, QStringLiteral("Bill number already exists")));
    InvoiceEditorPage* editor = open();
    // Nothing named: the banner and the toast say so, nothing is sent.
    editor->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return !editor->errorBanner()->isHidden(); }));
    EXPECT_EQ(editor->errorBanner()->messageLabel()->text(), QStringLiteral("Add at least one item with a name"));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Add at least one item with a name"});

    fillOneLine(editor, QStringLiteral("Tea"), QStringLiteral("x1"));  // the filter keeps "1"
    EXPECT_EQ(firstRow(editor)->rateField()->text(), QStringLiteral("1"));
    // A quantity of 0 fails the field's own check, and the draft button is pressed next to show
    // that a draft is held to it too.
    type(firstRow(editor)->qtyField(), QStringLiteral("0"));
    editor->draftButton()->activate();
    // Read without spinning: the form's own checks answer within the press itself, unlike a
    // refusal from the service.
    EXPECT_EQ(editor->errorBanner()->messageLabel()->text(), QStringLiteral("Fix the highlighted fields to continue"));
    EXPECT_EQ(firstRow(editor)->qtyField()->errorText(), QStringLiteral("> 0"));
    // Two presses so far, one with no item named and one with a bad quantity, and neither sent a
    // request.
    EXPECT_TRUE(changesTo("/bills").isEmpty());

    type(firstRow(editor)->qtyField(), QStringLiteral("2"));
    editor->primaryButton()->activate();
    ASSERT_TRUE(
        spinUntil([&] { return toasts(ToastTone::error).contains(QStringLiteral("Bill number already exists")); }));
    // The toast can show before the save has wound down, so the end of `saving` is waited for
    // separately before the button and the banner are read.
    ASSERT_TRUE(spinUntil([&] { return !editor->state().saving; }));
    EXPECT_EQ(editor->errorBanner()->messageLabel()->text(), QStringLiteral("Bill number already exists"));
    EXPECT_EQ(firstRow(editor)->nameField()->text(), QStringLiteral("Tea"));
    EXPECT_EQ(firstRow(editor)->qtyField()->text(), QStringLiteral("2"));
    EXPECT_FALSE(editor->primaryButton()->isLoading());
    EXPECT_FALSE(done) << "the editor stays open";
}

TEST_F(EditorPage, ASaveFinishingAfterTheCloseIsDropped)
{
    serve("POST", "/bills", FakeResponse::refuse(500, QStringLiteral("Server busy")));
    // Keeps the service's answer back until release(), so the save is surely still running when
    // the editor is closed.
    const auto hold = holdAnswers("POST", "/bills");
    InvoiceEditorPage* editor = open();
    fillOneLine(editor, QStringLiteral("Tea"), QStringLiteral("10"));
    // The baseline is taken before the save starts; the count coming back to it later shows that
    // the save has ended.
    const int running = detachedTasksRunning();
    editor->primaryButton()->activate();
    ASSERT_TRUE(editor->state().saving);
    QTest::mouseClick(editor->findChild<AppIconButton*>(QStringLiteral("editorClose")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return done; })) << "closing while saving asks nothing";
    // The request has to be out before the answer is released, or the refusal would not be a late
    // one.
    ASSERT_TRUE(spinUntil([&] { return changesTo("/bills").size() == 1; }));
    hold->release();  // the refusal comes after the close
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the save has ended
    // Checked after the task has ended; any earlier, an empty list could just mean that the
    // refusal had not arrived yet.
    EXPECT_TRUE(toasts(ToastTone::error).isEmpty());
}

TEST_F(EditorPage, ClosingAsksOnlyWhenTheFormHasContentAndEscDoesNothing)
{
    InvoiceEditorPage* editor = open();
    const int running = detachedTasksRunning();
    QTest::keyClick(editor, Qt::Key_Escape);
    // A close may first wait on a question, so the page still being there would not prove enough.
    // The task count and the route's closing flag show that none was begun.
    EXPECT_EQ(detachedTasksRunning(), running) << "Esc starts no close";
    EXPECT_FALSE(window->layer->openRoutes().last()->isClosing());
    EXPECT_EQ(page(), editor) << "Esc does not close the editor";
    editor->closePage();
    ASSERT_TRUE(spinUntil([&] { return done; })) << "a new bill with only its default terms closes at once";

    InvoiceEditorOptions edit;
    edit.existing = billWithNumber(QStringLiteral("MN-2026-001"));
    editor = open(edit);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<Tr*>(QStringLiteral("editorTitle"))->text(), QStringLiteral("Edit bill"));
    editor->closePage();
    // Two routes are the editor and the question above it.
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().size() == 2; })) << "an opened bill asks";
    closeOverlay(window->layer->openRoutes().last(), false);  // Cancel
    // `done` is also false while the close is still being worked out, so the check after this
    // counts only once that task has ended.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the close has ended
    EXPECT_FALSE(done);
    editor->closePage();
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().size() == 2; }));
    // The last button of the dialog is taken by position; the label check confirms that it is the
    // one that discards.
    auto* discard = window->layer->openRoutes().last()->findChildren<AppButton*>().last();
    EXPECT_EQ(discard->label(), QStringLiteral("Discard"));
    discard->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(changesTo("/bills/b00000000000000000000001").isEmpty());
}

TEST_F(EditorPage, LineRowsKeepTheirTextAndFocusWhenAnotherLineGoes)
{
    InvoiceEditorPage* editor = open();
    fillOneLine(editor, QStringLiteral("First"), QStringLiteral("10"));
    editor->findChild<AppButton*>(QStringLiteral("addItem"))->activate();
    // Keys stay with their line when others are removed, so this one still finds the row after it
    // has moved from second to first place.
    const int second = editor->state().lines.last().key;
    LineRow* secondRow = editor->lineRow(second);
    ASSERT_NE(secondRow, nullptr);
    type(secondRow->nameField(), QStringLiteral("Second"));
    const int first = editor->state().lines.first().key;
    editor->lineRow(first)->removeButton()->activate();
    EXPECT_EQ(editor->lineRow(first), nullptr);
    // Compares pointers: a rebuilt row could show the same text but would have lost its focus and
    // cursor.
    EXPECT_EQ(editor->lineRow(second), secondRow) << "the same editors, not rebuilt ones";
    EXPECT_EQ(secondRow->nameField()->text(), QStringLiteral("Second"));
    EXPECT_TRUE(secondRow->nameField()->editor()->hasFocus());
    // Typed with no new click or focus call. The letters go on after "Second" and reach the line
    // that is now first in the state.
    QTest::keyClicks(secondRow->nameField()->editor(), QStringLiteral(" row"));
    EXPECT_EQ(editor->state().lines.first().name, QStringLiteral("Second row"));
}

// The line total and the remove button sit on the middle of the fields of their row.
TEST_F(EditorPage, OpensOnTheCustomerAndTabFollowsThePageDownToThePayment)
{
    InvoiceEditorPage* editor = open();
    ASSERT_NE(editor, nullptr);
    auto* customer = editor->findChild<QWidget*>(QStringLiteral("customerBox"));
    // The focus may arrive some event loop turns after the page opens; on a failure the message
    // names the widget that has it instead.
    ASSERT_TRUE(spinUntil([&] { return customer->hasFocus(); }))
        << "the first field has the focus, not "
        << (QApplication::focusWidget() ? testing_support::describeStop(QApplication::focusWidget()).toStdString()
                                        : "none");
    // A second line, added after the page was built, still comes in its place.
    editor->findChild<AppButton*>(QStringLiteral("addItem"))->activate();
    QWidget* form = editor->findChild<QWidget*>(QStringLiteral("editorForm"));
    QStringList order;
    // The walk starts at the customer box and may leave the form for other parts of the window.
    // Stops outside the form are dropped, and the order of the rest is kept.
    for (QWidget* stop : testing_support::tabWalk(customer)) {
        if (form->isAncestorOf(stop))
            order << testing_support::describeStop(stop);
    }
    const QString line = QStringLiteral("QLineEdit in %1");
    // The stops of one line row in tab order, from the name to the remove button. It is appended
    // twice below because the bill has two lines by then.
    const QStringList row{line.arg("lineName"),     "linePick",  line.arg("lineQty"), line.arg("lineRate"),
                          line.arg("lineDiscount"), "lineRemove"};
    // "addItem" stands before the rows, as the button is reached ahead of the lines it adds to.
    QStringList expected{"customerBox",      "series",           line.arg("customerGstin"),
                         line.arg("number"), "FieldBox in date", "FieldBox in dueDate",
                         "addItem"};
    expected << row << row;
    expected << "QPlainTextEdit in notes"
             << "QPlainTextEdit in terms"
             << "gstSwitch"
             << "roundOffEdit"
             << "roundOffSwitch"
             << "status" << line.arg("received") << "paymentMode";
    EXPECT_EQ(order, expected);
}

TEST_F(EditorPage, AddItemFocusesTheNewRowsFirstField)
{
    InvoiceEditorPage* editor = open();
    auto* add = editor->findChild<AppButton*>(QStringLiteral("addItem"));
    add->setFocus(Qt::TabFocusReason);
    // Pressed with the keyboard, since the focus has to leave a button that truly holds it and
    // move into the new row.
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(editor->state().lines.size(), 2);
    LineRow* added = editor->lineRow(editor->state().lines.last().key);
    EXPECT_TRUE(added->nameField()->editor()->hasFocus());
    // Sent to whatever widget has the focus rather than to the row's own field, so the text lands
    // in the state only if the focus really moved.
    QTest::keyClicks(QApplication::focusWidget(), "Sugar");
    EXPECT_EQ(editor->state().lines.last().name, QStringLiteral("Sugar")) << "typed text lands in the new row";
}

TEST_F(EditorPage, TheLineTotalIsCentredOnItsRow)
{
    InvoiceEditorPage* editor = open();
    fillOneLine(editor, QStringLiteral("Rice"), QStringLiteral("120"));
    // Lets the layout settle; positions read before that could be those of an unfinished row.
    QApplication::processEvents();
    LineRow* row = firstRow(editor);
    // Maps each widget's centre into the row's coordinates, so widgets nested at different depths
    // can be compared. The 2 px allowed below absorb rounding of odd heights.
    const auto middle = [row](QWidget* w) { return w->mapTo(row, w->rect().center()).y(); };
    const int fields = middle(row->qtyField()->editor());
    EXPECT_NEAR(middle(row->amountLabel()), fields, 2);
    EXPECT_NEAR(middle(row->removeButton()), fields, 2);
    EXPECT_NEAR(middle(row->rateField()->editor()), fields, 2);
}

TEST_F(EditorPage, ASavedEstimateIsAnnouncedWithItsNumber)
{
    serveSave("/estimates", rid(91), "estimate");
    InvoiceEditorOptions options;
    options.estimate = true;
    InvoiceEditorPage* editor = open(options);
    editor->state().chooseCustomer({QStringLiteral("c2"), QStringLiteral("Ravi")});
    fillOneLine(editor, QStringLiteral("Desk"), QStringLiteral("1000"));
    editor->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Exactly one toast, so the save is announced once and nothing else is said beside it.
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(AppToast::items().first().message.shown(), QStringLiteral("EST-2026-001 saved"));
    EXPECT_EQ(AppToast::items().first().title.shown(), QStringLiteral("Estimate saved"));
    EXPECT_EQ(AppToast::items().first().tone, ToastTone::success);
}

TEST_F(EditorPage, DuplicateReplacesThePageWithACopyOfTheSavedDocument)
{
    serveSave("/bills", rid(92), "bill");
    InvoiceEditorOptions edit;
    edit.existing = billWithNumber(QStringLiteral("MN-2026-001"));
    InvoiceEditorPage* editor = open(edit);
    // Typed but not saved, so the copy's rate tells which source it was made from: 100 from the
    // saved bill or 120 from the form.
    type(firstRow(editor)->rateField(), QStringLiteral("120"));
    editor->findChild<AppButton*>(QStringLiteral("editorDuplicate"))->activate();
    InvoiceEditorPage* copy = nullptr;
    // The old page may already be gone here, so `editor` is used just as a pointer to compare with
    // and is not read through.
    ASSERT_TRUE(spinUntil([&] { return (copy = page()) != nullptr && copy != editor; }));
    // One opener task covers both pages: it ends when the copy is finished with, not when the
    // first page goes.
    EXPECT_FALSE(done) << "the opener waits for the copy's page";
    EXPECT_FALSE(copy->state().isEdit());
    // The copy is a new document with the next free number, so saving it is a POST that leaves the
    // original as it was.
    EXPECT_EQ(copy->state().numberText, QStringLiteral("MN-2026-002"));
    EXPECT_EQ(copy->state().lines.first().rateText, QStringLiteral("100")) << "the saved rate, not the typed one";
    EXPECT_EQ(copy->state().customerId, QStringLiteral("c1"));
    EXPECT_EQ(copy->findChild<AppButton*>(QStringLiteral("editorDuplicate")), nullptr);
    copy->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(changesTo("/bills").size(), 1);
    // Unlike an estimate, a saved bill is not announced with a toast.
    EXPECT_TRUE(AppToast::items().isEmpty());
}

TEST_F(EditorPage, ABillLoadedWithADiscountShowsItAmongItsTotalsAndKeepsIt)
{
    // 2 x 125 = 250, less the discount of 12.50, gives the 237.50 expected in the totals.
    setList("/bills", arr(R"([{"_id": "b00000000000000000000002", "customer": "c1", "billNumber": "MN-2026-002",
                               "status": "sent", "billDate": "2026-01-10T09:30:00", "discountAmount": 12.5,
                               "totalAmount": 237.5, "lineItems": [{"name": "Rice", "quantity": 2, "rate": 125}]}])"));
    load();
    InvoiceEditorOptions edit;
    edit.existing = billWithNumber(QStringLiteral("MN-2026-002"));
    InvoiceEditorPage* editor = open(edit);
    ASSERT_NE(editor, nullptr);
    // A missing label and a hidden one both read as empty text. isVisibleTo asks about visibility
    // within the editor, whatever the state of the window. `editor` is captured by reference, so
    // the same helper reads the second page opened below.
    const auto shown = [&](const char* name) {
        auto* label = editor->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(editor) ? label->text() : QString();
    };
    EXPECT_EQ(shown("totalsSubtotal"), QStringLiteral("₹250.00"));
    EXPECT_EQ(shown("totalsBillDiscount"), QStringLiteral("-₹12.50"));
    EXPECT_EQ(shown("totalsTotal"), QStringLiteral("₹237.50"));

    // The same panel on a bill without one has no such row.
    setList("/bills", arr(R"([{"_id": "b00000000000000000000001", "customer": "c1", "billNumber": "MN-2026-001",
                               "status": "sent", "billDate": "2026-01-10T09:30:00",
                               "lineItems": [{"name": "Rice", "quantity": 1, "rate": 100}]}])"));
    load();
    // The first editor has to go before the next opens, since page() returns the first one it
    // finds.
    closeAllOverlays(*window);
    editor = open({.estimate = false, .existing = billWithNumber(QStringLiteral("MN-2026-001"))});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown("totalsBillDiscount"), QString());
    EXPECT_EQ(shown("totalsTotal"), QStringLiteral("₹100.00"));
}

// A total below what the bill has received is told beside the total as it is typed, not only
// after Save; the preview keeps its rows (Total, Received, Balance due of 0).
TEST_F(EditorPage, ATotalBelowWhatTheBillReceivedIsToldAtOnce)
{
    // A bill of 20 with 10 already received leaves room to take the total below, and later exactly
    // to, the received sum.
    setList("/bills", arr(R"([{"_id": "b00000000000000000000001", "customer": "c1", "billNumber": "MN-2026-001",
                               "status": "partial", "billDate": "2026-01-10T09:30:00", "paidAmount": 10,
                               "totalAmount": 20, "lineItems": [{"name": "Rice", "quantity": 1, "rate": 20}],
                               "payments": [{"amount": 10, "date": "2026-01-10T10:00:00", "method": "Cash"}]}])"));
    load();
    InvoiceEditorPage* editor = open({.estimate = false, .existing = billWithNumber(QStringLiteral("MN-2026-001"))});
    ASSERT_NE(editor, nullptr);
    // Takes the widget to search in, because the form's totals and the preview's rows are read
    // with the same helper.
    const auto shown = [&](QWidget* in, const char* name) {
        auto* label = in->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(in) ? label->text() : QString();
    };
    EXPECT_EQ(shown(editor, "totalsTotalError"), QString());

    type(firstRow(editor)->rateField(), QStringLiteral("5"));
    EXPECT_EQ(shown(editor, "totalsTotal"), QStringLiteral("₹5.00"));
    EXPECT_EQ(shown(editor, "totalsTotalError"),
              QStringLiteral("This bill has received ₹10. Its total cannot be less than that."));
    EXPECT_FALSE(editor->errorBanner()->isVisible()) << "nothing was saved yet";
    EXPECT_EQ(shown(editor->preview(), "totalTotal"), QStringLiteral("₹5.00"));
    EXPECT_EQ(shown(editor->preview(), "totalReceived"), QStringLiteral("-₹10.00"));
    // 5 less the 10 received would be -5; the preview shows a balance of zero instead.
    EXPECT_EQ(shown(editor->preview(), "totalBalanceDue"), QStringLiteral("₹0.00"));

    // Save is refused with the same words and sends nothing.
    QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
    // Both ways of saving are counted, a new record and an update, so the refusal holds whichever
    // request the editor would have used.
    EXPECT_EQ(count("POST", "/bills") + count("PUT", "/bills/b00000000000000000000001"), 0);

    // A total equal to what was received is allowed: 10 is not less than 10, so the message goes
    // away.
    type(firstRow(editor)->rateField(), QStringLiteral("10"));
    EXPECT_EQ(shown(editor, "totalsTotalError"), QString());
}

// A manual round-off may not take the Total below zero: told beside the total, refused on Save.
TEST_F(EditorPage, ARoundOffThatMakesTheTotalNegativeIsRefusedBeforeSending)
{
    InvoiceEditorPage* editor = open();
    ASSERT_NE(editor, nullptr);
    fillOneLine(editor, QStringLiteral("Clip"), QStringLiteral("0.40"));
    // 0.40 - 1.00 = -0.60. The round-off is put straight into the state, and the name typed next
    // is an edit through the form before the totals are read.
    editor->state().applyRoundOff(billing::RoundOffResult{true, -1.0});
    type(firstRow(editor)->nameField(), QStringLiteral("Clips"));
    const auto shown = [&](const char* name) {
        auto* label = editor->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(editor) ? label->text() : QString();
    };
    EXPECT_EQ(shown("totalsTotal"), QStringLiteral("-₹0.60"));
    EXPECT_EQ(shown("totalsTotalError"), QStringLiteral("The round-off cannot make the total less than zero."));
    QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(count("POST", "/bills"), 0);
    EXPECT_TRUE(editor->errorBanner()->isVisible());

    // A round-off down to exactly zero is taken.
    editor->state().applyRoundOff(billing::RoundOffResult{true, -0.40});
    type(firstRow(editor)->nameField(), QStringLiteral("Clip"));
    EXPECT_EQ(shown("totalsTotal"), QStringLiteral("₹0.00"));
    EXPECT_EQ(shown("totalsTotalError"), QString());
}

TEST_F(EditorPage, ANewDocumentIsSentOnlyOnceSavedAndASavedBillOpensItsDetail)
{
    InvoiceEditorOptions estimate;
    estimate.estimate = true;
    InvoiceEditorPage* editor = open(estimate);
    editor->findChild<AppButton*>(QStringLiteral("editorShare"))->activate();
    // The press shows a notice straight away instead of sharing, as there is no saved estimate to
    // share.
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(AppToast::items().last().title.shown(), QStringLiteral("Nothing to share yet"));
    EXPECT_EQ(AppToast::items().last().message.shown(),
              QStringLiteral("Save the estimate first, then share it from the estimate list."));
    closeAllOverlays(*window);

    serveSave("/bills", rid(93), "bill");
    editor = open();
    editor->findChild<AppButton*>(QStringLiteral("editorDownload"))->activate();
    // Still one toast although this is the second notice of the test: the one about sharing is no
    // longer among the items.
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(AppToast::items().last().title.shown(), QStringLiteral("Nothing to download yet"));
    EXPECT_EQ(AppToast::items().last().message.shown(),
              QStringLiteral("Save the bill first, then download it from the bill detail."));
    // Asking for a download does not save the bill behind the user's back.
    EXPECT_EQ(changesTo("/bills").size(), 0);

    fillOneLine(editor, QStringLiteral("Tea"), QStringLiteral("50"));
    editor->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Waited for apart from `done`, as the detail may open some event loop turns after the
    // editor's task has ended. It must be on the top route, and the list can be empty in between.
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window->layer->openRoutes();
        return !routes.isEmpty() && routes.last()->findChild<QWidget*>(QStringLiteral("billDetail")) != nullptr;
    }));
}

}  // namespace
}  // namespace billing_test
