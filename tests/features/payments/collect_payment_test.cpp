// Collecting a payment: the QR code and bank details follow the profile and the amount, and the
// confirmation records exactly what the open tab says.
#include "payments_fixture.h"

#include "features/payments/collect_payment.h"
#include "features/payments/payment_receipt.h"
#include "features/payments/payments.h"
#include "features/payments/profile_dialogs.h"
#include "support/qr_reader.h"
#include "support/overlay_teardown.h"
#include "support/scoped_language.h"
#include "support/shown_text.h"
#include "ui/app_icon_button.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/money_text.h"
#include "ui/tr.h"

#include <QLabel>
#include <QStandardPaths>

namespace payments_test {
namespace {

using payments::CollectBody;
using payments::CollectTab;

// Drives the collect-payment sheet from opening to the record sent to a fake service. The fixture
// loads two customers and two suppliers, one of each on either side of zero. Each test sets the
// payment profile, opens the sheet through open() and then works the fields, tabs and buttons of
// the body it gets back. The checks read the labels, the QR link, the clipboard, the toasts and
// the JSON of the request. Tests that record go through markAndConfirm(), and the closed flag
// tells when the sheet's task has finished. The last two tests edit the profile through its
// dialogs while the sheet stays open beneath.
const QString kLink = QStringLiteral(
    "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=1250.50&cu=INR&tn=Payment%20from%20City%20Mart");

class Collect : public PaymentsFixture {
protected:
    void SetUp() override
    {
        PaymentsFixture::SetUp();
        // The sign means opposite things for the two kinds: above zero a customer owes the shop,
        // while the shop owes a supplier. City Mart at 1250.5 and Kiran Traders at -8110 therefore
        // owe the shop, and the shop owes Ravi 300 and Metro Supplies 800.
        customers = QJsonArray{customer("c1", "City Mart", 1250.5), customer("c2", "Ravi", -300)};
        suppliers = QJsonArray{supplier("s1", "Metro Supplies", 800), supplier("s2", "Kiran Traders", -8110)};
        // The arrays are only what the service will answer; the store knows these parties after
        // the reload.
        reload();
        store->setBusinessName(QStringLiteral("Corner Stores"));
    }

    CollectBody* open(std::optional<QString> partyId = std::nullopt, std::optional<double> amount = std::nullopt)
    {
        // Reset on each call, as one test opens the sheet several times and an earlier close would
        // otherwise count for the new one.
        closed = false;
        // The callback runs when the sheet's task finishes, not when the sheet appears, so closed
        // stays false while it is open.
        QCoro::connect(showCollectPayment(&w.widget, store, partyId, amount), &w.widget, [this] { closed = true; });
        return openBody<CollectBody>();
    }

    // Presses the record button and confirms the question it asks.
    void markAndConfirm(CollectBody* body, QString* question = nullptr)
    {
        QTest::mouseClick(body->markButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return buttonLabelled(QStringLiteral("Confirm")) != nullptr; }));
        if (question) {
            // The label is picked by its English source but its shown text is returned, with the
            // amount and the name filled in. This has to happen before Confirm is pressed, while
            // the question is still the top route.
            for (Tr* label : topRoute()->findChildren<Tr*>())
                if (label->english().startsWith(QStringLiteral("Record a")))
                    *question = label->text();
        }
        confirm(QStringLiteral("Confirm"));
    }

    // Returns the English source, so the result does not depend on the language shown. The caption
    // must exist, as the lookup is dereferenced unchecked.
    static QString caption(QWidget* body)
    {
        return body->findChild<Tr*>(QStringLiteral("partyCardCaption"))->english();
    }

    bool closed = false;
};

TEST_F(Collect, OpenedWithAPartyAndAnAmountTheLinkCarriesBoth)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    CollectBody* body = open(QStringLiteral("c1"), 1250.5);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->party()->id, "c1");
    EXPECT_EQ(caption(body), "Requesting from");
    // An amount with paise is written with two decimals, 1250.5 as 1250.50, while a whole one such
    // as 500 stays bare in the field.
    EXPECT_EQ(body->amountField()->text(), "1250.50");
    // In the link the @ of the id becomes %40 and the spaces of both names %20, and the note names
    // the party.
    EXPECT_EQ(body->upiLink(), kLink);
    EXPECT_EQ(body->qrData(), kLink);
    EXPECT_EQ(body->upiLine()->text(), "UPI ID: cornerstores@okbank");
    EXPECT_EQ(body->amountLine()->text(), "Amount: ₹1250.50");
    EXPECT_EQ(body->markButton()->label(), "Mark as Received");
    EXPECT_EQ(body->balanceLabel()->english(), "Outstanding balance");
    EXPECT_EQ(body->balanceValue()->value(), 1250.5);

    // Every keystroke redraws the code.
    body->amountField()->setText(QString());
    // The field was emptied first because typed keys add to what is there. Unlike the field, the
    // link writes whole amounts with decimals too: 75 becomes 75.00.
    QTest::keyClicks(body->amountField()->editor(), QStringLiteral("75"));
    EXPECT_TRUE(body->qrData().contains(QStringLiteral("&am=75.00&")));
}

TEST_F(Collect, TheDrawnQrCodeReadsBackAsTheExactLink)
{
    // The decoding relies on an external program, so its absence is reported here by name and not
    // as a puzzling mismatch below.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg is missing: tools/install-deps installs zbar-tools";
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    CollectBody* body = open(QStringLiteral("c1"), 1250.5);
    // This reads the drawn pixels, not qrData(), so it also catches a fault in the painting.
    // Readers need a light margin around the code, which the white canvas gives.
    EXPECT_EQ(testing_support::decodedQr(testing_support::onWhiteCanvas(*body->qrView())), kLink);
}

TEST_F(Collect, WithoutAnAmountTheLinkHasNoneAndTheBalanceFillsOnlyWhatIsOwed)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    // An amount of 0 counts as no amount: the field stays empty and the link leaves am out, so the
    // payer can enter one.
    CollectBody* body = open(QStringLiteral("c2"), 0);
    EXPECT_EQ(body->amountField()->text(), "");
    EXPECT_FALSE(body->upiLink().contains(QStringLiteral("am=")));
    EXPECT_FALSE(body->amountLine()->isVisibleTo(body));
    EXPECT_EQ(body->balanceValue()->value(), 300) << "the absolute balance";
    // Ravi's balance is -300, an advance. The box shows 300, yet the button must not offer it as a
    // sum to collect.
    body->useBalanceButton()->activate();
    EXPECT_EQ(body->amountField()->text(), "") << "nothing is owed";
    // Changing the party on the open sheet also changes what the button fills in, now the 1250.5
    // City Mart owes.
    body->setParty(store->partyFor(QStringLiteral("c1")));
    body->useBalanceButton()->activate();
    EXPECT_EQ(body->amountField()->text(), "1250.50");
}

// The box under the confirmation says who owes whom: while the balance is at or above 0 the
// party's side ("You owe" a supplier, a customer's "Outstanding balance"); below 0 the other
// side, in the words of the party's page. The figure stays the magnitude.
TEST_F(Collect, TheBalanceBoxNamesTheSideThatOwes)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    const struct {
        const char* party;
        const char* english;
        const char* marathiDirection;  // येणे: the shop is to receive; देणे: the shop is to pay
        double value;
    } cases[] = {
        {"c1", "Outstanding balance", "येणे", 1250.5},  // a customer who owes the shop
        {"c2", "You owe this customer", "देणे", 300},  // a customer with an advance
        {"s1", "You owe", "देणे", 800},  // a supplier the shop owes
        {"s2", "Total to receive", "येणे", 8110},  // a supplier who owes the shop
    };
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("mr")}) {
        testing_support::ScopedLanguage language(code);
        for (const auto& c : cases) {
            CollectBody* body = open(QString::fromLatin1(c.party));
            ASSERT_NE(body, nullptr) << c.party;
            // The English source must be the same in both languages; the shown text is what
            // differs, and it is checked below.
            EXPECT_EQ(body->balanceLabel()->english(), c.english) << c.party;
            EXPECT_EQ(body->balanceValue()->value(), c.value) << c.party;
            const QString shown = body->balanceLabel()->text();
            if (code == QLatin1String("en")) {
                EXPECT_EQ(shown, c.english) << c.party;
            } else {
                EXPECT_NE(shown, c.english) << c.party << " shown in Marathi";
                // The opposite word is looked for as well, because a label holding both words
                // would pass the first check and still leave the direction unclear.
                const QString other = QString::fromUtf8(c.marathiDirection) == QStringLiteral("येणे")
                    ? QStringLiteral("देणे")
                    : QStringLiteral("येणे");
                EXPECT_TRUE(shown.contains(QString::fromUtf8(c.marathiDirection)))
                    << c.party << ": " << shown.toStdString();
                EXPECT_FALSE(shown.contains(other)) << c.party << ": " << shown.toStdString();
            }
            // Closed before the next case, so that openBody() cannot find this case's sheet.
            closeAllOverlays(w);
        }
    }
}

TEST_F(Collect, TheButtonFollowsWhetherTheShopCanBePaidOnTheOpenTab)
{
    // No UPI id but bank details present: the same sheet is blocked on one tab and ready on the
    // other.
    setProfile(QString(), true);
    CollectBody* body = open(QStringLiteral("c1"), 100);
    EXPECT_TRUE(body->upiEmpty()->isVisibleTo(body));
    EXPECT_EQ(body->upiEmpty()->titleLabel()->english(), "Add your UPI ID first");
    EXPECT_FALSE(body->markButton()->isActionable());

    QTest::mouseClick(body->tabs()->segmentWidget(1), Qt::LeftButton);
    EXPECT_EQ(body->tab(), CollectTab::bank);
    EXPECT_TRUE(body->bankContent()->isVisibleTo(body));
    EXPECT_TRUE(body->markButton()->isActionable());
    QStringList values;
    for (DetailRow* row : body->bankRows())
        values.append(row->valueWidget()->text());
    EXPECT_EQ(values, (QStringList{"Asha Devi", "123456789012", "HDFC0001234", "HDFC Bank"}));
    EXPECT_EQ(body->confirmHint()->english(), "Check your bank statement for the transfer, then confirm here.");
    EXPECT_TRUE(body->utrField()->isVisibleTo(body));
    EXPECT_FALSE(body->payerUpiField()->isVisibleTo(body));

    body->copyDetailsButton()->activate();
    // A whole amount appears here without decimals, as ₹100.
    EXPECT_EQ(
        doubles.clipboard->text(),
        "Bank transfer details:\nAccount Holder: Asha Devi\nAccount Number: 123456789012\nIFSC Code: HDFC0001234\n"
        "Bank Name: HDFC Bank\nAmount: ₹100");
    EXPECT_TRUE(toasts(ToastTone::success).contains("Copied to clipboard."));

    // Empties the shared profile directly while the sheet is open on the bank tab, so the sheet
    // has to follow the profile itself and not a copy taken at opening.
    PaymentProfile::instance().load(QJsonObject());
    EXPECT_TRUE(body->bankEmpty()->isVisibleTo(body)) << "the profile's change shows at once";
    EXPECT_FALSE(body->markButton()->isActionable());
}

TEST_F(Collect, MarkChecksThePartyAndTheAmountBeforeAsking)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    CollectBody* body = open();
    EXPECT_EQ(body->party(), nullptr);
    EXPECT_TRUE(body->markButton()->isActionable()) << "neither party nor amount disables it";
    QTest::mouseClick(body->markButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Select a customer or supplier first."});
    EXPECT_EQ(AppToast::items().last().title.shown(), "No party selected");

    body->setParty(store->partyFor(QStringLiteral("c1")));
    // Two decimal points make this no number at all, so the link drops the amount and the press is
    // refused.
    body->amountField()->setText(QStringLiteral("1.2.3"));
    EXPECT_FALSE(body->upiLink().contains(QStringLiteral("am=")));
    QTest::mouseClick(body->markButton(), Qt::LeftButton);
    // Waits for this very message: the toast from the first press may still be up, so a wait for
    // any error could end too early.
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).contains("No payment amount was specified."); }));
    EXPECT_EQ(AppToast::items().last().title.shown(), "Invalid amount");
    EXPECT_EQ(buttonLabelled(QStringLiteral("Confirm")), nullptr) << "nothing is asked";
    EXPECT_EQ(count("POST", "/payments"), 0);
}

// 12.345 is not taken as ₹12.35: the field says why as it is typed, no QR is drawn for it, and
// nothing is copied, shared, asked or recorded until it is mended.
TEST_F(Collect, AThirdDecimalIsRefusedBeforeAnyQrOrRecord)
{
    // Both ways of paying are set up, so nothing but the amount can be what stops the copying and
    // the recording.
    setProfile(QStringLiteral("cornerstores@okbank"), true);
    CollectBody* body = open(QStringLiteral("c1"));
    QTest::keyClicks(body->amountField()->editor(), QStringLiteral("12.345"));
    EXPECT_EQ(body->amountField()->errorText(), QStringLiteral("Enter at most two decimals"));
    EXPECT_FALSE(body->qrView()->isVisibleTo(body));
    EXPECT_EQ(body->qrData(), QString());
    EXPECT_FALSE(body->amountLine()->isVisibleTo(body));

    // A known text on the clipboard shows that neither copy button wrote anything, not even an
    // empty string.
    doubles.clipboard->setText(QStringLiteral("before"));
    body->copyLinkButton()->activate();
    QTest::mouseClick(body->tabs()->segmentWidget(1), Qt::LeftButton);
    body->copyDetailsButton()->activate();
    EXPECT_EQ(doubles.clipboard->text(), "before");
    // The press ends at the field: the question would be on screen as the press returns.
    QTest::mouseClick(body->markButton(), Qt::LeftButton);
    EXPECT_EQ(buttonLabelled(QStringLiteral("Confirm")), nullptr) << "nothing is asked";
    EXPECT_TRUE(toasts(ToastTone::success).isEmpty());
    EXPECT_EQ(count("POST", "/payments"), 0);

    // Mended, the code carries the amount as typed.
    QTest::mouseClick(body->tabs()->segmentWidget(0), Qt::LeftButton);
    // Removes the 5, leaving 12.34. That amount is then used as it stands, with no trace of the
    // rounding to 12.35.
    QTest::keyClick(body->amountField()->editor(), Qt::Key_Backspace);
    EXPECT_EQ(body->amountField()->errorText(), std::nullopt);
    EXPECT_TRUE(body->qrView()->isVisibleTo(body));
    EXPECT_TRUE(body->qrData().contains(QStringLiteral("&am=12.34&")));
    EXPECT_EQ(body->amountLine()->text(), "Amount: ₹12.34");
}

TEST_F(Collect, AUpiPaymentIsRecordedCompletedAndItsReceiptOpens)
{
    setProfile(QStringLiteral("cornerstores@okbank"), true);
    CollectBody* body = open(QStringLiteral("c1"), 1250.5);
    // The spaces around the id are trimmed before sending, so cm@okaxis is what arrives.
    body->payerUpiField()->setText(QStringLiteral("  cm@okaxis "));
    // Filled in although this tab does not use it: referenceNo must go out empty, so a reference
    // typed for a bank transfer cannot slip into a UPI record.
    body->utrField()->setText(QStringLiteral("not sent on the UPI tab"));
    QString question;
    markAndConfirm(body, &question);
    EXPECT_EQ(question, "Record a ₹1250.50 payment from City Mart via UPI?");
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).contains("Payment recorded."); }));
    auto* receipt = openBody<payments::PaymentReceiptBody>();
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->paymentId(), remoteId(101));
    EXPECT_TRUE(spinUntil([&] { return closed; }));

    const QJsonObject sent = lastBody("POST", "/payments");
    EXPECT_EQ(sent["paymentMode"], "upi");
    EXPECT_EQ(sent["upiId"], "cm@okaxis");
    EXPECT_EQ(sent["referenceNo"], "");
    EXPECT_EQ(sent["status"], "completed");
    EXPECT_EQ(sent["type"], "received");
    EXPECT_EQ(sent["amount"], 1250.5);
    EXPECT_EQ(sent["notes"], "Manually recorded from Mintora desktop");
    // The shop does have bank details in this test, so their absence comes from the tab and not
    // from an empty profile.
    EXPECT_FALSE(sent.contains("bankDetails"));
    EXPECT_TRUE(sent.contains("paidAt"));
}

// The supplier turns the direction round: the caption, the button, the question and the type all
// speak of paying. On the bank tab upiId goes out as null, and the UTR and the bank details from
// the profile take its place.
TEST_F(Collect, ABankPaymentToASupplierCarriesTheUtrAndTheShopsBank)
{
    setProfile(QString(), true);
    CollectBody* body = open(QStringLiteral("s1"), 300);
    EXPECT_EQ(caption(body), "Paying to");
    EXPECT_EQ(body->markButton()->label(), "Mark as Paid");
    EXPECT_EQ(body->balanceLabel()->english(), "You owe");
    body->setTab(CollectTab::bank);
    body->utrField()->setText(QStringLiteral("UTR123"));
    QString question;
    markAndConfirm(body, &question);
    EXPECT_EQ(question, "Record a ₹300 payment to Metro Supplies via Bank Transfer?");
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/payments") == 1; }));
    const QJsonObject sent = lastBody("POST", "/payments");
    EXPECT_EQ(sent["type"], "paid");
    EXPECT_EQ(sent["paymentMode"], "bank_transfer");
    EXPECT_EQ(sent["referenceNo"], "UTR123");
    EXPECT_TRUE(sent["upiId"].isNull());
    EXPECT_EQ(sent["bankDetails"].toObject()["bankName"], "HDFC Bank");
}

TEST_F(Collect, ClosingTheSheetWhileSavingStillRecordsButTellsNobody)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    // Stores what was sent under a new id and answers with it, as the store needs a full record to
    // add to its payments.
    serve("POST", "/payments", [this](const FakeRequest& request) {
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        payments.append(record);
        return FakeResponse::ok(QJsonObject{{"payment", record}});
    });
    // Holding the answer keeps the save under way for as long as the test needs, so the close
    // reliably falls in the middle of it.
    const auto hold = holdAnswers("POST", "/payments");
    CollectBody* body = open(QStringLiteral("c1"), 500);
    // Taken before the press, so that a return to this number later means the save has run to its
    // end.
    const int running = detachedTasksRunning();
    markAndConfirm(body);
    // Closing before the save has begun would test a plain cancel instead.
    ASSERT_TRUE(spinUntil([&] { return body->busy(); }));
    EXPECT_TRUE(body->markButton()->isLoading());
    topRoute()->close();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    hold->release();  // the answer comes after the close
    ASSERT_TRUE(spinUntil([&] { return store->payments().size() == 1; }));
    // The checks below are for things that must not happen, so they mean something only once the
    // save can no longer show a toast or open a receipt.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the save has ended
    EXPECT_EQ(count("POST", "/payments"), 1);
    EXPECT_FALSE(toasts(ToastTone::success).contains("Payment recorded."));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty()) << "no receipt";
}

TEST_F(Collect, AFailedSaveKeepsTheSheetAndARetryMakesANewRecord)
{
    setProfile(QStringLiteral("cornerstores@okbank"), false);
    serve("POST", "/payments", FakeResponse::refuse(503, QStringLiteral("Service busy.")));
    CollectBody* body = open(QStringLiteral("c1"), 500);
    markAndConfirm(body);
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::error).contains("Service busy."); }));
    EXPECT_FALSE(body->busy());
    // A failure ends the busy state but not the sheet's task, so what was typed is still there to
    // send.
    EXPECT_FALSE(closed);
    EXPECT_EQ(body->amountField()->text(), "500");
}

TEST_F(Collect, TheUpiDialogChecksTheIdAndRemoveClearsIt)
{
    setProfile(QStringLiteral("old@okbank"), false);
    CollectBody* body = open(QStringLiteral("c1"), 10);
    body->editUpiButton()->activate();
    auto* form = openBody<payments::UpiIdForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field()->text(), "old@okbank");
    ASSERT_NE(form->removeButton(), nullptr);
    // This has the name@bank shape and is still refused, so the check asks for more than the
    // shape. The zero count below shows that it stopped the request.
    form->field()->setText(QStringLiteral("a@bank"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->field()->errorText(), QStringLiteral("Enter a valid UPI ID, like name@bank"));
    EXPECT_EQ(count("PUT", "/profile/business"), 0);

    QTest::mouseClick(form->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).contains("UPI ID updated."); }));
    // The whole body is compared: removing sends an empty upiId and no other key, so the request
    // does not mention the bank details.
    EXPECT_EQ(lastBody("PUT", "/profile/business"), (QJsonObject{{"upiId", ""}}));
    EXPECT_TRUE(body->upiEmpty()->isVisibleTo(body));
    EXPECT_FALSE(body->markButton()->isActionable());

    // Without an id there is nothing to remove.
    body->upiEmpty()->action()->activate();
    // Looked up anew, because the first form belonged to the dialog that Remove finished with.
    form = openBody<payments::UpiIdForm>();
    EXPECT_EQ(form->removeButton(), nullptr);
    QTest::keyClicks(form->field()->editor(), QStringLiteral("new.shop@ybl"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The sheet shows its UPI content only once the profile has an id, so this waits for the save
    // to have come through.
    ASSERT_TRUE(spinUntil([&] { return body->upiContent()->isVisibleTo(body); }));
    EXPECT_EQ(PaymentProfile::instance().upiId(), "new.shop@ybl");
}

TEST_F(Collect, TheBankDialogChecksDigitsAndIfscAndSavesTheIfscUpperCased)
{
    setProfile(QString(), false);
    CollectBody* body = open(QStringLiteral("c1"), 10);
    body->setTab(CollectTab::bank);
    body->bankEmpty()->action()->activate();
    auto* form = openBody<payments::BankDetailsForm>();
    ASSERT_NE(form, nullptr);
    // The lengths sit on both sides of each limit: 6 and 18 digits pass, 5 and 19 fail. validate()
    // returns the error, so a value means the number was refused.
    for (const auto& [digits, valid] : {std::pair{"123456", true}, std::pair{"123456789012345678", true},
                                        std::pair{"12345", false}, std::pair{"1234567890123456789", false}}) {
        form->numberField()->setText(QString::fromUtf8(digits));
        EXPECT_EQ(form->numberField()->validate().has_value(), !valid) << digits;
    }
    // Relies on the loop's last entry, the 19 digits still in the field.
    EXPECT_EQ(testing_support::shown(form->numberField()->validate()), QStringLiteral("Enter 6 to 18 digits"));
    // Differs from the valid example in the fifth character alone, which an IFSC keeps as 0.
    form->ifscField()->setText(QStringLiteral("HDFC1001234"));
    EXPECT_EQ(testing_support::shown(form->ifscField()->validate()),
              QStringLiteral("Enter a valid IFSC, like HDFC0001234"));

    QTest::keyClicks(form->holderField()->editor(), QStringLiteral("Asha Devi"));
    QTest::keyClicks(form->bankField()->editor(), QStringLiteral("HDFC Bank"));
    // Emptied first, or the typed digits would join the 19 left from the checks above.
    form->numberField()->setText(QString());
    // The hyphen and the spaces are dropped while typing, leaving ten digits, which is within the
    // 6 to 18 allowed.
    QTest::keyClicks(form->numberField()->editor(), QStringLiteral("12-34 5678 90"));
    EXPECT_EQ(form->numberField()->text(), "1234567890") << "digits only";
    form->ifscField()->setText(QString());
    // Typed in lower case on purpose; the request below must carry it in capitals.
    QTest::keyClicks(form->ifscField()->editor(), QStringLiteral("hdfc0001234"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).contains("Bank details updated."); }));
    const QJsonObject bank = lastBody("PUT", "/profile/business")["bankDetails"].toObject();
    EXPECT_EQ(bank["ifsc"], "HDFC0001234");
    EXPECT_EQ(bank["accountNumber"], "1234567890");
    // The sheet beneath is still on the bank tab and takes up the saved details without being
    // reopened.
    EXPECT_TRUE(body->bankContent()->isVisibleTo(body));
    EXPECT_TRUE(body->markButton()->isActionable());
}

}  // namespace
}  // namespace payments_test
