// The "Active sessions" sheet and the account deletion dialog against the scripted service.
#include "settings_fixture.h"

#include "features/settings/delete_account.h"
#include "features/settings/sessions_panel.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_notice.h"
#include "ui/side_sheet.h"
#include "support/detached_tasks.h"
#include "support/fake_hold.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

using testing_support::FakeResponse;
using namespace std::chrono_literals;
using settings::DeleteAccountBody;
using settings::SessionsPanel;

namespace {

// The defaults give a session that is explicitly not the current one and has no device name.
QJsonObject deviceSession(const char* id, QJsonValue current = false, const char* device = nullptr)
{
    // A null device leaves "deviceName" out, while an empty one is inserted as an empty text. An
    // undefined current leaves that key out as well. The tests need these differences.
    QJsonObject s{{"id", id}, {"platform", "desktop"}, {"lastUsedAt", "2026-01-15T10:00:00Z"}};
    if (device)
        s.insert("deviceName", device);
    if (!current.isUndefined())
        s.insert("current", current);
    return s;
}

class DevicesTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        // Each test starts with a loaded account and a signed-in session, so a later sign-out is a
        // visible change.
        SettingsFixture::SetUp();
        loadAccount();
        session->signIn();
    }

    // Can be called again in the middle of a test: the next load then gets the new list.
    void serveSessions(QJsonArray list) { server.on("GET", api("/auth/sessions"), FakeResponse::ok(list)); }

    // Opens the sheet over the window and waits for its first load.
    SessionsPanel* openPanel()
    {
        sheetClosed = false;
        // The sheet runs as a coroutine, and the callback is called when it finishes. Only the
        // fact of closing is noted, not the result. The flag is reset first, so an earlier closing
        // does not count.
        QCoro::connect(showSideSheet<int>(
                           &w.widget, [](QWidget* sheet) { return new SessionsPanel(sheet); }, u"Active sessions", 560),
                       &w.widget, [this](std::optional<int>) { sheetClosed = true; });
        // The result is null when no sheet came up or it holds no such panel, so callers assert on
        // it before use.
        auto* panel = topRoute() ? topRoute()->findChild<SessionsPanel*>() : nullptr;
        if (panel)
            waitFor([&] { return !panel->loading(); });
        return panel;
    }

    static QStringList titles(SessionsPanel* panel)
    {
        QStringList shown;
        for (QLabel* title : panel->rowTitles())
            shown.append(title->text());
        return shown;
    }

    QStringList deletes() const
    {
        QStringList paths;
        // Only deletions are kept, in the order in which the service received them. Cutting the
        // first eight characters removes the prefix in front of "/auth", so the tests can compare
        // short paths.
        for (const testing_support::FakeRequest& request : server.requests())
            if (request.method == "DELETE")
                paths.append(request.path.mid(8));
        return paths;
    }

    bool sheetClosed = false;
};

}  // namespace

TEST_F(DevicesTest, RowsMarkThisDeviceOnlyWhenCurrentIsExactlyTrue)
{
    // This entry has neither a device name nor a platform, and its current is the text "true", not
    // the boolean.
    QJsonObject noNames{{"id", "s5"}, {"current", "true"}};
    // Only a JSON true marks this device: 1, "yes", "true" and a missing key do not. The title
    // falls back from the device name to the platform and then to "Device". An empty name counts
    // as none, so "s4" shows "desktop".
    serveSessions({deviceSession("s1", true, "Mintora panel"), deviceSession("s2", 1, "Asha's phone"),
                   deviceSession("s3", "yes"), deviceSession("s4", QJsonValue::Undefined, ""), noNames});
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(titles(panel),
              (QStringList{"Mintora panel (This device)", "Asha's phone", "desktop", "desktop", "Device"}));
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    // The time is shown exactly as the service sent it. Any label may carry it, so the check does
    // not depend on the layout of a row.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("Last active: 2026-01-15T10:00:00Z");
    }));
    EXPECT_EQ(panel->revokeButtons().size(), 5) << "this device can be revoked like any other";
    // isHidden() looks at the widget's own state, so the check does not depend on whether its
    // parents are shown.
    EXPECT_TRUE(panel->emptyText()->isHidden());
    EXPECT_TRUE(panel->notice()->isHidden());
}

TEST_F(DevicesTest, AFailedFirstLoadShowsTheErrorAndTheEmptyText)
{
    server.on("GET", api("/auth/sessions"), FakeResponse::refuse(500, "Sessions are unavailable."));
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->notice()->message(), QStringLiteral("Sessions are unavailable."));
    EXPECT_FALSE(panel->notice()->isHidden());
    EXPECT_FALSE(panel->emptyText()->isHidden());
    // With no sessions there is nothing to revoke, but refreshing must stay possible, since that
    // is how the user tries again.
    EXPECT_FALSE(panel->revokeAllButton()->isActionable());
    EXPECT_TRUE(panel->refreshButton()->isActionable());

    // Data that is not a list of objects is a failure too, and the earlier list stays.
    serveSessions({deviceSession("s1", true)});
    panel->refreshButton()->activate();
    // Both conditions are needed: the end of loading alone would not show that the new list had
    // arrived.
    ASSERT_TRUE(waitFor([&] { return !panel->loading() && panel->sessions().size() == 1; }));
    EXPECT_TRUE(panel->notice()->isHidden());
    // The request succeeds here, but the list holds a text instead of an object. The error appears
    // while the one session loaded before remains.
    server.on("GET", api("/auth/sessions"), FakeResponse::ok(QJsonArray{"s1"}));
    panel->refreshButton()->activate();
    ASSERT_TRUE(waitFor([&] { return !panel->loading(); }));
    EXPECT_EQ(panel->sessions().size(), 1);
    EXPECT_FALSE(panel->notice()->isHidden());
}

TEST_F(DevicesTest, LoggingOutAllDevicesRevokesTheCurrentOneLastThenSignsOut)
{
    // The current device is listed first on purpose, so deleting in list order would fail the
    // check below, which wants "a", "b" and then "cur".
    serveSessions({deviceSession("cur", true, "Mintora panel"), deviceSession("a", false, "Phone"),
                   deviceSession("b", false, "Tablet")});
    for (const char* id : {"cur", "a", "b"})
        server.on("DELETE", api(QStringLiteral("/auth/sessions/") + id), FakeResponse::ok());
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Forgets the request of the first load, so only what the button causes is looked at.
    server.clearRequests();

    panel->revokeAllButton()->activate();
    // Activating the button only asks. The deletions wait for the answer to this confirmation.
    ASSERT_TRUE(waitFor([&] { return overlayTexts().contains(QStringLiteral("Log out all devices?")); }));
    EXPECT_TRUE(overlayTexts().contains(QStringLiteral("Every device including this one will need to log in again.")));
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Log out all"), true));
    ASSERT_TRUE(waitFor([&] { return !session->signedIn(); }));
    EXPECT_EQ(deletes(), (QStringList{"/auth/sessions/a", "/auth/sessions/b", "/auth/sessions/cur"}));
    EXPECT_EQ(server.countOf("POST", api("/auth/logout")), 0) << "no logout request besides the deletions";
    // Signing out must also clear what is kept locally: the client's session and the stored phone
    // number.
    EXPECT_FALSE(client->hasSession());
    EXPECT_FALSE(store->phone().has_value());
    // The sheet may close a little after the sign-out, so it is waited for separately.
    ASSERT_TRUE(waitFor([&] { return sheetClosed; }));
    EXPECT_TRUE(AppToast::items().isEmpty());
}

TEST_F(DevicesTest, AFailureOnTheSecondOfThreeStopsThereAndKeepsTheList)
{
    serveSessions({deviceSession("cur", true), deviceSession("a"), deviceSession("b")});
    server.on("DELETE", api("/auth/sessions/a"), FakeResponse::ok());
    // The order of deletion is "a", "b", "cur", so this refusal hits the second call, and "cur"
    // must never be sent. A 404 counts as a failure like any other, even though its text says the
    // device is already signed out.
    server.on("DELETE", api("/auth/sessions/b"), FakeResponse::refuse(404, "This device is no longer signed in."));
    server.on("DELETE", api("/auth/sessions/cur"), FakeResponse::ok());
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    server.clearRequests();

    panel->revokeAllButton()->activate();
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Log out all"), true));
    ASSERT_TRUE(waitFor([&] { return panel->error().has_value() && !panel->loading(); }));
    EXPECT_EQ(deletes(), (QStringList{"/auth/sessions/a", "/auth/sessions/b"}));
    EXPECT_EQ(panel->notice()->message(), QStringLiteral("This device is no longer signed in."));
    // The list still shows "a", although its deletion went through: after a failure the panel
    // keeps what it had.
    EXPECT_EQ(panel->sessions().size(), 3) << "the list is not reloaded";
    EXPECT_EQ(server.countOf("GET", api("/auth/sessions")), 0);
    EXPECT_TRUE(session->signedIn());
    EXPECT_FALSE(sheetClosed);
    EXPECT_TRUE(AppToast::items().isEmpty()) << "errors stay inside the panel";
}

TEST_F(DevicesTest, RevokingAnotherDeviceReloadsAndRevokingThisOneSignsOut)
{
    // The id contains a space and a slash, so it fits into one path segment only when encoded, as
    // "a%20b%2Fc".
    serveSessions({deviceSession("cur", true, "Mintora panel"), deviceSession("a b/c", false, "Phone")});
    server.on("DELETE", api("/auth/sessions/a%20b%2Fc"), FakeResponse::ok());
    server.on("DELETE", api("/auth/sessions/cur"), FakeResponse::ok());
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    server.clearRequests();

    // A "Cancel" sends nothing.
    const int running = detachedTasksRunning();
    panel->revokeButtons()[1]->activate();
    ASSERT_TRUE(waitFor([&] { return overlayTexts().contains(QStringLiteral("Revoke session?")); }));
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Revoke"), false));
    // Without waiting for the task to end, the check for no requests could run before a wrong
    // request was sent.
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_TRUE(server.requests().isEmpty());

    // The shorter list is set before confirming, because the reload follows the deletion by
    // itself.
    serveSessions({deviceSession("cur", true, "Mintora panel")});
    panel->revokeButtons()[1]->activate();
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Revoke"), true));
    ASSERT_TRUE(waitFor([&] { return !panel->loading() && panel->sessions().size() == 1; }));
    // The id is one encoded path segment: it cannot reach another path.
    ASSERT_EQ(server.requests().first().method, QByteArray("DELETE"));
    EXPECT_EQ(server.requests().first().path, api("/auth/sessions/a%20b%2Fc"));
    EXPECT_TRUE(server.requests().first().body.isEmpty());
    // The exact list of requests shows that the reload comes after the deletion and happens once.
    EXPECT_EQ(sent(), (QStringList{"DELETE /auth/sessions/a%20b%2Fc", "GET /auth/sessions"}));
    EXPECT_TRUE(session->signedIn());

    // After the reload the current device is the only row, hence index 0. Revoking it ends in a
    // sign-out.
    panel->revokeButtons()[0]->activate();
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Revoke"), true));
    ASSERT_TRUE(waitFor([&] { return !session->signedIn(); }));
    EXPECT_EQ(deletes().last(), QStringLiteral("/auth/sessions/cur"));
    EXPECT_FALSE(client->hasSession());
}

TEST_F(DevicesTest, ARevokeOfThisDeviceSignsOutEvenWhenTheSheetClosedMeanwhile)
{
    serveSessions({deviceSession("cur", true)});
    server.on("DELETE", api("/auth/sessions/cur"), FakeResponse::ok());
    auto hold = std::make_shared<testing_support::FakeHold>();
    // The deletion's answer is held back so that the sheet can be closed while the request is out.
    testing_support::holdAnswers(server, "DELETE", api("/auth/sessions/cur"), hold);
    SessionsPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    panel->revokeButtons()[0]->activate();
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Revoke"), true));
    // The request must have reached the service before the sheet closes, or the test would not
    // cover an answer that arrives afterwards. The panel pointer is not used beyond this point,
    // since its sheet is gone.
    ASSERT_TRUE(waitFor([&] { return server.countOf("DELETE", api("/auth/sessions/cur")) == 1; }));
    closeOverlays();
    hold->release();
    ASSERT_TRUE(waitFor([&] { return !session->signedIn(); }));
    EXPECT_FALSE(client->hasSession());
}

namespace {

class DeleteAccountTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        loadAccount();
        session->signIn();
    }

    DeleteAccountBody* openDialog()
    {
        dialogClosed = false;
        // The callback takes no value, as the dialog only reports that it ended.
        QCoro::connect(settings::showDeleteDialog(&w.widget), &w.widget, [this] { dialogClosed = true; });
        return topRoute() ? topRoute()->findChild<DeleteAccountBody*>() : nullptr;
    }

    static void type(DeleteAccountBody* body, const QString& text)
    {
        QWidget* editor = body->phoneField()->editor();
        editor->setFocus();
        // Everything in the field is selected and deleted first, so an earlier text cannot mix
        // with the new one. An empty text therefore leaves the field empty.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
    }

    bool dialogClosed = false;
};

}  // namespace

TEST_F(DeleteAccountTest, EmptyAndMismatchingNumbersSayWhyAndSendNothing)
{
    DeleteAccountBody* body = openDialog();
    ASSERT_NE(body, nullptr);
    // An empty field has its own message. The other two differ from the registered number in the
    // last digit or are only its beginning, so a partial match is not enough.
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "Please enter your registered mobile number to confirm."},
        {"9876543211", "That number does not match your registered number."},
        {"98765", "That number does not match your registered number."},
    };
    const int running = detachedTasksRunning();
    // The same dialog serves all the cases, each replacing the text of the one before.
    for (const Case& c : cases) {
        type(body, QString::fromLatin1(c.typed));
        body->deleteButton()->activate();
        EXPECT_EQ(body->notice()->message(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_FALSE(body->notice()->isHidden()) << c.typed;
    }
    // Typing clears the message.
    QTest::keyClick(body->phoneField()->editor(), Qt::Key_Backspace);
    EXPECT_TRUE(body->notice()->isHidden());
    // The message is set within the press itself, and the unchanged task count shows that no
    // request is about to follow.
    EXPECT_EQ(detachedTasksRunning(), running) << "no press started anything";
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(session->signedIn());
}

TEST_F(DeleteAccountTest, ARefusedDeletionShowsTheServicesMessageInline)
{
    server.on("DELETE", api("/profile"), FakeResponse::refuse(400, "The phone number does not match this account."));
    DeleteAccountBody* body = openDialog();
    ASSERT_NE(body, nullptr);
    // The leading space must pass the local comparison and be gone from the request, whose body is
    // checked below. The refusal then comes from the service, not from the dialog.
    type(body, QStringLiteral(" 9876543210"));
    body->deleteButton()->activate();
    // The dialog is busy as soon as the button has been activated, so this wait ends only after
    // the answer was handled.
    ASSERT_TRUE(waitFor([&] { return !body->busy(); }));
    EXPECT_EQ(body->notice()->message(), QStringLiteral("The phone number does not match this account."));
    EXPECT_TRUE(AppToast::items().isEmpty());
    EXPECT_TRUE(session->signedIn());
    EXPECT_FALSE(dialogClosed);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().json(), (QJsonObject{{"phoneConfirmation", "9876543210"}}));
}

TEST_F(DeleteAccountTest, SuccessSignsOutAlsoWhenTheDialogWasClosedFirst)
{
    struct Case {
        const char* name;
        bool closeFirst;
    } cases[] = {{"dialog still open", false}, {"dialog closed meanwhile", true}};
    for (const Case& c : cases) {
        // The previous pass ended signed out with its account data cleared, so both are set up
        // anew for each case.
        loadAccount();
        session->signIn();
        server.on("DELETE", api("/profile"), FakeResponse::ok());
        auto hold = std::make_shared<testing_support::FakeHold>();
        // Holding the answer gives time to see the busy state and, in the second case, to close
        // the dialog during the deletion.
        testing_support::holdAnswers(server, "DELETE", api("/profile"), hold);
        DeleteAccountBody* body = openDialog();
        ASSERT_NE(body, nullptr) << c.name;
        type(body, QStringLiteral("9876543210"));
        body->deleteButton()->activate();
        EXPECT_TRUE(body->busy()) << c.name;
        EXPECT_FALSE(body->cancelButton()->isActionable()) << c.name;
        if (c.closeFirst) {
            // The overlay is closed from outside, as the cancel button cannot be used while the
            // deletion runs. From here on the body is not touched again.
            closeOverlays();
            // The closing may be reported at once or only after events have run, so both are
            // accepted.
            ASSERT_TRUE(dialogClosed || waitFor([&] { return dialogClosed; })) << c.name;
            EXPECT_TRUE(session->signedIn()) << c.name << ": the deletion is still running";
        }
        hold->release();
        // The sign-out must follow from the finished deletion, whether or not the dialog that
        // started it still exists.
        ASSERT_TRUE(waitFor([&] { return !session->signedIn(); })) << c.name;
        EXPECT_FALSE(client->hasSession()) << c.name;
        EXPECT_FALSE(store->phone().has_value()) << c.name;
        ASSERT_TRUE(waitFor([&] { return dialogClosed; })) << c.name;
        EXPECT_TRUE(AppToast::items().isEmpty()) << c.name;
        server.clearRequests();
    }
}
