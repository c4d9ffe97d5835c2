// The record and edit sheet against a small shop on the scripted service.
#include "payments_fixture.h"

#include "support/detached_tasks.h"
#include "support/shown_text.h"

#include "features/payments/payment_form.h"
#include "features/payments/payments.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/tr.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace payments_test {
namespace {

using payments::PaymentFormBody;

// Drives the record and edit sheet through its real widgets, over a store that starts with one
// customer and one supplier. A test opens the sheet with open(), fills fields on the returned
// body, presses the button with submit(), then reads the requests and toasts that followed. The
// closed flag is the sign that the whole showPaymentForm task has ended.
class PaymentForm : public PaymentsFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that what it prepares is in place before the lists are
        // filled and reload() runs.
        PaymentsFixture::SetUp();
        customers = QJsonArray{customer("c1", "City Mart")};
        suppliers = QJsonArray{supplier("s1", "Metro Supplies")};
        reload();
    }

    // Leaves the sheet's task running instead of waiting for it: the task ends when the sheet
    // closes, so waiting here would leave nobody to fill the form. A null payment opens the sheet
    // for a new record, a stored one opens it for editing.
    PaymentFormBody* open(PaymentPtr existing = nullptr)
    {
        // Reset before the task starts, so a true seen later belongs to this sheet.
        closed = false;
        QCoro::connect(showPaymentForm(&w.widget, store, std::move(existing)), &w.widget, [this] { closed = true; });
        return openBody<PaymentFormBody>();
    }

    // Returns as soon as the click is delivered, while the save may still be running. Callers
    // therefore wait on closed, on a toast or on the task count before they check results. A
    // failed ASSERT here leaves just this helper, not the calling test.
    void submit()
    {
        // The search starts at the top route, so the form has to be the topmost sheet when this is
        // called.
        auto* button = topRoute()->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(spinUntil([&] { return button->isActionable(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The first line of the party card.
    static QString caption(QWidget* form)
    {
        return form->findChild<Tr*>(QStringLiteral("partyCardCaption"))->english();
    }

    // Set by the callback in open(). It stays false while the sheet is up, which is how the tests
    // tell a refused save from a finished one.
    bool closed = false;
};

TEST_F(PaymentForm, WithoutPartiesItWarnsAndOpensNoSheet)
{
    // Both lists are emptied, as one party of either kind would be enough to record a payment.
    // SetUp has already loaded them, hence the second reload.
    customers = {};
    suppliers = {};
    reload();
    // This call can be run to its end on the spot because no sheet opens. With a sheet up it would
    // wait for a close that never comes.
    runSync(showPaymentForm(&w.widget, store));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());
    EXPECT_EQ(toasts(ToastTone::warning), QStringList{"Add a customer or supplier before recording a payment."});
}

TEST_F(PaymentForm, AmountsAndUpiIdsAreCheckedOnlyWhereShown)
{
    PaymentFormBody* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->direction(), "Received");
    EXPECT_EQ(form->status(), "Completed");
    EXPECT_EQ(form->mode(), "Cash");
    EXPECT_EQ(caption(form), "Select a customer or supplier");

    // The upper bound is inclusive: 1000000000 passes and 0.01 more is too large. An empty text
    // and a lone point count as no amount and get the same message as zero.
    const std::pair<const char*, std::optional<QString>> amounts[] = {
        {"0", "Enter an amount above zero"},      {".", "Enter an amount above zero"},
        {"", "Enter an amount above zero"},       {"1000000000", std::nullopt},
        {"1000000000.01", "Amount is too large"},
    };
    for (const auto& [text, error] : amounts) {
        form->amountField()->setText(QString::fromUtf8(text));
        EXPECT_EQ(testing_support::shown(form->amountField()->validate()), error) << text;
    }

    // A UPI id is checked only while the mode is UPI; its field keeps its text while hidden.
    form->upiField()->setText(QStringLiteral("a@bank"));
    // "a@bank" has a single character before the sign and would be refused if it were checked, so
    // the missing error below proves that the check is skipped under Cash.
    EXPECT_FALSE(form->upiField()->isVisibleTo(form));
    EXPECT_EQ(testing_support::shown(form->upiField()->validate()), std::nullopt);
    choose(form->modeField(), QStringLiteral("UPI"));
    EXPECT_TRUE(form->upiField()->isVisibleTo(form));
    EXPECT_FALSE(form->bankField()->isVisibleTo(form));
    // An empty id is accepted because the field is optional, and blanks around an id are
    // tolerated. "a@cd" is too short before the sign, "ab@c-d" has a hyphen after it and
    // "ab@cd@ef" has two signs.
    const std::pair<const char*, bool> ids[] = {{"", true},        {"ab@cd", true},     {"a@cd", false},
                                                {"ab@c-d", false}, {"ab@cd@ef", false}, {" asha.1@okaxis ", true}};
    for (const auto& [text, valid] : ids) {
        form->upiField()->setText(QString::fromUtf8(text));
        // validate() returns an error or nothing, so having a value means refused, the opposite of
        // valid.
        EXPECT_EQ(form->upiField()->validate().has_value(), !valid) << text;
    }
    // The table ends on a valid id, so no message may be left over from the refused ones before
    // it.
    EXPECT_EQ(form->upiField()->errorText(), std::nullopt);
    form->upiField()->setText(QStringLiteral("ab@cd@ef"));
    EXPECT_EQ(testing_support::shown(form->upiField()->validate()), QStringLiteral("Enter a valid UPI ID"));
}

TEST_F(PaymentForm, TypedAndPastedAmountsKeepOnlyDigitsAndPoints)
{
    PaymentFormBody* form = open();
    // Keys and paste go to the inner line edit, the way a user's input arrives. The cast gives
    // null for another kind of editor, which the assertion catches before the pointer is used.
    auto* line = qobject_cast<QLineEdit*>(form->amountField()->editor());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The letter, the comma and the hyphen are dropped as they are typed: 1, 2, 5, 0, point, 5
    // remain.
    QTest::keyClicks(line, QStringLiteral("1a2,5-0.5"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("1250.5"));
    // Cleared first, or the pasted amount would be added to the 1250.5 already there.
    line->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("₹ 1,250.75 only"));
    line->paste();
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("1250.75"));
}

TEST_F(PaymentForm, AChosenSupplierMakesItAPaymentOutAndSavesOnlyTheShownModeField)
{
    PaymentFormBody* form = open();
    // The direction is chosen by hand first, to show that picking a supplier overrides even an
    // explicit choice.
    choose(form->typeField(), QStringLiteral("Received (money in)"));
    form->setParty(store->partyFor(QStringLiteral("s1")));
    EXPECT_EQ(form->direction(), "Paid");
    EXPECT_EQ(form->typeField()->shownText(), "Paid (money out)");
    EXPECT_EQ(caption(form), "Paying to");

    form->amountField()->setText(QStringLiteral("250.50"));
    choose(form->modeField(), QStringLiteral("UPI"));
    form->upiField()->setText(QStringLiteral("metro@okicici"));
    // Filled while the bank field is hidden. After the switch back to Cash both the UPI id and the
    // bank name hold text, yet neither belongs to the chosen mode.
    form->bankField()->setText(QStringLiteral("Hidden Bank"));
    choose(form->modeField(), QStringLiteral("Cash"));
    EXPECT_FALSE(form->upiField()->isVisibleTo(form));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed; }));

    const QJsonObject body = lastBody("POST", "/payments");
    EXPECT_EQ(body["type"], "paid");
    EXPECT_EQ(body["amount"], 250.5);
    EXPECT_EQ(body["paymentMode"], "cash");
    EXPECT_EQ(body["status"], "completed");
    // Qt's isNull() is false for a missing key, so this asks for upiId to be sent as an explicit
    // null, whereas bankDetails below has to be absent altogether.
    EXPECT_TRUE(body["upiId"].isNull()) << "the UPI id goes only with UPI";
    EXPECT_FALSE(body.contains("bankDetails")) << "the bank name goes only with a bank transfer";
    EXPECT_EQ(body["party"].toObject()["partyId"], "s1");
    EXPECT_EQ(body["party"].toObject()["partyType"], "supplier");
    // A completed payment carries its paid time; the pending one in the edit test must not.
    EXPECT_TRUE(body.contains("paidAt"));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{"Payment recorded."});
}

TEST_F(PaymentForm, NothingIsSentWithoutAPartyOrWithAnInvalidField)
{
    PaymentFormBody* form = open();
    form->amountField()->setText(QStringLiteral("500"));
    // Taken before the press, so the wait below can tell when the press's own task is over.
    // Without that wait, "no request sent" could pass merely because nothing had happened yet.
    const int running = detachedTasksRunning();
    submit();
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_TRUE(form->partyError()->isVisibleTo(form));
    EXPECT_EQ(count("POST", "/payments"), 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(toasts(ToastTone::error).isEmpty()) << "the messages stay on the form";

    // Choosing a party clears its error at once, without another submit. The second half then
    // turns the case round: a good party with a bad amount.
    form->setParty(store->partyFor(QStringLiteral("c1")));
    EXPECT_FALSE(form->partyError()->isVisibleTo(form));
    form->amountField()->setText(QStringLiteral("0"));
    submit();
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(form->amountField()->errorText(), QStringLiteral("Enter an amount above zero"));
    EXPECT_EQ(count("POST", "/payments"), 0);
}

TEST_F(PaymentForm, EditingKeepsTheIdAndLedgerEntryAndPendingSendsNoDate)
{
    const QString id = remoteId(7);
    payments = QJsonArray{[&] {
        QJsonObject p = payment(id, "c1", 1500, "received", "completed", "bank_transfer", "2026-03-05T04:00:00.000Z");
        p.insert("transaction", remoteId(8));
        p.insert("referenceNo", "UTR1");
        // The bank name is read back from the form below; the ifsc is there to show that the rest
        // of the stored details survives an edit.
        p.insert("bankDetails", QJsonObject{{"bankName", "SBI"}, {"ifsc", "SBIN0000001"}});
        return p;
    }()};
    reload();
    // Answers with the very record it was sent, with the id put back, and makes it the listed one
    // too, so the save's reply and a later reload agree.
    serve("PUT", "/payments/" + id, [&](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", id);
        payments = QJsonArray{record};
        return FakeResponse::ok(QJsonObject{{"payment", record}});
    });

    PaymentFormBody* form = open(store->payments().first());
    EXPECT_EQ(form->amountField()->text(), "1500");
    EXPECT_EQ(form->bankField()->text(), "SBI");
    EXPECT_TRUE(form->bankField()->isVisibleTo(form));
    EXPECT_EQ(form->referenceField()->fieldLabel()->label(), "UTR / transaction reference (optional)");
    // The status goes to Pending, Scheduled and back to Pending, which shows the date label
    // changing both ways. Ending on Pending matters for the request: neither date key may be sent,
    // although the payment had a paid time and was briefly scheduled.
    choose(form->statusField(), QStringLiteral("Pending"));
    EXPECT_EQ(form->dateField()->fieldLabel()->label(), "Payment date");
    choose(form->statusField(), QStringLiteral("Scheduled (pending)"));
    EXPECT_EQ(form->dateField()->fieldLabel()->label(), "Scheduled for");
    choose(form->statusField(), QStringLiteral("Pending"));
    submit();
    ASSERT_TRUE(spinUntil([&] { return closed; }));

    EXPECT_EQ(count("POST", "/payments"), 0);
    const QJsonObject body = lastBody("PUT", "/payments/" + id);
    EXPECT_EQ(body["status"], "pending");
    EXPECT_FALSE(body.contains("paidAt"));
    EXPECT_FALSE(body.contains("scheduledAt"));
    EXPECT_EQ(body["bankDetails"].toObject()["bankName"], "SBI");
    EXPECT_EQ(body["bankDetails"].toObject()["ifsc"], "SBIN0000001") << "the stored bank details are kept";
    EXPECT_EQ(toasts(ToastTone::success), QStringList{"Payment updated."});
    // Still one payment with the same id: the edit replaced the record in the store and did not
    // add a second.
    ASSERT_EQ(store->payments().size(), 1);
    EXPECT_EQ(store->payments().first()->id, id);
}

TEST_F(PaymentForm, AModeTheListLacksStaysChoosableAndAGonePartyMustBeChosenAgain)
{
    // "wallet" is outside the six standard modes and "gone" matches no seeded party, so one record
    // covers both cases.
    payments =
        QJsonArray{payment(remoteId(9), "gone", 80, "received", "completed", "wallet", "2026-03-05T04:00:00.000Z")};
    reload();
    const PaymentPtr existing = store->payments().first();
    ASSERT_EQ(existing->mode, "Wallet");
    PaymentFormBody* form = open(existing);
    // The unknown mode is added after the standard six, so that editing does not force the user to
    // change it.
    EXPECT_EQ(form->modeChoices(), (QStringList{"Cash", "UPI", "Bank transfer", "Cheque", "Card", "Other", "Wallet"}));
    EXPECT_EQ(form->modeField()->shownText(), "Wallet");
    // The party starts empty instead of keeping the dead id, so the submit below is stopped by the
    // party check and no PUT goes out.
    EXPECT_EQ(form->party(), nullptr);
    const int running = detachedTasksRunning();
    submit();
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_TRUE(form->partyError()->isVisibleTo(form));
    EXPECT_EQ(count("PUT", "/payments/" + existing->id), 0);
}

TEST_F(PaymentForm, AFailedSaveKeepsTheSheetAndWhatWasTyped)
{
    serve("POST", "/payments", FakeResponse::refuse(422, QStringLiteral("Amount looks wrong.")));
    PaymentFormBody* form = open();
    form->setParty(store->partyFor(QStringLiteral("c1")));
    form->amountField()->setText(QStringLiteral("99"));
    form->noteField()->setText(QStringLiteral("Tea"));
    submit();
    // Waits for the error toast and not for closed, since a refused save leaves the sheet open.
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Amount looks wrong."});
    EXPECT_FALSE(closed);
    EXPECT_EQ(form->amountField()->text(), "99");
    EXPECT_EQ(form->noteField()->text(), "Tea");
    // The button must become actionable again after the failure, or the user could not retry with
    // the text that was kept.
    auto* button = topRoute()->findChild<AppButton*>(QStringLiteral("formSheetSubmit"));
    EXPECT_TRUE(spinUntil([&] { return button->isActionable(); })) << "pressable again";
}

}  // namespace
}  // namespace payments_test
