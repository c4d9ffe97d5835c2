// The party form as the user meets it: the sheet, its fields, its banner, saving and closing.
#include "features/parties/parties.h"
#include "features/parties/party_form_sheet.h"

#include "screen_fixture.h"

#include "support/fake_hold.h"

#include "ui/app_button.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/toggle_row.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>

namespace parties_test {
namespace {

using namespace parties;

// Drives the party form through key presses and mouse clicks, then compares what it shows, what
// the scripted service received and what the sheet returned. open() starts the sheet and finds its
// body, type() and submit() act on it, and the outcome lands in result and done, which the tests
// await with spinUntil. Answers are registered with serve() before submitting, and two tests hold
// the answer back to look at the form in the middle of a save.
class PartyFormSheet : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The delay is set through a returned reference, so it belongs to the program and not to
        // this fixture; TearDown has to put it back.
        partyFormReleaseDelay() = milliseconds(20);
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        // The value is written out here rather than remembered from SetUp, so a change of the
        // form's usual delay has to be repeated here.
        partyFormReleaseDelay() = milliseconds(500);
    }

    PartyFormBody* open(PartyKind kind, PartyPtr existing = nullptr)
    {
        // Cleared first, so that a second open() in one test cannot read the outcome of the sheet
        // before it.
        done = false;
        result = nullptr;
        // The callback runs when the sheet's task finishes. The widget is its context, and the
        // callback writes into this fixture.
        QCoro::connect(showPartyFormSheet(&w.widget, store, kind, std::move(existing)), &w.widget,
                       [this](PartyPtr party) {
                           // Stored before done is raised, so a test that has waited for done can
                           // read it.
                           result = std::move(party);
                           done = true;
                       });
        // The body is looked for without waiting, so the sheet must have put up its route before
        // its task first suspends. Null means no route or no body in it, which is why callers
        // assert on the result.
        OverlayRoute* route = topRoute();
        return route ? route->findChild<PartyFormBody*>() : nullptr;
    }

    static void type(AppTextField* field, const QString& text)
    {
        // Works for single-line editors only, as the cast gives null for others. The keys go
        // through the editor's own input handling, which setting the text directly would skip.
        auto* edit = qobject_cast<QLineEdit*>(field->editor());
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The button is found by its label, so submitLabel must match the sheet's kind and mode, and
    // the lookup has to come before a running save changes the label.
    void submit() { QTest::mouseClick(overlayButton(submitLabel), Qt::LeftButton); }

    QString submitLabel = QStringLiteral("Add Customer");
    PartyPtr result;
    // Tells a sheet closed without a party from one still open, since result is null in both
    // cases.
    bool done = false;
};

TEST_F(PartyFormSheet, AddingACustomerClosesWithTheSavedPartyAndAToast)
{
    // Echoes the posted body with an id added, so the returned party carries the typed name and an
    // id only the service could give.
    serve("POST", "/customers", [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(5));
        return FakeResponse::ok(QJsonObject{{"customer", saved}});
    });
    PartyFormBody* body = open(PartyKind::customer);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->identityTitle()->english(), QStringLiteral("New customer"));
    EXPECT_EQ(body->photoLine()->text(), QStringLiteral("Add an optional contact photo."));
    ASSERT_TRUE(spinUntil([&] { return body->nameField()->editor()->hasFocus(); })) << "the name takes the focus";

    // Nothing is sent for an invalid form; from then on the messages follow the typing.
    submit();
    ASSERT_TRUE(spinUntil([&] { return body->controller()->showErrors(); }));
    EXPECT_EQ(body->nameField()->errorText(), QStringLiteral("Customer name is required"));
    EXPECT_EQ(count("POST", "/customers"), 0);
    type(body->nameField(), QStringLiteral("Tea Stall"));
    EXPECT_EQ(body->nameField()->errorText(), std::nullopt);
    EXPECT_EQ(body->identityTitle()->english(), QStringLiteral("Tea Stall"));

    // The dash is dropped as it is typed: 98765-43210 becomes 9876543210, which is the number of
    // Asha Stores.
    type(body->phoneField(), QStringLiteral("98765-43210"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(body->phoneField()->editor())->text(), QStringLiteral("9876543210"));
    EXPECT_EQ(body->phoneField()->errorText(), QStringLiteral("Already used by Asha Stores in your customers"));
    // The duplicate would stop the next submit, so a number no customer has replaces it.
    type(body->phoneField(), QStringLiteral("9123456780"));
    body->controller()->update([](PartyFields& f) { f.autoReminder = false; });
    submit();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->id, remoteId(5));
    EXPECT_EQ(toasts(), QStringList({"Customer added: Tea Stall added successfully"}));
    EXPECT_TRUE(body == nullptr || !w.layer->hasOpenRoute());
}

TEST_F(PartyFormSheet, TheTypedNameHeadsTheSheetAsTypedInEveryLanguage)
{
    // "Cash" is also one of the program's own words; a party of that name keeps it.
    i18n->setCode(QStringLiteral("hi"));
    PartyFormBody* body = open(PartyKind::customer);
    ASSERT_NE(body, nullptr);
    // english() gives the source text in any language; text() gives what the user sees.
    EXPECT_EQ(body->identityTitle()->english(), QStringLiteral("New customer"));
    EXPECT_NE(body->identityTitle()->text(), QStringLiteral("New customer")) << "the caption is translated";
    type(body->nameField(), QStringLiteral("Cash"));
    EXPECT_EQ(body->identityTitle()->text(), QStringLiteral("Cash"));
    i18n->setCode(QStringLiteral("mr"));
    // Nothing is typed after this switch, so the title has to survive the retranslation by itself.
    EXPECT_EQ(body->identityTitle()->text(), QStringLiteral("Cash"));
}

TEST_F(PartyFormSheet, TheBannerFollowsTheTypedNumberWhileAdding)
{
    PartyFormBody* body = open(PartyKind::customer);
    ASSERT_NE(body, nullptr);
    DefaulterBanner* banner = body->defaulterBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->title(), QStringLiteral("Defaulter database check"));
    type(body->phoneField(), QStringLiteral("981200000"));
    EXPECT_EQ(banner->title(), QStringLiteral("Defaulter database check"));
    // Keyed directly because type() would clear the field first: 981200000 plus this 0 makes the
    // ten digits the check needs.
    QTest::keyClicks(body->phoneField()->editor(), QStringLiteral("0"));
    EXPECT_EQ(banner->tone(), BadgeTone::danger);
    EXPECT_EQ(banner->title(), QStringLiteral("1 defaulter report found"));
    EXPECT_EQ(banner->lines(), QStringList({QString::fromUtf8("Reported by you: ₹500 overdue 45 days")}));
    // c1's report is settled: it does not count.
    type(body->phoneField(), QStringLiteral("9876543210"));
    EXPECT_EQ(banner->tone(), BadgeTone::success);
    EXPECT_EQ(banner->title(), QStringLiteral("No defaulter reports found"));

    // The reminder choice hides with the switch.
    ASSERT_NE(body->remindEveryField(), nullptr);
    // isVisibleTo() asks about visibility relative to the body, so the answer does not depend on
    // the body itself being on screen.
    EXPECT_TRUE(body->remindEveryField()->isVisibleTo(body));
    body->controller()->update([](PartyFields& f) { f.autoReminder = false; });
    EXPECT_FALSE(body->remindEveryField()->isVisibleTo(body));
}

TEST_F(PartyFormSheet, EditingASupplierShowsNoReminderPartsAndKeepsUnknownTerms)
{
    submitLabel = QStringLiteral("Save changes");
    PartyFormBody* body = open(PartyKind::supplier, party("s1"));
    ASSERT_NE(body, nullptr);
    // Parts that a form does not have are null, so code using these accessors must check them
    // first.
    EXPECT_EQ(body->defaulterBanner(), nullptr);
    EXPECT_EQ(body->reminderToggle(), nullptr);
    EXPECT_EQ(body->aadhaarField(), nullptr);
    ASSERT_NE(body->termsField(), nullptr);
    EXPECT_EQ(body->termsField()->currentIndex(), std::nullopt) << "Net 45 days is no option: the hint shows";
    // The selector has no matching entry, yet the field keeps the stored text; otherwise merely
    // opening and saving would lose the terms.
    EXPECT_EQ(body->controller()->fields().terms, QStringLiteral("Net 45 days"));
    EXPECT_NE(overlayButton(QStringLiteral("Save changes")), nullptr);
}

TEST_F(PartyFormSheet, TheSaveButtonReadsSavingWhileASaveWaits)
{
    serve("POST", "/customers",
          FakeResponse::ok(QJsonObject{{"customer", QJsonObject{{"_id", remoteId(6)}, {"name", "Slow"}}}}));
    // The answer waits for release(), which keeps the form in its saving state long enough to be
    // examined.
    const auto hold = holdAnswers("POST", "/customers");
    PartyFormBody* body = open(PartyKind::customer);
    ASSERT_NE(body, nullptr);
    type(body->nameField(), QStringLiteral("Slow"));
    type(body->phoneField(), QStringLiteral("9123456780"));
    body->controller()->update([](PartyFields& f) { f.autoReminder = false; });
    // Fetched before the submit, because a search by the old label would fail once the button
    // reads "Saving...".
    QPointer<AppButton> button = overlayButton(submitLabel);
    ASSERT_NE(button, nullptr);
    submit();
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/customers") == 1; }));
    EXPECT_EQ(button->label(), QStringLiteral("Saving..."));
    EXPECT_FALSE(button->isActionable());
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->id, remoteId(6));
}

TEST_F(PartyFormSheet, ClosingWhileASaveRunsShowsNothingAndReturnsNothing)
{
    serve("POST", "/customers",
          FakeResponse::ok(QJsonObject{{"customer", QJsonObject{{"_id", remoteId(6)}, {"name", "Late"}}}}));
    const auto hold = holdAnswers("POST", "/customers");
    serve("POST", "/reminders", FakeResponse::ok(obj(R"({"reminder": {"_id": "000000000000000000000099"}})")));
    PartyFormBody* body = open(PartyKind::customer);
    ASSERT_NE(body, nullptr);
    // A weak pointer, since a shared one would itself keep the controller alive and expired()
    // could never become true.
    const std::weak_ptr<PartyFormController> controller = body->controller();
    type(body->nameField(), QStringLiteral("Late"));
    type(body->phoneField(), QStringLiteral("9123456780"));
    body->controller()->update([](PartyFields& f) { f.autoReminder = false; });
    submit();
    // Cancel is pressed only after the request has arrived, so the sheet really closes in the
    // middle of a save.
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/customers") == 1; }));
    QTest::mouseClick(overlayButton(QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Cancelling finishes the task with a null party, although the save may still succeed.
    EXPECT_EQ(result, nullptr);
    // The save, answered only now, still ends in the store, silently.
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !store->saving(); }));
    EXPECT_TRUE(spinUntil([&] { return controller.expired(); })) << "released once the sheet is gone and nothing runs";
    // Whatever the save's end would show has been shown once nothing holds the controller.
    EXPECT_TRUE(toasts().isEmpty());
}

}  // namespace
}  // namespace parties_test
