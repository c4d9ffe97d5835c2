// The party form's controller: checks, duplicates, the saved bodies, the photo, the first
// reminder and the retry after a partial failure, against the scripted service.
#include "features/parties/party_form_controller.h"

#include "parties_fixture.h"

#include "api/api_exception.h"
#include "core/state_error.h"
#include "support/shown_text.h"

#include <QTimeZone>

namespace parties_test {
namespace {

using namespace parties;
using testing_support::ScriptedFile;

// Exercises the form's controller without widgets: fields are changed through update(), coroutines
// are run to their end by runSync(), and the tests read back messages, state and the bodies the
// scripted service received. form() builds each controller on the fixture's store, so duplicates
// and defaulter reports are looked up among the store's records. Answers have to be served before
// a submit. answerPartySaves() makes the service remember what it was sent, so a later listing
// includes the new party.
class PartyForm : public ShopTest {
protected:
    std::shared_ptr<PartyFormController> form(PartyKind kind, PartyPtr existing = nullptr)
    {
        return std::make_shared<PartyFormController>(store, kind, std::move(existing));
    }

    static void fill(const std::shared_ptr<PartyFormController>& c, const char* name, const char* phone)
    {
        // Both fields go in with one update(). Together they are enough to make a new customer
        // form valid.
        c->update([&](PartyFields& f) {
            f.name = QString::fromUtf8(name);
            f.phone = QString::fromUtf8(phone);
        });
    }

    // The service keeps the parties saved under `collection` and lists them with the given ones.
    void answerPartySaves(const QString& collection, const QString& key, const QString& id, QJsonArray listed = {})
    {
        // Both handlers hold this array through a shared pointer, because they run after this
        // function has returned and the GET must list what the POST appended.
        auto records = std::make_shared<QJsonArray>(std::move(listed));
        serve("GET", collection, [records, collection](const FakeRequest&) {
            // Drops the leading slash, so "/customers" is listed under the key "customers".
            return FakeResponse::ok(QJsonObject{{collection.mid(1), *records}});
        });
        serve("POST", collection, [records, key, id](const FakeRequest& request) {
            QJsonObject saved = request.json();
            // Every POST gets the same id, so a test should save only one new party per call of
            // this helper.
            saved.insert(QStringLiteral("_id"), id);
            records->append(saved);
            return FakeResponse::ok(QJsonObject{{key, saved}});
        });
    }
};

TEST_F(PartyForm, EachFieldsCheckByKind)
{
    struct Case {
        PartyKind kind;
        // A pointer to member lets each row name the field it fills, so one loop serves all of
        // them.
        QString PartyFields::*field;
        const char* text;
        const char* message;  // "" for valid
    };
    // The rows sit on the edges of each rule: a name of spaces counts as empty, a domain needs a
    // dot, a lower-case GSTIN passes and one of 14 characters does not. Aadhaar, email, opening
    // balance and alternate number may stay empty.
    const Case cases[] = {
        {PartyKind::customer, &PartyFields::name, "", "Customer name is required"},
        {PartyKind::customer, &PartyFields::name, "   ", "Customer name is required"},
        {PartyKind::supplier, &PartyFields::name, "", "Supplier name is required"},
        {PartyKind::customer, &PartyFields::name, "A", ""},
        {PartyKind::customer, &PartyFields::phone, "", "Mobile number must be exactly 10 digits"},
        {PartyKind::customer, &PartyFields::phone, "98765", "Mobile number must be exactly 10 digits"},
        {PartyKind::customer, &PartyFields::phone, "1234567890", ""},
        {PartyKind::customer, &PartyFields::aadhaar, "", ""},
        {PartyKind::customer, &PartyFields::aadhaar, "1234", "Aadhaar number must be exactly 12 digits"},
        {PartyKind::customer, &PartyFields::aadhaar, "123456789012", ""},
        {PartyKind::customer, &PartyFields::email, "", ""},
        {PartyKind::customer, &PartyFields::email, "a@b", "Enter a valid email address"},
        {PartyKind::customer, &PartyFields::email, "a b@c.in", "Enter a valid email address"},
        {PartyKind::customer, &PartyFields::email, "a@b.in", ""},
        {PartyKind::customer, &PartyFields::opening, "", ""},
        {PartyKind::customer, &PartyFields::opening, "1500.5", ""},
        {PartyKind::customer, &PartyFields::opening, "1.2.3", "Enter an amount of zero or more"},
        {PartyKind::supplier, &PartyFields::altPhone, "", ""},
        {PartyKind::supplier, &PartyFields::altPhone, "12345", "Alternate number must be 10 digits"},
        {PartyKind::supplier, &PartyFields::altPhone, "9876500000", ""},
        {PartyKind::supplier, &PartyFields::gstin, "22aaaaa0000a1z5", ""},
        {PartyKind::supplier, &PartyFields::gstin, "22AAAAA0000A1Z", "Enter a valid 15-character GSTIN"},
    };
    for (const Case& c : cases) {
        auto controller = form(c.kind);
        // Starts from a valid form and then overwrites one field, so a message can only come from
        // the field under test.
        fill(controller, "Valid Name", "1234567890");
        controller->update([&](PartyFields& f) { f.*(c.field) = QString::fromUtf8(c.text); });
        std::optional<UiText> message;
        for (auto check :
             {&PartyFormController::nameError, &PartyFormController::phoneError, &PartyFormController::aadhaarError,
              &PartyFormController::emailError, &PartyFormController::altPhoneError, &PartyFormController::gstinError,
              &PartyFormController::openingError}) {
            // Keeps the first message found; the order of the checks does not matter, as at most
            // one field is bad.
            if (!message)
                message = ((*controller).*check)();
        }
        // No message and the table's "" both become an empty string here, so valid rows compare
        // equal.
        EXPECT_EQ(testing_support::shown(message).value_or(QString()), QString::fromUtf8(c.message)) << c.text;
        // Ties the overall answer to the single checks: the form is valid exactly when none of
        // them has a message.
        EXPECT_EQ(controller->valid(), !message) << c.text;
    }
    // The customer form has no GSTIN field: a stored bad one does not block a save.
    auto customer = form(PartyKind::customer);
    fill(customer, "Valid Name", "1234567890");
    customer->update([](PartyFields& f) { f.gstin = QStringLiteral("bad"); });
    // A customer's user could not correct a field that is not shown, so valid() has to take the
    // kind into account.
    EXPECT_TRUE(customer->valid());
}

TEST_F(PartyForm, ADuplicatePhoneIsOneOfTheSameKindOtherThanItself)
{
    struct Case {
        PartyKind kind;
        const char* editing;  // "" when adding
        const char* phone;
        const char* message;
    };
    // Numbers are compared by their last ten digits: "+91 98765-43210" has the digits
    // 919876543210, which leaves 9876543210. The search stays within one kind, so the same number
    // names a different party on each form.
    const Case cases[] = {
        // c1's "+91 98765-43210" counts by its last ten digits.
        {PartyKind::customer, "", "9876543210", "Already used by Asha Stores in your customers"},
        {PartyKind::supplier, "", "9876543210", "Already used by Mill Traders in your suppliers"},
        // c3's number on the supplier form: no supplier has it.
        {PartyKind::supplier, "", "9000000003", ""},
        // Editing never reports the party's own number.
        {PartyKind::customer, "c1", "9876543210", ""},
        {PartyKind::customer, "c3", "9876543210", "Already used by Asha Stores in your customers"},
        // s2's stored "9555" has fewer than ten digits: never a duplicate.
        {PartyKind::supplier, "", "0000009555", ""},
    };
    for (const Case& c : cases) {
        // Looks at the first character: an empty string passes null, which opens the form for
        // adding.
        auto controller = form(c.kind, *c.editing ? party(c.editing) : nullptr);
        controller->update([&](PartyFields& f) { f.phone = QString::fromUtf8(c.phone); });
        EXPECT_EQ(testing_support::shown(controller->phoneError()).value_or(QString()), QString::fromUtf8(c.message))
            << c.editing << c.phone;
    }
    // Editing shows the stored phone's last ten digits only.
    EXPECT_EQ(form(PartyKind::customer, party("c1"))->fields().phone, QStringLiteral("9876543210"));
}

TEST_F(PartyForm, DefaulterHitsAreActiveReportsOnTheTypedNumber)
{
    auto controller = form(PartyKind::customer);
    controller->update([](PartyFields& f) { f.phone = QStringLiteral("981200000"); });
    EXPECT_TRUE(controller->defaulterHits().isEmpty()) << "nine digits";
    controller->update([](PartyFields& f) { f.phone = QStringLiteral("9812000000"); });
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(controller->defaulterHits().size(), 1);
    EXPECT_EQ(controller->defaulterHits()[0]->id, QStringLiteral("d1"));
    controller->update([](PartyFields& f) { f.phone = QStringLiteral("9876543210"); });
    EXPECT_TRUE(controller->defaulterHits().isEmpty()) << "c1's report is settled";
}

TEST_F(PartyForm, InitialValuesFromTheEditedParty)
{
    struct Case {
        double opening;
        const char* text;
    };
    // Zero and negative balances leave the field empty, and whole amounts lose their decimals. An
    // empty field is sent as 0, as the saved body shows.
    for (const Case& c : {Case{0, ""}, Case{1500.0, "1500"}, Case{1500.5, "1500.5"}, Case{-20, ""}})
        EXPECT_EQ(openingFieldText(c.opening), QString::fromUtf8(c.text)) << c.opening;

    auto supplier = form(PartyKind::supplier, party("s1"));
    EXPECT_EQ(supplier->fields().terms, QStringLiteral("Net 45 days")) << "kept although no option";
    // No category stays distinct from an empty one in the fields; only the saved body turns it
    // into "".
    EXPECT_FALSE(supplier->fields().category.has_value());
    // The opening balance starts on the side usual for the kind: debit for a supplier, credit for
    // a customer.
    EXPECT_EQ(form(PartyKind::supplier)->fields().openingType, QStringLiteral("debit"));
    EXPECT_EQ(form(PartyKind::customer)->fields().openingType, QStringLiteral("credit"));
    EXPECT_EQ(openingTypesFor(PartyKind::supplier), QStringList({"debit", "credit"}));
}

TEST_F(PartyForm, TheSavedBodyByKind)
{
    // A new customer: the address text becomes the first line; no supplier keys.
    answerPartySaves("/customers", "customer", remoteId(41));
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "000000000000000000000099"}})")));
    auto customer = form(PartyKind::customer);
    // The spaces around the name and the empty opening balance are there to be cleaned up: the
    // body must hold "Tea Stall" and the number 0.
    customer->update([](PartyFields& f) {
        f.name = QStringLiteral("  Tea Stall ");
        f.phone = QStringLiteral("9123456780");
        f.address = QStringLiteral("12 MG Road");
        f.opening = QStringLiteral("");
        f.autoReminder = false;
    });
    ASSERT_NE(runSync(customer->submit()), nullptr);
    QJsonObject body = lastBody("POST", "/customers");
    EXPECT_EQ(body.value("name"), QStringLiteral("Tea Stall"));
    EXPECT_EQ(body.value("openingBalance"), 0);
    EXPECT_EQ(body.value("openingBalanceType"), QStringLiteral("credit"));
    EXPECT_EQ(body.value("address").toObject().value("line1"), QStringLiteral("12 MG Road"));
    // The key is sent for a customer even when nothing was typed, while the supplier's keys are
    // left out altogether.
    EXPECT_TRUE(body.contains("aadhaar"));
    EXPECT_FALSE(body.contains("paymentTerms"));
    EXPECT_FALSE(body.contains("contactPerson"));

    // An edited customer keeps its stored GSTIN (upper-cased) and its address object.
    serveShop();
    // Served after serveShop(), so that this list with c9 is the one the refresh reads.
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c9", "name": "Gupta", "phone": "9000000009",
        "gstin": " 29abcde1234f1z5", "address": {"line1": "A", "city": "Pune", "pin": "x"}, "openingBalance": 1500,
        "openingBalanceType": "debit"})")}});
    // The store has to load the new list before party("c9") can find the record.
    runSync(store->refresh());
    auto edited = form(PartyKind::customer, party("c9"));
    EXPECT_EQ(edited->fields().opening, QStringLiteral("1500"));
    ASSERT_NE(runSync(edited->submit()), nullptr);
    // Editing c9 goes out as a POST to the collection, whereas the party in the retry test, saved
    // under a remoteId, is updated by a PUT to its own path.
    body = lastBody("POST", "/customers");
    // The leading space goes too: " 29abcde1234f1z5" is trimmed as well as upper-cased.
    EXPECT_EQ(body.value("gstin"), QStringLiteral("29ABCDE1234F1Z5"));
    // The address was not touched, so the whole object goes back. Rebuilding it from one line of
    // text would lose the city and the pin.
    EXPECT_EQ(body.value("address").toObject(), obj(R"({"line1": "A", "city": "Pune", "pin": "x"})"));
    // The balance makes a round trip from the number 1500 to the text "1500" and back to a number.
    EXPECT_EQ(body.value("openingBalance"), 1500);
    EXPECT_EQ(body.value("openingBalanceType"), QStringLiteral("debit"));

    // A supplier sends its own keys; terms that are no option go back unchanged.
    answerPartySaves("/suppliers", "supplier", remoteId(42));
    auto supplier = form(PartyKind::supplier, party("s1"));
    // The Aadhaar number is filled in on purpose, to show that a supplier's body leaves it out
    // even when the field has a value.
    supplier->update([](PartyFields& f) {
        f.contactPerson = QStringLiteral(" Raju ");
        f.aadhaar = QStringLiteral("123456789012");
    });
    ASSERT_NE(runSync(supplier->submit()), nullptr);
    body = lastBody("POST", "/suppliers");
    EXPECT_EQ(body.value("paymentTerms"), QStringLiteral("Net 45 days"));
    EXPECT_EQ(body.value("contactPerson"), QStringLiteral("Raju"));
    EXPECT_EQ(body.value("businessCategory"), QStringLiteral(""));
    EXPECT_FALSE(body.contains("aadhaar"));
    // The count covers the whole test, so it also shows that the new customer, saved with the
    // reminder off, scheduled nothing.
    EXPECT_EQ(count("POST", "/reminders"), 0) << "editing never schedules";
}

TEST_F(PartyForm, APhotoIsCheckedBeforeItIsRead)
{
    auto controller = form(PartyKind::customer);
    // The last value is the size the file reports, separate from its three bytes of content, so
    // the limit can be tested without building a large file.
    doubles.files->answer({ScriptedFile{QStringLiteral("big.png"), QByteArray("png"), kMaxPhotoBytes + 1}});
    EXPECT_EQ(stateMessage([&] { runSync(controller->choosePhoto()); }),
              QStringLiteral("Choose an image smaller than 5 MB"));
    EXPECT_EQ(doubles.files->reads, 0) << "one byte over the limit is never read";
    EXPECT_FALSE(controller->photo().has_value());

    // The limit itself is allowed, so the check must refuse only sizes above it.
    doubles.files->answer({ScriptedFile{QStringLiteral("face.png"), QByteArray("png"), kMaxPhotoBytes}});
    runSync(controller->choosePhoto());
    ASSERT_TRUE(controller->photo().has_value()) << "exactly the limit is accepted";
    EXPECT_EQ(controller->photo()->fileName, QStringLiteral("face.png"));
    EXPECT_EQ(doubles.files->requests.last().extensions, QStringList({"jpg", "jpeg", "png", "webp"}));

    // An empty file is not too large, so it gets past the limit and is refused for having no
    // content.
    doubles.files->answer({ScriptedFile{QStringLiteral("empty.png"), QByteArray()}});
    EXPECT_EQ(stateMessage([&] { runSync(controller->choosePhoto()); }), QStringLiteral("Unable to read the file"));
    // The photo may be replaced only after the new one has been read, or a failed choice would
    // lose the earlier one.
    EXPECT_EQ(controller->photo()->fileName, QStringLiteral("face.png")) << "the earlier photo stays";

    runSync(controller->choosePhoto());  // cancelled: nothing changes
    EXPECT_EQ(controller->photo()->fileName, QStringLiteral("face.png"));
}

TEST_F(PartyForm, ARetryAfterTheUploadFailedUpdatesTheSamePartyAndSchedulesOnce)
{
    const QString id = remoteId(7);
    answerPartySaves("/customers", "customer", id);
    int uploads = 0;
    int updates = 0;
    // The handler refers to this test's local counters, which works because runSync() finishes
    // each submit before they go out of scope.
    serve("PUT", "/customers/" + id, [&](const FakeRequest& request) {
        // The upload and the plain update share one path; only the upload carries multipart parts,
        // which is how the two are counted apart.
        if (!request.parts.isEmpty()) {
            ++uploads;
            // Only the first upload is refused, so the second submit can go through to the end.
            if (uploads == 1)
                return FakeResponse::refuse(500, "Upload failed");
            const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                           [](const auto& part) { return part.isFile(); });
            EXPECT_NE(file, request.parts.end());
            // A failed EXPECT does not stop the handler, so the iterator is checked again before
            // it is used.
            if (file != request.parts.end())
                EXPECT_EQ(file->name, QStringLiteral("avatar"));
        } else {
            ++updates;
        }
        return FakeResponse::ok(QJsonObject{{"customer", QJsonObject{{"_id", id}, {"name", "Tea Stall"}}}});
    });
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "000000000000000000000099"}})")));

    auto controller = form(PartyKind::customer);
    fill(controller, "Tea Stall", "9123456780");
    doubles.files->answer({ScriptedFile{QStringLiteral("face.png"), QByteArray("png")}});
    runSync(controller->choosePhoto());

    // The POST creates the party, then the first upload gets the 500, and submit() passes that on
    // as an exception.
    EXPECT_THROW(runSync(controller->submit()), ApiException);
    // The saving state must end on failure too, so that the form can be submitted again.
    EXPECT_FALSE(controller->saving());
    ASSERT_NE(store->partyFor(id), nullptr) << "the party was saved before the upload failed";
    // The controller began without a party, and the store now holds one with the typed number. It
    // must recognise that record as its own, or the retry would be stopped as a duplicate.
    EXPECT_EQ(controller->phoneError(), std::nullopt) << "its own new record is no duplicate";
    // The photo is kept after the failure, so the user need not choose it again.
    EXPECT_TRUE(controller->photo().has_value());
    // The reminder comes after the upload, so a failed upload leaves it unsent and the retry can
    // schedule it once.
    EXPECT_EQ(count("POST", "/reminders"), 0);

    // The second submit sends the update, the upload and the reminder, but no new POST for the
    // party.
    const PartyPtr saved = runSync(controller->submit());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id, id);
    EXPECT_EQ(count("POST", "/customers"), 1) << "no second party";
    EXPECT_EQ(updates, 1) << "the retry updates the saved party";
    // One upload was refused and one accepted.
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(count("POST", "/reminders"), 1);
    EXPECT_TRUE(controller->completed());
    // Once uploaded, the photo is dropped, so it is not waiting to be sent again.
    EXPECT_FALSE(controller->photo().has_value());
}

TEST_F(PartyForm, TheFirstReminderFallsOnLocalMidnightDaysAhead)
{
    struct Case {
        PartyKind kind;
        const char* remindEvery;
        std::optional<QString> terms;
        int days;
    };
    // A customer's interval is read from the reminder choice and falls back to 7 days when it has
    // no number, as with "soon". A supplier's comes from the terms: "Net 60 days" gives 60,
    // "Immediate" gives 1, and missing or unknown terms give 30.
    const Case cases[] = {
        {PartyKind::customer, "7 days", std::nullopt, 7},
        {PartyKind::customer, "15 days", std::nullopt, 15},
        {PartyKind::customer, "soon", std::nullopt, 7},
        {PartyKind::supplier, "", std::nullopt, 30},
        {PartyKind::supplier, "", QStringLiteral("Immediate"), 1},
        {PartyKind::supplier, "", QStringLiteral("Net 60 days"), 60},
        {PartyKind::supplier, "", QStringLiteral("On delivery"), 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderDays(c.kind, QString::fromUtf8(c.remindEvery), c.terms), c.days) << c.remindEvery;

    // Calendar days: across the clock change in London the day is the next one, at midnight.
    const QDateTime lateSaturday(QDate(2026, 3, 28), QTime(23, 30), QTimeZone("Europe/London"));
    // Adding 24 hours would go wrong here: 23:30 on 28 March plus 24 hours is 00:30 on 30 March,
    // because the clocks go forward on the 29th. The expected value names no zone, so it is
    // midnight in the machine's local time.
    EXPECT_EQ(reminderDate(lateSaturday, 1), QDateTime(QDate(2026, 3, 29), QTime(0, 0)));

    // What is sent: the fixed clock says 15 January, 10:00.
    answerPartySaves("/suppliers", "supplier", remoteId(8));
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "000000000000000000000099"}})")));
    auto supplier = form(PartyKind::supplier);
    fill(supplier, "Mill Co", "9123456781");
    // "Immediate" means one day ahead, so from 15 January the reminder must fall on 16 January at
    // 00:00, whatever the time of day.
    supplier->update([](PartyFields& f) {
        f.terms = QStringLiteral("Immediate");
        f.opening = QStringLiteral("250");
    });
    ASSERT_NE(runSync(supplier->submit()), nullptr);
    const QJsonObject reminder = lastBody("POST", "/reminders");
    // Only the start is compared, which leaves open what follows the seconds, such as a fraction
    // or an offset.
    EXPECT_TRUE(reminder.value("scheduledAt").toString().startsWith(QStringLiteral("2026-01-16T00:00:00")))
        << reminder.value("scheduledAt").toString().toStdString();
    EXPECT_EQ(reminder.value("message"), QStringLiteral("Payment reminder for Mill Co"));
    EXPECT_EQ(reminder.value("status"), QStringLiteral("pending"));
}

TEST_F(PartyForm, WithTheSwitchOffNoReminderIsSent)
{
    answerPartySaves("/customers", "customer", remoteId(9));
    // The reminder request has an answer ready, so the count of zero below is due to the switch
    // and not to a missing answer.
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "000000000000000000000099"}})")));
    auto controller = form(PartyKind::customer);
    fill(controller, "Quiet One", "9123456782");
    controller->update([](PartyFields& f) { f.autoReminder = false; });
    ASSERT_NE(runSync(controller->submit()), nullptr);
    // Shows that the save itself went through, without which the missing reminder would prove
    // nothing.
    EXPECT_EQ(count("POST", "/customers"), 1);
    EXPECT_EQ(count("POST", "/reminders"), 0);
}

TEST_F(PartyForm, AnInvalidFormSendsNothingAndChecksAsTheUserTypesFromThen)
{
    auto controller = form(PartyKind::customer);
    int notices = 0;
    QObject::connect(controller.get(), &PartyFormController::changed, [&] { ++notices; });
    // An invalid form is not an exception: submit() returns null, and the caller finds the reasons
    // in the field messages.
    EXPECT_EQ(runSync(controller->submit()), nullptr);
    EXPECT_TRUE(controller->showErrors());
    // Turning the messages on is announced once, which is what lets a listening view redraw them.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(count("POST", "/customers"), 0);

    controller->dispose();
    // After dispose() an update may still be made, but changed is no longer emitted, so the count
    // stays at one.
    controller->update([](PartyFields& f) { f.name = QStringLiteral("x"); });
    EXPECT_EQ(notices, 1) << "a released form notifies no one";
}

}  // namespace
}  // namespace parties_test
