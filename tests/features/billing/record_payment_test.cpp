// The "Record payment" dialog: its prefill, its checks of the amount, what it saves and how it
// tells the outcome.
#include "documents_fixture.h"

#include "features/billing/record_payment.h"
#include "state/billing_bill.h"
#include "support/detached_tasks.h"
#include "support/overlay_teardown.h"
#include "support/shown_text.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"

#include <QLabel>

namespace billing_test {
namespace {

using billing::RecordPaymentForm;
using testing_support::spinUntil;
using testing_support::toastMessages;
using namespace std::chrono_literals;

// Each case is judged against a due of 60000 paise (₹600), and the expected message also fixes the
// order of the checks. "600.005" is above the due but is refused for its decimals, and
// "1000000000000.01" meets the general limit before the due is looked at.
TEST(PaymentAmount, IsANumberAboveZeroAndAtMostHalfAPaisaOverTheBalance)
{
    // A pair holds the typed text and the error expected for it, with nullopt meaning the amount
    // is accepted. " 600 " passes, so blanks around the number are ignored and paying exactly the
    // due is allowed, while "1e2" is refused although it could be read as 100.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"0", "Amount must be more than zero"},
        {"-5", "Amount must be more than zero"},
        {"x", "Enter a valid amount"},
        {"", "Enter a valid amount"},
        {"inf", "Enter a valid amount"},
        {" 600 ", std::nullopt},
        {"600.005", "Enter at most two decimals"},
        {"599.999", "Enter at most two decimals"},
        {"1e2", "Enter a valid amount"},
        {"1000000000000.01", "Cannot exceed ₹10,00,00,00,00,000"},
        {"600.01", "Cannot exceed the due amount of ₹600"},
        {"0.01", std::nullopt},
    };
    for (const auto& [text, error] : cases)
        EXPECT_EQ(testing_support::shown(billing::paymentAmountError(text, Money::fromPaise(60000))), error)
            << text.toStdString();
    // 123450 paise is ₹1,234.50. A due with paise is named with both decimals, where the whole
    // 60000 above is named as plain ₹600.
    EXPECT_EQ(testing_support::shown(billing::paymentAmountError("1300", Money::fromPaise(123450))),
              QStringLiteral("Cannot exceed the due amount of ₹1,234.50"));
}

// Runs the dialog in a real window against the store and fake server of the base fixture. A test
// opens the dialog for a bill number, types into the form, presses save and then reads three
// places: the requests sent, the toasts and the bill in the store. The PUT answer set up here can
// be replaced by a test that calls serve again for the same path.
class RecordPayment : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        window = std::make_unique<MainWindow>();
        // Saves answer with what was sent, so the reload shows the payment.
        serve("PUT", "/bills/" + billId(1), [this](const FakeRequest& request) {
            QJsonObject saved = request.json();
            // The request names the bill number "number", while a served record has "billNumber"
            // and "_id". Both are added before the body replaces record 0, the one behind
            // billId(1).
            saved.insert("_id", billId(1));
            saved.insert("billNumber", saved.value("number"));
            (*billRecords)[0] = saved;
            return FakeResponse::ok(QJsonObject{{"bill", saved}});
        });
    }
    void TearDown() override
    {
        // Dialogs go first and the window next, because an open dialog still works with the store
        // that belongs to the base fixture.
        closeAllOverlays(*window);
        window.reset();
        DocumentsTest::TearDown();
    }

    // Starts the dialog and spins the event loop for up to a second until its form exists. The
    // result is null if it never appears, so callers assert on it first. The bill is looked up at
    // the moment of the call, so a test that changes the records must load them before opening.
    RecordPaymentForm* open(const QString& number)
    {
        QCoro::connect(billing::showRecordPayment(&window->widget, store, doc(number)), &window->widget, [] {});
        spinUntil([&] { return form() != nullptr; }, 1000ms);
        return form();
    }
    // Looks only in the topmost route and gives null when no route is open. The tests use that
    // null as the sign that the dialog has closed.
    RecordPaymentForm* form() const
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<RecordPaymentForm*>();
    }
    // Takes the last route without checking that there is one, so call it only while the dialog is
    // open.
    AppButton* saveButton() const
    {
        return window->layer->openRoutes().last()->findChild<AppButton*>(QStringLiteral("paymentSave"));
    }
    QJsonObject sentBill() const { return lastBody("PUT", "/bills/" + billId(1)); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(RecordPayment, PrefillsTheBalanceWithPaiseAndNamesItInTheSubtitle)
{
    // A single line of 1 × 1234.5 gives the bill a balance with paise. The record has to change
    // before load(), which is what brings it into the store.
    QJsonObject odd = (*billRecords)[4].toObject();
    odd.insert("lineItems", QJsonArray{QJsonObject{{"name", "Ghee"}, {"quantity", 1}, {"rate", 1234.5}}});
    (*billRecords)[4] = odd;
    load();
    RecordPaymentForm* f = open("MN-2026-005");
    ASSERT_NE(f, nullptr);
    // The prefill is plain digits with two decimals and no grouping comma, unlike the subtitle
    // checked below, which reads ₹1,234.50.
    EXPECT_EQ(f->amountField()->text(), QStringLiteral("1234.50"));
    auto* dialog = window->layer->openRoutes().last()->findChild<AppDialog*>();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("MN-2026-005  ·  Due ₹1,234.50"))) << texts.join('|').toStdString();
}

// The bill starts with 400 paid and 600 due. The first round pays 100 and leaves 500 due, so it is
// partial; the second pays exactly those 500 and settles the bill. The rounds build on each other,
// so their order matters.
TEST_F(RecordPayment, TheBalanceAndFullPaymentToldApart)
{
    for (const auto& [amount, title, status] :
         {std::tuple{"100", "Partial payment recorded", "partial"}, std::tuple{"500", "Bill fully paid", "paid"}}) {
        RecordPaymentForm* f = open("MN-2026-001");
        ASSERT_NE(f, nullptr);
        f->amountField()->setText(QString::fromLatin1(amount));
        f->noteField()->setText(QStringLiteral("   "));
        saveButton()->activate();
        // Waits for the closed dialog and the toast together, since the checks below read the last
        // toast.
        ASSERT_TRUE(spinUntil([&] { return form() == nullptr && !AppToast::items().isEmpty(); }, 3000ms)) << amount;
        EXPECT_EQ(AppToast::items().last().title.shown(), QString::fromLatin1(title));
        EXPECT_EQ(AppToast::items().last().message.shown(),
                  QStringLiteral("₹%1 recorded against MN-2026-001").arg(amount));
        const QJsonObject sent = sentBill();
        EXPECT_EQ(sent.value("status").toString(), QString::fromLatin1(status));
        const QJsonObject last = sent.value("payments").toArray().last().toObject();
        EXPECT_EQ(last.value("note").toString(), QString());  // a note of blanks is saved empty
        EXPECT_DOUBLE_EQ(last.value("amount").toDouble(), QString::fromLatin1(amount).toDouble());
        // Toasts of this round must go, or the next round's wait could be satisfied by an old one.
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        // The second round starts from the reloaded bill: 900 of 1,000 paid.
        ASSERT_TRUE(spinUntil([&] { return !store->saving() && !store->loading(); }, 3000ms));
    }
    // The body sent carries the status as "paid", while the bill in the store shows it as "Paid".
    EXPECT_EQ(doc("MN-2026-001")->status, QStringLiteral("Paid"));
}

TEST_F(RecordPayment, AnInvalidAmountSavesNothing)
{
    RecordPaymentForm* f = open("MN-2026-001");
    ASSERT_NE(f, nullptr);
    f->amountField()->setText(QStringLiteral("600.01"));
    // Counted before the press, so that a return to this number shows the press has run to its
    // end. Without that wait, the check for zero requests could pass merely because it came too
    // early.
    const int running = detachedTasksRunning();
    saveButton()->activate();
    EXPECT_EQ(f->amountField()->errorText(), QStringLiteral("Cannot exceed the due amount of ₹600"));
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_EQ(count("PUT", "/bills/" + billId(1)), 0);
    EXPECT_EQ(form(), f);
}

TEST_F(RecordPayment, AFailedSaveRestoresTheBillAndKeepsTheDialog)
{
    // Replaces the fixture's accepting answer for the same path. The text of the refusal is what
    // the error toast is expected to show.
    serve("PUT", "/bills/" + billId(1), FakeResponse::refuse(503, QStringLiteral("Service unavailable")));
    RecordPaymentForm* f = open("MN-2026-001");
    ASSERT_NE(f, nullptr);
    f->amountField()->setText(QStringLiteral("50"));
    saveButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Service unavailable"});
    const BillPtr bill = doc("MN-2026-001");
    // These are the values from before the press: 400 paid by one payment. The attempted 50 must
    // leave no trace in the amount, the status or the list.
    EXPECT_DOUBLE_EQ(bill->paidAmount, 400);
    EXPECT_EQ(bill->status, QStringLiteral("Partial"));
    EXPECT_EQ(bill->payments.size(), 1);
    EXPECT_EQ(bill->paymentMode, QStringLiteral("UPI"));  // the attempt's Cash is taken back
    // The same form with the typed amount still in it lets the user press again without retyping.
    EXPECT_EQ(form(), f);
    EXPECT_EQ(f->amountField()->text(), QStringLiteral("50"));
}

// A second press while the first saves is a second tap: nothing more is sent and nothing refused.
TEST_F(RecordPayment, ASecondPressWhileSavingDoesNothing)
{
    // Holding the answer keeps the first save in flight while the second press arrives. It is
    // released only after both presses.
    const auto hold = holdAnswers("PUT", "/bills/" + billId(1));
    const qsizetype before = doc("MN-2026-001")->payments.size();
    RecordPaymentForm* f = open("MN-2026-001");
    ASSERT_NE(f, nullptr);
    f->amountField()->setText(QStringLiteral("50"));
    saveButton()->activate();
    saveButton()->activate();
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return form() == nullptr; }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList());
    EXPECT_EQ(count("PUT", "/bills/" + billId(1)), 1);
    // The one save carries the one new payment, and so does the bill the store holds after it.
    EXPECT_EQ(sentBill().value("payments").toArray().size(), before + 1);
    // The dialog can close before the store has finished reloading, so the bill is read only once
    // the store is idle.
    ASSERT_TRUE(spinUntil([&] { return !store->saving() && !store->loading(); }, 3000ms));
    EXPECT_EQ(doc("MN-2026-001")->payments.size(), before + 1);
}

// The answer to the first press is lost on a service that keeps no keys. The press after it reads
// the bill again: holding the payment, the dialog says it is recorded and sends nothing; without
// it, the payment goes once, made on the reloaded bill.
TEST_F(RecordPayment, APressAfterALostAnswerFindsThePaymentInTheReloadedBill)
{
    for (const bool carried : {true, false}) {
        SCOPED_TRACE(carried ? "recorded by the lost request" : "not recorded");
        *billRecords = bills();
        // Both rounds start from fresh records with the single payment of 400, and the store has
        // to load them before the dialog opens.
        load();
        // Shared with the handler, which the server keeps beyond this scope. A new counter for
        // each round makes its first PUT number 1 again.
        auto puts = std::make_shared<int>(0);
        serve("PUT", "/bills/" + billId(1), [this, carried, puts](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert("_id", billId(1));
            saved.insert("billNumber", saved.value("number"));
            // The counter rises on every PUT. When the payment is not carried, the first request
            // is dropped before the record changes.
            if (++*puts == 1 && !carried)
                return FakeResponse::drop();
            (*billRecords)[0] = saved;
            // When it is carried, the first request has already changed the record and only its
            // answer is lost. A later PUT is recorded and answered normally.
            return *puts == 1 ? FakeResponse::drop() : FakeResponse::ok(QJsonObject{{"bill", saved}});
        });
        RecordPaymentForm* f = open("MN-2026-001");
        ASSERT_NE(f, nullptr);
        f->amountField()->setText(QStringLiteral("60"));
        const int running = detachedTasksRunning();
        saveButton()->activate();
        // The lost answer ends the press with one error and leaves the same dialog open, ready for
        // the second press.
        ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
        ASSERT_EQ(toastMessages(ToastTone::error).size(), 1);
        testing_support::dismissToasts();
        ASSERT_EQ(form(), f);

        saveButton()->activate();
        ASSERT_TRUE(spinUntil([&] { return form() == nullptr; }, 3000ms));
        ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
        // One request if the reloaded bill already held the payment, two if it had to be sent
        // again. Either way the bill ends with 400 and a single 60.
        EXPECT_EQ(count("PUT", "/bills/" + billId(1)), carried ? 1 : 2);
        EXPECT_TRUE(toastMessages(ToastTone::error).isEmpty());
        ASSERT_EQ(AppToast::items().size(), 1);
        EXPECT_EQ(AppToast::items().last().title.shown(), QStringLiteral("Partial payment recorded"));
        EXPECT_EQ(AppToast::items().last().message.shown(), QStringLiteral("₹60 recorded against MN-2026-001"));
        QList<double> amounts;
        for (const BillPayment& payment : doc("MN-2026-001")->payments)
            amounts.append(payment.amount);
        EXPECT_EQ(amounts, (QList<double>{400, 60}));
        testing_support::dismissToasts();
        // Requests are counted since the last clearing, so the next round would otherwise include
        // this round's.
        server.clearRequests();
    }
}

// Not recorded, and the bill changed elsewhere meanwhile: the due shown and the check of the typed
// amount follow the reloaded bill, the amount stays as typed, and the next press sends the payment
// made on the reloaded version.
TEST_F(RecordPayment, APressAfterALostAnswerChecksTheAmountAgainstTheReloadedBill)
{
    QJsonObject first = (*billRecords)[0].toObject();
    // The bill's "updatedAt" is its version here: the final check expects the reloaded value to
    // come back in the If-Match header.
    first.insert("updatedAt", "v1");
    (*billRecords)[0] = first;
    load();
    serve("PUT", "/bills/" + billId(1), [this](const FakeRequest&) {
        // Another device records 200 by UPI; this request is lost on the way.
        QJsonObject other = (*billRecords)[0].toObject();
        QJsonArray payments = other.value("payments").toArray();
        payments.append(QJsonObject{{"amount", 200}, {"date", "2026-01-15T09:00:00"}, {"method", "upi"}, {"note", ""}});
        other.insert("payments", payments);
        // 400 + 200 = 600 paid, which brings the due down from 600 to 400.
        other.insert("paidAmount", 600);
        other.insert("updatedAt", "v2");
        (*billRecords)[0] = other;
        return FakeResponse::drop();
    });
    RecordPaymentForm* f = open("MN-2026-001");
    ASSERT_NE(f, nullptr);
    auto* dialog = window->layer->openRoutes().last()->findChild<AppDialog*>();
    // The label is fetched once and read again after the reload, so the open dialog has to update
    // this same label.
    auto* subtitle = dialog->findChild<QLabel*>(QStringLiteral("overlaySubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("MN-2026-001  ·  Due ₹600.00"));
    // 500 fits the 600 due now but not the 400 due after the other payment, so the same text
    // passes the first check and fails the second.
    f->amountField()->setText(QStringLiteral("500"));
    const int running = detachedTasksRunning();
    saveButton()->activate();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    testing_support::dismissToasts();

    serve("PUT", "/bills/" + billId(1), [this](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", billId(1));
        saved.insert("billNumber", saved.value("number"));
        saved.insert("updatedAt", "v3");
        (*billRecords)[0] = saved;
        return FakeResponse::ok(QJsonObject{{"bill", saved}});
    });
    saveButton()->activate();
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(form(), f);
    EXPECT_EQ(subtitle->text(), QStringLiteral("MN-2026-001  ·  Due ₹400.00"));
    EXPECT_EQ(f->amountField()->text(), QStringLiteral("500"));
    EXPECT_EQ(f->amountField()->errorText(), QStringLiteral("Cannot exceed the due amount of ₹400"));
    // Still only the lost request: the second press reloaded the bill and stopped at the check of
    // the amount.
    EXPECT_EQ(count("PUT", "/bills/" + billId(1)), 1);
    EXPECT_TRUE(toastMessages(ToastTone::error).isEmpty());

    // 60 fits within the 400 now due, so this press can send.
    f->amountField()->setText(QStringLiteral("60"));
    saveButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return form() == nullptr; }, 3000ms));
    ASSERT_EQ(count("PUT", "/bills/" + billId(1)), 2);
    const FakeRequest second = server.requestsTo(testing_support::kAppApi + "/bills/" + billId(1)).last();
    EXPECT_EQ(second.header("If-Match"), QByteArray("v2"));
    QList<double> amounts;
    for (const QJsonValue& payment : second.json().value("payments").toArray())
        amounts.append(payment.toObject().value("amount").toDouble());
    // The other device's 200 survives and the refused 500 appears nowhere, which shows the payment
    // was added to the reloaded list.
    EXPECT_EQ(amounts, (QList<double>{400, 200, 60}));
}

TEST_F(RecordPayment, ABillThatLeavesTheStoreClosesTheDialog)
{
    ASSERT_NE(open("MN-2026-001"), nullptr);
    // The record is removed on the server and the reload takes the bill out of the store. Nothing
    // is pressed, so the dialog must notice by itself, close and say why.
    dropRecord(*billRecords, billId(1));
    load();
    ASSERT_TRUE(spinUntil([&] { return form() == nullptr; }, 1000ms));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Document not found"});
}

}  // namespace
}  // namespace billing_test
