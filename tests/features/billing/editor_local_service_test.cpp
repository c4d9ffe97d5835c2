// The invoice editor end to end against the local service's demo shop: a bill written in the
// editor is saved, reloaded and read back figure by figure. With MINTORA_SCREENSHOT_DIR set
// (tools/screenshot --billing) it also saves pictures of the editor and of the printed document.
#include "features/billing/billing.h"
#include "features/billing/invoice_document.h"
#include "features/billing/invoice_editor_page.h"
#include "features/billing/line_row.h"
#include "features/billing/pickers.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "support/demo_shop_window.h"
#include "support/run_sync.h"
#include "support/settled_look.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_box.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tokens/format.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// Returns without a picture when the variable is unset or the folder cannot be made, so an
// ordinary run writes no files. The whole window is settled first, even when a part of it is
// pictured.
void screenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("MINTORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    testing_support::lookSettled(widget->window());  // the fades have ended
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

class EditorOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with the window
        // still unset.
        ASSERT_TRUE(openDemoShop());
        window = std::make_unique<MainWindow>(QSize(1440, 900));
    }

    // Selecting the old text first makes the keystrokes replace it rather than add to it. Real key
    // events also pass through the field's own input handling, which setting the text from code
    // would bypass. The field's editor has to be a QLineEdit, or the cast gives null.
    static void type(AppTextField* field, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(EditorOnLocalService, ABillWithTwoGstRatesAndAPaymentReadsBackFigureByFigure)
{
    bool done = false;
    // The task ends when the editor is finished with, and that sets `done`. The page is looked up
    // right after this without spinning, so the opener has to push its route before it first
    // waits.
    QCoro::connect(openInvoiceEditor(&window->widget, store), &window->widget, [&] { done = true; });
    billing::InvoiceEditorPage* editor = window->layer->openRoutes().first()->findChild<billing::InvoiceEditorPage*>();
    ASSERT_NE(editor, nullptr);

    // The customer from the picker.
    editor->findChild<FieldBox*>(QStringLiteral("customerBox"))->tapped();
    billing::CustomerPicker* picker = nullptr;
    // The picker opens on a route above the editor's, hence last() here and first() for the
    // editor. It may take some turns of the event loop to appear.
    ASSERT_TRUE(spinUntil([&] {
        return (picker = window->layer->openRoutes().last()->findChild<billing::CustomerPicker*>()) != nullptr;
    }));
    QTest::keyClicks(picker->searchField()->editor(), QStringLiteral("sunita"));
    // A single match makes row 0, clicked below, certain to be the customer searched for.
    ASSERT_EQ(picker->table()->rows().size(), 1);
    auto* view = picker->table()->view();
    // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_TRUE(spinUntil([&] { return editor->state().customerId.has_value(); }));
    const PartyPtr customer = store->partyFor(*editor->state().customerId);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->name, QStringLiteral("Sunita Deshmukh"));

    // Two lines, GST on at 5 % and 18 %, 200 received by UPI.
    editor->state().setIncludeGst(true);
    editor->state().paymentMode = QStringLiteral("UPI");
    // Rows are found by the line's key, not by its position in the list.
    billing::LineRow* first = editor->lineRow(editor->state().lines.first().key);
    type(first->nameField(), QStringLiteral("Basmati rice"));
    type(first->qtyField(), QStringLiteral("2"));
    type(first->rateField(), QStringLiteral("100"));
    // The second line gets no such call: its 18 % and its quantity of 1, both checked after the
    // save, are what the editor gives a new line.
    editor->state().setLineGst(first->key(), 5);
    editor->findChild<AppButton*>(QStringLiteral("addItem"))->activate();
    billing::LineRow* second = editor->lineRow(editor->state().lines.last().key);
    type(second->nameField(), QStringLiteral("Groundnut oil"));
    type(second->rateField(), QStringLiteral("249.5"));
    type(editor->findChild<AppTextField*>(QStringLiteral("received")), QStringLiteral("200"));
    // Read before saving, because the editor is gone afterwards and the number is what finds the
    // saved bill.
    const QString number = editor->state().numberText;
    screenshot(window->layer->window(), QStringLiteral("billing-editor"));
    if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR")) {
        // The form's lower half: notes, terms and the totals.
        QList<QScrollArea*> scrolls = editor->findChildren<QScrollArea*>();
        for (QScrollArea* scroll : scrolls)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        screenshot(window->layer->window(), QStringLiteral("billing-editor-lower"));
        // Back to the top, so the save goes on from the view the form had before the pictures.
        for (QScrollArea* scroll : scrolls)
            scroll->verticalScrollBar()->setValue(0);
    }

    editor->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }, 20s));

    // The bills are loaded again from the service, so the checks below read what it stored and not
    // what the editor held.
    runSync(store->refresh());
    BillPtr saved;
    for (const BillPtr& bill : store->bills()) {
        if (bill->number == number)
            saved = bill;
    }
    ASSERT_NE(saved, nullptr) << number.toStdString();
    EXPECT_EQ(saved->partyId, customer->id);
    EXPECT_TRUE(saved->includeGst);
    ASSERT_EQ(saved->lines.size(), 2);
    EXPECT_EQ(saved->lines[0].name, QStringLiteral("Basmati rice"));
    EXPECT_DOUBLE_EQ(saved->lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(saved->lines[0].rate, 100);
    EXPECT_DOUBLE_EQ(saved->lines[0].gstRate, 5);
    EXPECT_EQ(saved->lines[1].name, QStringLiteral("Groundnut oil"));
    EXPECT_DOUBLE_EQ(saved->lines[1].quantity, 1);
    EXPECT_DOUBLE_EQ(saved->lines[1].rate, 249.5);
    EXPECT_DOUBLE_EQ(saved->lines[1].gstRate, 18);
    // 200 at 5 %: 5.00 + 5.00; 249.50 at 18 %: 22.455 -> 22.46 each; 504.42 rounds to 504.
    EXPECT_EQ(saved->subtotal().paise(), 44950);
    // Tax is rounded per half and per line: 2 x 5.00 + 2 x 22.46 = 54.92. Rounding the second
    // line's 44.91 as a whole would give 54.91 instead.
    EXPECT_EQ(saved->gstTotal().paise(), 5492);
    EXPECT_EQ(saved->sums().cgst.paise(), 2746);
    // 449.50 + 54.92 = 504.42, and the nearest rupee is 504, which leaves -0.42.
    EXPECT_DOUBLE_EQ(saved->roundOff, -0.42);
    EXPECT_EQ(saved->total().paise(), 50400);
    EXPECT_DOUBLE_EQ(saved->paidAmount, 200);
    EXPECT_EQ(saved->status, QStringLiteral("Partial"));
    ASSERT_EQ(saved->payments.size(), 1);
    EXPECT_DOUBLE_EQ(saved->payments[0].amount, 200);
    EXPECT_EQ(saved->payments[0].method, QStringLiteral("UPI"));
    EXPECT_EQ(saved->payments[0].note, QStringLiteral("Received while creating the bill"));
    EXPECT_EQ(saved->paymentMode, QStringLiteral("UPI"));
    // 504.00 less the 200.00 received; a bill paid in part is what gives the "Partial" status
    // above.
    EXPECT_EQ(BillingBill(*saved).balanceDue().paise(), 30400);
    EXPECT_EQ(saved->termsAndConditions, QStringLiteral("Goods once sold will not be taken back."));

    // The printed document of the saved bill.
    billing::InvoiceDocument document(store, true);
    document.setDocument(*saved);
    document.resize(760, 600);
    // The width is set first, then the height that the wrapped content needs at that width.
    // heightForWidth may give -1 for a widget without such a height, and the size hint then
    // decides.
    document.resize(760, qMax(document.heightForWidth(760), document.sizeHint().height()));
    EXPECT_EQ(document.findChild<QLabel*>(QStringLiteral("documentAmountInWords"))->text(),
              QStringLiteral("Five Hundred Four Rupees Only"));
    screenshot(&document, QStringLiteral("billing-printed-document"));
}

// Another device records a payment while the bill is open here: "Update bill" is refused as made
// from an older copy, keeps what was typed, and the next press saves it with that payment kept.
TEST_F(EditorOnLocalService, APaymentRecordedElsewhereWhileTheBillIsEditedSurvivesItsUpdate)
{
    BillPtr bill;
    for (const BillPtr& candidate : store->bills()) {
        // Takes the first real bill with more than 200.00 due, so the 100.00 paid by the other
        // device still leaves a balance.
        if (!bill && !candidate->isEstimate && candidate->status != QLatin1String("Cancelled") &&
            BillingBill(*candidate).balanceDue() > Money::fromPaise(20000))
            bill = candidate;
    }
    ASSERT_NE(bill, nullptr);
    const QString id = bill->id;
    // The later checks are relative to this sum, so they hold for whichever demo bill was picked.
    const Money receivedBefore = BillingBill(*bill).received();
    bool done = false;
    InvoiceEditorOptions options{.existing = bill};
    QCoro::connect(openInvoiceEditor(&window->widget, store, options), &window->widget, [&] { done = true; });
    billing::InvoiceEditorPage* editor = window->layer->openRoutes().first()->findChild<billing::InvoiceEditorPage*>();
    ASSERT_NE(editor, nullptr);
    // Set before the other device's payment, so the refusal has an unsaved change to keep.
    editor->state().notesText = QStringLiteral("Typed on this device");

    // The other device, on a store of its own.
    auto otherClient = newClient(storage);
    runSync(otherClient->restoreTokens());
    // The client instance is shared by the process, so it is swapped for the other device's
    // requests and put back before the editor saves.
    ApiClient::setInstance(otherClient.get());
    auto other = DemoStore::create();
    runSync(other->refresh());
    // The bill is taken from the other store, whose copy is current, so this payment of 100.00
    // goes through.
    runSync(BillingStore::recordBillPayment(other, BillingStore::billById(*other, id), QDateTime::currentDateTime(),
                                            QStringLiteral("UPI"), QStringLiteral("Paid on the other device"),
                                            Money::fromPaise(10000), std::make_shared<ChangeIntent>()));
    // `store` is not refreshed here. The editor therefore saves from the copy it opened with,
    // which is what brings the refusal.
    other->dispose();
    ApiClient::setInstance(client.get());

    editor->primaryButton()->activate();
    const QString changed =
        QStringLiteral("This bill was changed on another device. Your changes are kept here; check it and save again.");
    ASSERT_TRUE(spinUntil([&] { return testing_support::toastMessages(ToastTone::error).contains(changed); }, 20s))
        << testing_support::toastLines().join('|').toStdString();
    // The editor's task has not ended, so the refusal left the page open.
    EXPECT_FALSE(done);
    EXPECT_EQ(editor->state().notesText, QStringLiteral("Typed on this device"));
    // The page the user is asked to check shows what the other device recorded.
    const Money receivedNow = receivedBefore + Money::fromPaise(10000);
    EXPECT_EQ(editor->findChild<AppTextField*>(QStringLiteral("received"))->text(), formatMoney(receivedNow, true));
    // Held at zero, so a total below the received sum would show nothing due rather than a
    // negative amount.
    const Money due = std::max(Money(), editor->state().snapshot().total() - receivedNow);
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("balanceAfterSaving"))->text(),
              QStringLiteral("Balance due after saving: %1").arg(formatMoney(due, true)));

    // The same button again with nothing retyped: the refused attempt has to leave the page on the
    // newer copy for this one to pass.
    editor->primaryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return done; }, 20s)) << testing_support::toastLines().join('|').toStdString();
    runSync(store->refresh());
    const BillPtr saved = BillingStore::billById(*store, id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->notes, QStringLiteral("Typed on this device"));
    QStringList notes;
    for (const BillPayment& payment : saved->payments)
        notes.append(payment.note);
    EXPECT_TRUE(notes.contains(QStringLiteral("Paid on the other device"))) << notes.join('|').toStdString();
    // Exactly 100.00 more than before, so the update neither dropped the other device's payment
    // nor counted it twice.
    EXPECT_EQ(BillingBill(*saved).received(), receivedBefore + Money::fromPaise(10000));
}

}  // namespace
