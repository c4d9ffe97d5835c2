// The transaction form's model: money, checks, the body it saves and the save with attachments.
#include "transactions_fixture.h"

#include "features/transactions/tx_form_controller.h"
#include "features/transactions/tx_form_controls.h"
#include "features/transactions/tx_form_sheet.h"
#include "ui/app_button.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/tr.h"
#include "state/demo_store.h"
#include "state/round_money.h"
#include "support/settled_look.h"
#include "support/shown_text.h"
#include "ui/app_chip.h"
#include "ui/choice_chips.h"
#include "ui/dropdown.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_decoration.h"
#include "ui/tokens/app_colors.h"
#include "features/transactions/tx_form_sheet.h"

namespace transactions_test {
namespace {

using transactions::TxFormController;

// Works the transaction form's controller over a scripted service, without a sheet except where
// the locked fields are looked at. A test makes a controller through form(), sets its texts and
// choices as typing would, and runs submit(), which checks the input, sends the entry, uploads the
// pending files one by one and reloads the store. The results are read from two sides: the
// controller's own state and the requests the service recorded. A failed submit() keeps what was
// already done, so several tests call it again to see that only the remaining steps are sent.
std::shared_ptr<TxFormController> form(const std::shared_ptr<DemoStore>& store, TxCategory category,
                                       std::optional<QString> party = QStringLiteral("c1"), EntryPtr existing = nullptr)
{
    return std::make_shared<TxFormController>(store, category, std::move(existing), std::move(party));
}

// A line typed by hand: it has no product id, so the saved item carries no "product" key.
TxLine line(const char* name, double quantity, double rate, double gst)
{
    return TxLine{std::nullopt, QString::fromUtf8(name), quantity, rate, QStringLiteral("unit"), gst};
}

// Adds nothing to TxShopTest; it gives these tests a suite of their own.
class TxFormModelTest : public TxShopTest {};

// A new simple entry of 500 with the files first.png and second.pdf picked.
std::shared_ptr<TxFormController> entryWithTwoFiles(const std::shared_ptr<DemoStore>& store)
{
    auto model = form(store, TxCategory::simple);
    model->setAmountText("500");
    // The size is stated apart from the function that reads the bytes, so it can be checked before
    // any reading. The files upload in the order they are added, which the upload tests rely on.
    model->addPickedFile({"first.png", 3, [] { return QByteArray("png"); }});
    model->addPickedFile({"second.pdf", 3, [] { return QByteArray("pdf"); }});
    return model;
}

// The fill just inside the left edge of the party, direction ("You got", not chosen), amount, GST
// ("No GST", not chosen), date and method fields, as the shown form paints them.
QList<QColor> lockedFills(transactions::TxFormFields& fields)
{
    // The fields need a size and must be shown before their positions and paint mean anything.
    fields.resize(620, 1000);
    fields.show();
    // A fill caught in the middle of a change of look would be a blend of two colours, so the look
    // has to settle before the grab.
    EXPECT_TRUE(testing_support::lookSettled(&fields));
    const QImage shot = fields.grab().toImage();
    QList<QColor> fills;
    // The list type is spelled out because these parts are of different widget classes.
    for (QWidget* box : std::initializer_list<QWidget*>{fields.partyField()->box(), fields.direction()->gotHalf(),
                                                        fields.amountField()->frame(), fields.gstChips()->chip(0),
                                                        fields.dateField()->box(), fields.modeField()->frame()}) {
        // Five pixels in at half height is past the border, and is given in the form's coordinates
        // because the whole form is grabbed.
        const QPoint inside = box->mapTo(&fields, QPoint(5, box->height() / 2));
        // The image is in device pixels: at a ratio of 2, the point (25, 40) is read at (50, 80).
        fills.append(shot.pixelColor(inside * shot.devicePixelRatio()));
    }
    return fills;
}

TEST_F(TxFormModelTest, MetaWorksOutTheMoneyOfEachKind)
{
    struct Case {
        const char* name;
        TxCategory category;
        QString amount;
        double rate;
        QList<TxLine> lines;
        QString discount;
        double subtotal, gst, total;
    };
    // In "itemized with discount", 2 x 49.99 is 99.98, and 2.5 % of it is 2.4995, so 2.50 twice
    // gives 5.00. The total is 199.98 + 5.00 - 10 = 194.98. The simple case also sets a rate, a
    // line and a discount, and none of them may touch its amount.
    const QList<Case> cases{
        {"GST 18%", TxCategory::gst, "1000", 18, {}, "", 1000, 180, 1180},
        {"GST 5%", TxCategory::gst, "1000", 5, {}, "", 1000, 50, 1050},
        // 2.5 % of 20.10 is 0.5025: CGST and SGST 0.50 each.
        {"GST on a half paisa", TxCategory::gst, "20.1", 5, {}, "", 20.1, 1.00, 21.10},
        // 10.20 at 2.5 % is 0.255: 0.26 each, so the GST shown is their sum 0.52.
        {"GST halves rounded each", TxCategory::gst, "10.20", 5, {}, "", 10.2, 0.52, 10.72},
        // The discount comes off after GST: 500 + 12.50 + 12.50 - 20.
        {"itemized discount after GST", TxCategory::itemized, "", 0, {line("Rice", 2, 250, 5)}, "20", 500, 25, 505},
        {"itemized with discount",
         TxCategory::itemized,
         "",
         0,
         {line("Soap", 2, 49.99, 5), line("Oil", 1, 100, 0)},
         "10",
         199.98,
         5.00,
         194.98},
        {"discount equal to the subtotal", TxCategory::itemized, "", 0, {line("Soap", 2, 50, 18)}, "100", 100, 18, 18},
        {"simple keeps the amount",
         TxCategory::simple,
         "1200.5",
         18,
         {line("Ignored", 1, 5, 0)},
         "7",
         1200.5,
         0,
         1200.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = form(store, c.category);
        // Empty for the itemized cases, whose subtotal comes from their lines.
        model->setAmountText(c.amount);
        model->setGstRate(c.rate);
        for (const TxLine& l : c.lines)
            model->addLine(l);
        model->setDiscountText(c.discount);
        const TxMeta meta = model->meta();
        EXPECT_DOUBLE_EQ(meta.subtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(meta.gstAmount().rupees(), c.gst);
        EXPECT_DOUBLE_EQ(meta.total().rupees(), c.total);
        // A discount may equal the subtotal: 100 off 100 is accepted, and the 18 of GST is still
        // owed.
        if (c.category == TxCategory::itemized)
            EXPECT_FALSE(model->discountError(c.discount).has_value());
    }
    // As a double, 1.005 lies slightly below its written value, so rounding it plainly to two
    // places would give 1.00.
    EXPECT_DOUBLE_EQ(roundMoney(1.005), 1.01);
}

TEST_F(TxFormModelTest, FieldChecks)
{
    struct AmountCase {
        QString text;
        std::optional<QString> error;
    };
    // Text that is no number gets the same message as an empty field. Blanks around a number are
    // ignored, and the largest amount accepted here is a paisa below ten thousand million.
    const QList<AmountCase> amounts{
        {"", "Enter an amount above zero"},
        {".", "Enter an amount above zero"},
        {"0", "Enter an amount above zero"},
        {"1.2.3", "Enter an amount above zero"},
        {"9999999999.99", std::nullopt},
        {"10000000000", "Amount is too large"},
        {" 5 ", std::nullopt},
    };
    for (const AmountCase& c : amounts)
        EXPECT_EQ(testing_support::shown(transactions::amountError(c.text)), c.error) << c.text.toStdString();

    // The current time is passed in, so the bound is exact: a minute ahead is refused, the same
    // moment is accepted.
    const QDateTime now(QDate(2026, 1, 15), QTime(10, 0));
    EXPECT_EQ(testing_support::shown(transactions::dateError(std::nullopt, now)), QStringLiteral("Pick a date"));
    EXPECT_EQ(testing_support::shown(transactions::dateError(now.addSecs(60), now)),
              QStringLiteral("Date cannot be in the future"));
    EXPECT_EQ(testing_support::shown(transactions::dateError(now, now)), std::nullopt);

    auto itemized = form(store, TxCategory::itemized);
    // One line of 50 makes the subtotal 50, so 50.01 is one paisa too much. An empty discount is
    // no error.
    itemized->addLine(line("Soap", 1, 50, 0));
    EXPECT_EQ(testing_support::shown(itemized->discountError("50.01")),
              QStringLiteral("Discount cannot exceed the items subtotal"));
    EXPECT_EQ(testing_support::shown(itemized->discountError("")), std::nullopt);

    // Input is cut after the second decimal, not rounded, and a second point ends it.
    EXPECT_EQ(transactions::moneyInput("12.345"), QStringLiteral("12.34"));
    EXPECT_EQ(transactions::moneyInput("1.2.3"), QStringLiteral("1.2"));
    EXPECT_EQ(transactions::moneyInput("abc"), QString());
}

TEST_F(TxFormModelTest, MissingPartyAndLinesAreBothToldAndNothingIsSent)
{
    // Lacks both a party and lines. Both errors must be set by the one submit(), so the checks may
    // not stop at the first failure.
    auto model = form(store, TxCategory::itemized, std::nullopt);
    EXPECT_FALSE(runSync(model->submit()));
    EXPECT_EQ(testing_support::shown(model->partyError()), QStringLiteral("No customer or supplier selected"));
    EXPECT_EQ(testing_support::shown(model->linesError()), QStringLiteral("Add at least one item"));
    // The input is refused before any request goes out.
    EXPECT_EQ(count("POST", "/transactions"), 0);
}

TEST_F(TxFormModelTest, SavesTheBodyKeysAndTheTotal)
{
    auto model = form(store, TxCategory::gst, QStringLiteral("s1"));
    model->setAmountText("1000");
    model->setGstRate(18);
    // Not got means the shop gave, which is saved as the type "debit".
    model->setGot(false);
    // Set by its shown name; the body carries the service's form, "bank_transfer".
    model->setPaymentMode("Bank Transfer");
    // The blanks around the reference and the note are trimmed in the body.
    model->setReferenceText(" UTR-77 ");
    model->setNoteText("  Flour  ");
    ASSERT_TRUE(runSync(model->submit()));

    const QJsonObject body = lastBody("POST", "/transactions");
    EXPECT_EQ(body["category"], "gst");
    EXPECT_EQ(body["paymentMode"], "bank_transfer");
    EXPECT_EQ(body["referenceNo"], "UTR-77");
    EXPECT_EQ(body["amount"].toDouble(), 1000);  // the subtotal
    EXPECT_EQ(body["subtotal"].toDouble(), 1000);
    // 1000 plus 18 % is 1180. "amount" stays at 1000, so the two keys must not be swapped.
    EXPECT_EQ(body["totalAmount"].toDouble(), 1180);
    EXPECT_EQ(body["gstRate"].toDouble(), 18);
    EXPECT_EQ(body["gstAmount"].toDouble(), 180);
    EXPECT_EQ(body["type"], "debit");
    EXPECT_EQ(body["remark"], "Flour");
    EXPECT_EQ(body["party"].toObject()["partyId"], "s1");
    // A GST entry has no lines to send. toArray() is empty for a missing key too, so this holds
    // either way.
    EXPECT_EQ(body["lineItems"].toArray().size(), 0);
    EXPECT_TRUE(model->saved());
    EXPECT_DOUBLE_EQ(model->savedTotal().rupees(), 1180);
}

TEST_F(TxFormModelTest, ItemizedLinesTravelWithTheirGst)
{
    auto model = form(store, TxCategory::itemized);
    // This line names a product, the next one does not, so the two saved items differ in that key.
    model->addLine(TxLine{QStringLiteral("p1"), "Rice", 2, 49.99, "kg", 5});
    model->addLine(line("Oil", 1, 100, 0));
    model->setDiscountText("10");
    model->setNoteText(" Weekly ");
    ASSERT_TRUE(runSync(model->submit()));
    const QJsonObject body = lastBody("POST", "/transactions");
    // 2 x 49.99 + 100 = 199.98, before GST and discount. The total below adds 5 and takes off 10.
    EXPECT_EQ(body["amount"].toDouble(), 199.98);
    EXPECT_EQ(body["totalAmount"].toDouble(), 194.98);
    EXPECT_EQ(body["discountAmount"].toDouble(), 10);
    EXPECT_EQ(body["remark"], "Weekly");
    const QJsonArray items = body["lineItems"].toArray();
    ASSERT_EQ(items.size(), 2);
    // Compares the whole object, so an extra or missing key fails as well. The item's "amount" is
    // 99.98 without GST, which travels beside it as "gstAmount".
    EXPECT_EQ(items[0].toObject(), obj(R"({"product": "p1", "name": "Rice", "quantity": 2, "rate": 49.99, "unit": "kg",
                                          "gstRate": 5, "gstAmount": 5, "amount": 99.98})"));
    // The key is left out altogether, not sent as null.
    EXPECT_FALSE(items[1].toObject().contains("product"));
}

TEST_F(TxFormModelTest, CashDropsTheReferenceButKeepsItsText)
{
    auto model = form(store, TxCategory::simple);
    model->setAmountText("250");
    model->setPaymentMode("UPI");
    model->setReferenceText("UPI-1");
    // The switch to Cash comes after the reference is typed. The text stays in the model, so going
    // back to another method would still find it, while the body sends an empty one.
    model->setPaymentMode("Cash");
    EXPECT_EQ(model->referenceText(), QStringLiteral("UPI-1"));
    ASSERT_TRUE(runSync(model->submit()));
    EXPECT_EQ(lastBody("POST", "/transactions")["referenceNo"], "");
    EXPECT_EQ(lastBody("POST", "/transactions")["paymentMode"], "cash");
}

TEST_F(TxFormModelTest, AnEditKeepsTheKeysTheFormDoesNotSet)
{
    // Answers with the body it was sent plus the id, inside "transaction", so the saved record is
    // just what the form sent.
    serve("PUT", "/transactions/" + kStoredId, [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert(QStringLiteral("_id"), kStoredId);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"), saved}});
    });
    // The kind passed here is simple and the party is left out; the checks below show that the
    // stored record decides both.
    auto model = form(store, TxCategory::simple, std::nullopt, entry("0000000000000000000000f1"));
    EXPECT_EQ(model->category(), TxCategory::gst);
    EXPECT_EQ(model->paymentMode(), QStringLiteral("UPI"));
    // The field holds the amount before GST, not the total of 1180.
    EXPECT_EQ(model->amountText(), QStringLiteral("1000"));
    EXPECT_EQ(model->partyId(), QStringLiteral("c1"));
    EXPECT_FALSE(model->got());
    model->setAmountText("2000");
    ASSERT_TRUE(runSync(model->submit()));
    EXPECT_EQ(count("POST", "/transactions"), 0);
    const QJsonObject body = lastBody("PUT", "/transactions/" + kStoredId);
    // The form has no field for this key. It must be carried over from the stored record, or the
    // edit would erase it.
    EXPECT_EQ(body["shopNote"], "kept");
    // The record's 18 % applies to the new amount: 2000 + 360 = 2360.
    EXPECT_EQ(body["totalAmount"].toDouble(), 2360);
    EXPECT_EQ(body["referenceNo"], "UPI-9");
}

// A payment's own entry follows its payment: the form shows its amount, party, type and date and
// cannot change them; the note, the reference and the files are the entry's own.
TEST_F(TxFormModelTest, APaymentsOwnEntryKeepsItsAmountPartyTypeAndDate)
{
    // The payment's "transaction" key holds the entry's id, and that is what makes the entry the
    // payment's own.
    serveList("/payments", "payments",
              {QJsonArray{obj(R"({"_id": "0000000000000000000000a1", "party": {"partyId": "c1"},
        "amount": 1180, "type": "received", "status": "completed", "paymentMode": "upi",
        "transaction": "0000000000000000000000f1"})")}});
    // The store has to know the payment before the form is made, otherwise the entry would look
    // like one without a payment.
    runSync(store->refresh());
    serve("PUT", "/transactions/" + kStoredId, [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert(QStringLiteral("_id"), kStoredId);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"), saved}});
    });
    auto model = form(store, TxCategory::simple, std::nullopt, entry("0000000000000000000000f1"));
    ASSERT_TRUE(model->paymentsOwn());
    // Kept for comparison, as the test later tries to move the date back three days.
    const QDateTime date = model->date();

    // The form's fields: shown, not editable and looking so, with the line saying where they change.
    transactions::TxFormFields fields(model);
    for (QWidget* locked :
         std::initializer_list<QWidget*>{fields.partyField(), fields.direction(), fields.amountField(),
                                         fields.gstChips(), fields.dateField(), fields.modeField()})
        EXPECT_FALSE(locked->isEnabled()) << locked->metaObject()->className();
    // Six samples, one for each locked field, and each must have the muted fill.
    EXPECT_EQ(lockedFills(fields), QList<QColor>(6, AppColors::surfaceMuted));
    for (QWidget* open :
         std::initializer_list<QWidget*>{fields.noteField(), fields.referenceField(), fields.attachButton()})
        EXPECT_TRUE(open->isEnabled()) << open->objectName().toStdString();
    ASSERT_NE(fields.paymentNote(), nullptr);
    EXPECT_EQ(fields.paymentNote()->english(), QStringLiteral("Change the payment to change these."));

    // Nor can the model be made to change them.
    model->setAmountText("2000");
    // The setters ignore the change without any error, so the values have to be read back to see
    // that nothing moved. The note and the reference, set last, are accepted.
    model->setParty("s1");
    model->setGot(true);
    model->setDate(date.addDays(-3));
    model->setPaymentMode(QStringLiteral("Cash"));
    model->setCategory(TxCategory::simple);
    model->setGstRate(5);
    model->setNoteText("Counted at the counter");
    model->setReferenceText("UPI-10");
    EXPECT_EQ(model->amountText(), QStringLiteral("1000"));
    EXPECT_EQ(model->partyId(), QStringLiteral("c1"));
    EXPECT_FALSE(model->got());
    EXPECT_EQ(model->date(), date);
    EXPECT_EQ(model->paymentMode(), QStringLiteral("UPI"));
    EXPECT_EQ(model->category(), TxCategory::gst);
    ASSERT_TRUE(runSync(model->submit()));
    const QJsonObject body = lastBody("PUT", "/transactions/" + kStoredId);
    // Still 1000 plus 180: neither the amount of 2000 nor the rate of 5 got through.
    EXPECT_EQ(body["totalAmount"].toDouble(), 1180);
    EXPECT_EQ(body["type"], "debit");
    EXPECT_EQ(body["party"].toObject()["partyId"], "c1");
    EXPECT_EQ(body["remark"], "Counted at the counter");
    EXPECT_EQ(body["referenceNo"], "UPI-10");

    // An entry of no payment is edited as ever.
    serveList("/payments", "payments", {});
    // With the payments gone from the store, the same entry is no longer tied to one.
    runSync(store->refresh());
    // A new controller, made after the refresh, so that it starts from the store without the
    // payment.
    auto other = form(store, TxCategory::simple, std::nullopt, entry("0000000000000000000000f1"));
    EXPECT_FALSE(other->paymentsOwn());
    transactions::TxFormFields otherFields(other);
    EXPECT_EQ(otherFields.paymentNote(), nullptr);
    EXPECT_TRUE(otherFields.amountField()->isEnabled());
    // The same six points now have the plain fill, which shows that the muted colour above came
    // from the lock.
    EXPECT_EQ(lockedFills(otherFields), QList<QColor>(6, AppColors::surface));
}

// Without files the store's reload after the save is the last step: one reload, and its failure
// ends the save as any failed step does, with the saved entry still listed.
TEST_F(TxFormModelTest, ASaveWithoutFilesReloadsOnceAndItsFailedReloadIsTold)
{
    // One reload of the store reads the profile once, so these requests count the reloads. The
    // starting count is taken off because the fixture has already loaded the shop.
    const int profileReads = count("GET", "/profile");
    auto model = form(store, TxCategory::simple);
    model->setAmountText("500");
    ASSERT_TRUE(runSync(model->submit()));
    EXPECT_EQ(count("GET", "/profile") - profileReads, 1);

    // Refusing the profile makes the reload fail while the POST before it still succeeds.
    serve("GET", "/profile", FakeResponse::refuse(500, QStringLiteral("Profile store down")));
    // Without the reset the controller would still hold the first saved entry; with it, the 700
    // becomes a second record.
    model->resetForAnother();
    model->setAmountText("700");
    EXPECT_FALSE(runSync(model->submit()));
    EXPECT_EQ(testing_support::shown(model->saveError()),
              QStringLiteral("Transaction could not be fully saved: Profile store down. Retry to finish saving."));
    EXPECT_FALSE(model->saving());
    EXPECT_FALSE(model->saved());
    EXPECT_EQ(count("GET", "/profile") - profileReads, 2);
    // The id the service gives to the second entry it creates.
    const QString second = remoteId(2);
    // The reload failed, so the entry can be listed only if the store took it from the answer to
    // the POST.
    EXPECT_TRUE(std::any_of(store->entries().cbegin(), store->entries().cend(),
                            [&](const EntryPtr& e) { return e->id == second; }));

    // The retry has only the reload left to do: the entry the service holds is not sent again.
    serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
    EXPECT_TRUE(runSync(model->submit()));
    // The three reads are the first save, the failed reload and the retry.
    EXPECT_EQ(count("GET", "/profile") - profileReads, 3);
    // One POST for the 500 and one for the 700; the retry must not add a third.
    EXPECT_EQ(count("POST", "/transactions"), 2);
    EXPECT_EQ(requestsTo("/transactions/" + second).size(), 0);
    EXPECT_TRUE(model->saved());
    EXPECT_FALSE(model->saveError());
    EXPECT_FALSE(store->error());
}

TEST_F(TxFormModelTest, AFailedSecondUploadIsFinishedByTheRetry)
{
    // The id is needed before the entry exists, because the upload's route contains it.
    const QString id = remoteId(1);
    int uploads = 0;
    bool failSecond = true;
    // Captures the counters by reference, so they must outlive both submits.
    serve("PUT", "/transactions/" + id, [&](const FakeRequest& request) {
        // A request without parts is a change of the entry itself, one with parts is an upload,
        // and both come to the same route.
        if (request.parts.isEmpty()) {
            QJsonObject saved = request.json();
            saved.insert(QStringLiteral("_id"), id);
            return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"), saved}});
        }
        ++uploads;
        // Refuses just once, so the third upload, which is the retry, goes through.
        if (uploads == 2 && failSecond) {
            failSecond = false;
            return FakeResponse::refuse(500, QStringLiteral("Upload failed"));
        }
        const QString name = request.parts.first().fileName;
        // The answer lists the files the entry holds after this upload, and the model takes its
        // attachments from it. A retry of second.pdf therefore has to list first.png too.
        QJsonArray stored{QStringLiteral("/uploads/first.png")};
        if (name == QLatin1String("second.pdf"))
            stored.append(QStringLiteral("/uploads/second.pdf"));
        return FakeResponse::ok(
            QJsonObject{{QStringLiteral("transaction"),
                         QJsonObject{{"_id", id}, {"attachments", stored}, {"party", obj(R"({"partyId": "c1"})")}}}});
    });
    auto model = entryWithTwoFiles(store);
    EXPECT_FALSE(runSync(model->submit()));
    EXPECT_EQ(testing_support::shown(model->saveError()),
              QStringLiteral("Transaction could not be fully saved: Upload failed. Retry to finish saving."));
    // The stored file has moved out of the pending list, so the retry does not upload it a second
    // time.
    EXPECT_EQ(model->attachments(), QStringList{"/uploads/first.png"});
    ASSERT_EQ(model->pendingUploads().size(), 1);
    EXPECT_EQ(model->pendingUploads().first().fileName, QStringLiteral("second.pdf"));
    EXPECT_FALSE(model->saving());

    EXPECT_TRUE(runSync(model->submit()));
    EXPECT_EQ(count("POST", "/transactions"), 1);  // created once
    // Upload, failed upload, the last upload: the entry itself did not change and is not sent again.
    QList<FakeRequest> puts = requestsTo("/transactions/" + id);
    // In order: first.png, the refused second.pdf and its retry. A fourth request would mean that
    // the entry or the first file was sent again.
    ASSERT_EQ(puts.size(), 3);
    ASSERT_EQ(puts[2].parts.size(), 1);
    EXPECT_EQ(puts[2].parts.first().fileName, QStringLiteral("second.pdf"));
    EXPECT_EQ(puts[2].parts.first().name, QStringLiteral("attachment"));
    // Each file is a change of its own.
    EXPECT_NE(puts[2].header("Idempotency-Key"), puts[1].header("Idempotency-Key"));
    EXPECT_TRUE(model->saved());
    EXPECT_FALSE(model->saveError());
}

// A file past the service's bound on an entry's files: the save stops with the bound named in the
// program's language; the entry and the file stored before it stay saved, the refused one pending.
TEST_F(TxFormModelTest, AFilePastTheServicesBoundIsToldInTheProgramsLanguage)
{
    const QString id = remoteId(1);
    // Takes for granted that each PUT carries a file: first() needs a part to look at.
    serve("PUT", "/transactions/" + id, [id](const FakeRequest& request) {
        if (request.parts.first().fileName == QLatin1String("second.pdf"))
            return FakeResponse::json(400,
                                      QJsonObject{{"success", false},
                                                  {"message", "\"attachments\" can hold at most 25 items."},
                                                  {"code", "LIST_TOO_LONG"}});
        return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"),
                                             QJsonObject{{"_id", id},
                                                         {"attachments", QJsonArray{"/uploads/first.png"}},
                                                         {"party", obj(R"({"partyId": "c1"})")}}}});
    });
    auto model = entryWithTwoFiles(store);
    EXPECT_FALSE(runSync(model->submit()));
    EXPECT_EQ(testing_support::shown(model->saveError()),
              QStringLiteral("Transaction could not be fully saved: A transaction can hold at most 25 attached files. "
                             "Retry to finish saving."));
    // The same stored error is asked for again without another save, so it must be kept in a form
    // that is translated when shown, not as finished text.
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(testing_support::shown(model->saveError()),
              QStringLiteral("लेन-देन पूरा सहेजा नहीं जा सका: एक लेन-देन में ज़्यादा से ज़्यादा 25 फ़ाइलें जोड़ी जा सकती हैं। "
                             "सहेजना पूरा करने के लिए फिर से कोशिश करें।"));
    i18n->setCode(QStringLiteral("en"));
    EXPECT_EQ(count("POST", "/transactions"), 1);
    EXPECT_EQ(model->attachments(), QStringList{"/uploads/first.png"});
    // The refused file stays pending, and that is what gives the submits below something to send.
    ASSERT_EQ(model->pendingUploads().size(), 1);
    EXPECT_EQ(model->pendingUploads().first().fileName, QStringLiteral("second.pdf"));

    // Another refusal of a list keeps the service's words, which end their own sentence; in Hindi a
    // sentence of the program's own ends in its mark.
    serve("PUT", "/transactions/" + id,
          FakeResponse::json(400,
                             QJsonObject{{"success", false},
                                         {"message", "\"lineItems\" can hold at most 9 items."},
                                         {"code", "LIST_TOO_LONG"}}));
    // The code is the same LIST_TOO_LONG, but the list is another one, so the code alone must not
    // lead to the text about files.
    EXPECT_FALSE(runSync(model->submit()));
    EXPECT_EQ(
        testing_support::shown(model->saveError()),
        QStringLiteral("Transaction could not be fully saved: \"lineItems\" can hold at most 9 items. Retry to finish "
                       "saving."));
    // Three endings: a question keeps its own mark, a sentence the program knows is translated
    // with its mark, and "Upload failed", which has none, gets the Hindi one added.
    const std::vector<std::pair<QString, QString>> reasons{
        {QStringLiteral("Is the service down?"),
         QStringLiteral("लेन-देन पूरा सहेजा नहीं जा सका: Is the service down? सहेजना पूरा करने के लिए फिर से कोशिश करें।")},
        {QStringLiteral("The service may not have received this change. Check the list before trying again."),
         QStringLiteral("लेन-देन पूरा सहेजा नहीं जा सका: हो सकता है कि सर्वर को यह बदलाव न मिला हो। दोबारा कोशिश करने से पहले "
                        "सूची देख लें। सहेजना पूरा करने के लिए फिर से कोशिश करें।")},
        {QStringLiteral("Upload failed"),
         QStringLiteral("लेन-देन पूरा सहेजा नहीं जा सका: Upload failed। सहेजना पूरा करने के लिए फिर से कोशिश करें।")},
    };
    i18n->setCode(QStringLiteral("hi"));
    for (const auto& [reason, shown] : reasons) {
        SCOPED_TRACE(reason.toStdString());
        serve("PUT", "/transactions/" + id,
              FakeResponse::json(400, QJsonObject{{"success", false}, {"message", reason}}));
        // Each round retries the same pending file and is refused again, so the next round has a
        // file to send as well.
        EXPECT_FALSE(runSync(model->submit()));
        EXPECT_EQ(testing_support::shown(model->saveError()), shown);
    }
    i18n->setCode(QStringLiteral("en"));
}

TEST_F(TxFormModelTest, AttachmentSizeIsCheckedBeforeReading)
{
    auto model = form(store, TxCategory::simple);
    int reads = 0;
    // The stated size and the bytes are given separately, so that they can disagree. The bytes are
    // copied into the reader because it is called after this function returns; the counter is
    // shared.
    const auto picked = [&reads](qint64 size, QByteArray bytes) {
        return platform::PickedFile{"bill.jpg", size, [&reads, bytes] {
                                        ++reads;
                                        return bytes;
                                    }};
    };
    // One byte over the limit by its stated size. The reader must not run, as the count of 0 after
    // it shows.
    EXPECT_EQ(stateMessage([&] { model->addPickedFile(picked(transactions::kMaxAttachmentBytes + 1, "x")); }),
              QStringLiteral("Choose a file smaller than 5 MB"));
    EXPECT_EQ(reads, 0);
    // Ten bytes are promised but none come, which counts as a failed read.
    EXPECT_EQ(stateMessage([&] { model->addPickedFile(picked(10, {})); }), QStringLiteral("Unable to read the file"));
    // Exactly the limit is still accepted. One pending file afterwards also means that the two
    // refused ones left nothing behind.
    model->addPickedFile(
        picked(transactions::kMaxAttachmentBytes, QByteArray(int(transactions::kMaxAttachmentBytes), 'a')));
    EXPECT_EQ(model->pendingUploads().size(), 1);
}

TEST_F(TxFormModelTest, ResetForAnotherKeepsTheChoicesAndTheEditedRecord)
{
    auto model = form(store, TxCategory::gst, QStringLiteral("s1"));
    model->setAmountText("100");
    model->setGstRate(12);
    model->setGot(false);
    model->setPaymentMode("Card");
    model->setReferenceText("4242");
    ASSERT_TRUE(runSync(model->submit()));
    // Moves the clock a minute on, so the date checked below can only match if the reset took the
    // time anew.
    doubles.clock->advance(60);
    model->resetForAnother();
    EXPECT_FALSE(model->saved());
    // What belongs to the one entry, its amount and reference, is cleared; party, kind, rate,
    // direction and method stay for the next.
    EXPECT_EQ(model->amountText(), QString());
    EXPECT_EQ(model->referenceText(), QString());
    EXPECT_EQ(model->partyId(), QStringLiteral("s1"));
    EXPECT_EQ(model->category(), TxCategory::gst);
    EXPECT_EQ(model->gstRate(), 12);
    EXPECT_FALSE(model->got());
    EXPECT_EQ(model->paymentMode(), QStringLiteral("Card"));
    EXPECT_EQ(model->date(), doubles.clock->now());
    // With no saved entry held, the next submit() creates a record with POST instead of changing
    // the old one.
    EXPECT_EQ(model->savedEntry(), nullptr);
    // The next save is a new record.
    model->setAmountText("50");
    ASSERT_TRUE(runSync(model->submit()));
    EXPECT_EQ(count("POST", "/transactions"), 2);
}

TEST_F(TxFormModelTest, NothingNotifiesAfterDispose)
{
    auto model = form(store, TxCategory::simple);
    int changes = 0;
    // Counts the notifications: one for the amount, then whatever the save adds.
    QObject::connect(model.get(), &TxFormController::changed, model.get(), [&changes] { ++changes; });
    model->setAmountText("10");
    EXPECT_EQ(changes, 1);
    // submit() runs up to its first wait before it returns, so the change to "saving" is already
    // told by the time dispose() is called.
    auto saving = model->submit();
    model->dispose();
    // The save still runs to its end and reports success; dispose() silences the controller but
    // does not stop the request. The task is moved because runSync takes it over.
    EXPECT_TRUE(runSync(std::move(saving)));
    // One from setAmountText and one from the start of the save. A third would mean that the end
    // of the save was told to listeners after the dispose.
    EXPECT_EQ(changes, 2);  // only "saving", before the dispose
}

}  // namespace
}  // namespace transactions_test
