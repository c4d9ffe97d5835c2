// The shop editor and the devices sheet end to end against the local service program.
#include "features/settings/sessions_panel.h"
#include "features/settings/settings.h"
#include "features/settings/shop_editor.h"
#include "state/account_store.h"
#include "support/api_failure.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/app_switch.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// This one number registers the account in SetUp and signs in the second device, so both sessions
// belong to the same account.
const QString kPhone = QStringLiteral("9812345670");

// Each test gets a running service, an account registered and verified on it by this device's
// store, and a shown window to open sheets in. The tests drive the real widgets through topRoute()
// and type(), wait with waitFor() for the service's answers, and then check what the service kept
// rather than what the widgets hold.
class SettingsOnLocalService : public testing_support::LocalSessionTest {
protected:
    void SetUp() override
    {
        limits = ApiClient::Limits{10s, 10s, 10s};
        // GoogleTest still calls TearDown after an early return, so TearDown may only touch what
        // exists without a service: the window, which is built with the fixture, and the toasts.
        if (!startService({}))
            return;
        // The sheet under test is given only a parent widget and no store, so the shared instance
        // has to be set before it opens. The undo step clears it again, so that no later test sees
        // this test's store.
        AccountStore::setInstance(store);
        undoAtTearDown([] { AccountStore::setInstance(nullptr); });
        // The order matters: the account has to exist before its code can be verified, and the
        // session is marked as signed in only after both calls have finished.
        runSync(store->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), kPhone));
        runSync(store->verify(kPhone, testCode, true));
        session->signIn();
    }

    void TearDown() override
    {
        // Closing a route does not empty the list at once, hence the wait of up to two seconds
        // below. Its result is not checked, so an overlay that stays open does not fail the test
        // here.
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, 2s);
        // Toasts are reached through static calls and do not belong to the fixture, so one left
        // here would still be listed when the next test in this process starts.
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        LocalSessionTest::TearDown();
    }

    // Gives false after 15 seconds, so callers assert on it. The time is longer than the ten
    // seconds given to each of the limits in SetUp.
    static bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 15s); }

    // Looks at the last route only. While that one is closing the result is null, even if another
    // sheet is open beneath it, so callers that expect a change of overlay poll this inside
    // waitFor().
    OverlayRoute* topRoute() const
    {
        const auto routes = w.layer->openRoutes();
        return routes.isEmpty() || routes.last()->isClosing() ? nullptr : routes.last();
    }

    static void type(AppTextField* field, const QString& text)
    {
        // Ctrl+A and Delete remove the field's present text first; without them the new text would
        // be added to a prefilled value. Key events take the same path through the editor as a
        // user's typing, so the form sees each change.
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->editor(), Qt::Key_Delete);
        QTest::keyClicks(field->editor(), text);
    }

    // Signs the same account in on another device, with a client of its own.
    std::unique_ptr<ApiClient> secondDevice()
    {
        // A separate in-memory storage keeps the phone's tokens apart from this device's, so
        // saving them below cannot replace the session of the fixture's own client.
        auto other = newClient(std::make_shared<testing_support::MemorySecureStorage>());
        runSync(other->post(QStringLiteral("/auth/send-otp"), QJsonObject{{"phone", kPhone}, {"purpose", "login"}},
                            ChangeTags::none()));
        // The device name given here is the title by which the revoke test later finds this
        // session's row.
        const QJsonValue tokens = runSync(other->post(QStringLiteral("/auth/verify-otp"),
                                                      QJsonObject{{"phone", kPhone},
                                                                  {"otp", testCode},
                                                                  {"purpose", "login"},
                                                                  {"platform", "android"},
                                                                  {"deviceName", "Asha's phone"}},
                                                      ChangeTags::none()));
        // From here on the client holds a session of its own, which the caller can use for
        // requests and see end.
        runSync(other->saveTokens(tokens.toObject()));
        return other;
    }

    // Declared before the window, so it is destroyed after it: widgets that go down with the
    // window never outlive the store.
    std::shared_ptr<AccountStore> store = AccountStore::create();
    MainWindow w;
};

}  // namespace

// Edits the shop through its sheet, then reads the result twice: through a second store, and as
// the raw profile answer, which shows how the service split the address.
TEST_F(SettingsOnLocalService, TheEditedNameAddressAndRateComeBackAfterAReload)
{
    bool closed = false;
    // The callback runs when the sheet's task finishes, so `closed` tells the test that the save
    // is over and not merely that the button was pressed.
    QCoro::connect(showEditShopSheet(&w.widget), &w.widget, [&] { closed = true; });
    ASSERT_NE(topRoute(), nullptr);
    auto* form = topRoute()->findChild<settings::ShopEditForm*>();
    ASSERT_NE(form, nullptr);
    type(form->field("shopName"), QStringLiteral("Asha General Stores"));
    type(form->field("address"), QStringLiteral("12 Market Road, Pune, Maharashtra, 411001"));
    // Activating flips the switch, so this relies on a newly registered shop starting with GST
    // off; the check of gstEnabled after the reload would fail otherwise.
    form->gstSwitch()->activate();
    type(form->field("gstRate"), QStringLiteral("12"));
    auto* submit = topRoute()->findChild<AppButton*>("formSheetSubmit");
    // The button exists before it can be used, so finding it is not enough: the press has to wait
    // until the form accepts the typed values.
    ASSERT_TRUE(waitFor([&] { return submit->isActionable(); }));
    submit->activate();
    ASSERT_TRUE(waitFor([&] { return closed; }));

    // A fresh store reads what the service kept.
    auto reloaded = AccountStore::create();
    runSync(reloaded->loadProfile());
    EXPECT_EQ(reloaded->profile().businessName, QStringLiteral("Asha General Stores"));
    EXPECT_EQ(reloaded->profile().address, QStringLiteral("12 Market Road, Pune, Maharashtra, 411001"));
    EXPECT_TRUE(reloaded->profile().gstEnabled);
    EXPECT_EQ(reloaded->profile().defaultGstRate, 12);
    // The service found the state and the PIN code in the one line the editor sends.
    const QJsonObject address = runSync(client->get(QStringLiteral("/profile")))
                                    .toObject()
                                    .value("business")
                                    .toObject()
                                    .value("address")
                                    .toObject();
    EXPECT_EQ(address.value("state").toString(), QStringLiteral("Maharashtra"));
    EXPECT_EQ(address.value("pincode").toString(), QStringLiteral("411001"));
    // From "12 Market Road, Pune, Maharashtra, 411001" the last two parts become the state and the
    // PIN code, and the rest, city included, stays in line1. The store joins them again into the
    // same single line, as checked above.
    EXPECT_EQ(address.value("line1").toString(), QStringLiteral("12 Market Road, Pune"));
}

// Signs a second device in, revokes it from the sessions panel of this one, and checks both sides:
// the phone loses its session while this device keeps its own.
TEST_F(SettingsOnLocalService, RevokingAnotherDeviceEndsThatSession)
{
    std::unique_ptr<ApiClient> phone = secondDevice();
    // Shows that the phone's session works before the revocation; the 401 further down would prove
    // nothing if it had never been accepted.
    runSync(phone->get(QStringLiteral("/profile")));

    QCoro::connect(
        showSideSheet<int>(
            &w.widget, [](QWidget* sheet) { return new settings::SessionsPanel(sheet); }, u"Active sessions", 560),
        &w.widget, [](std::optional<int>) {});
    auto* panel = topRoute()->findChild<settings::SessionsPanel*>();
    ASSERT_NE(panel, nullptr);
    // The two sessions are this device and the phone. The panel loads its list after it opens, so
    // the rows are read only once loading has ended.
    ASSERT_TRUE(waitFor([&] { return !panel->loading() && panel->sessions().size() == 2; }));
    QStringList titles;
    for (QLabel* title : panel->rowTitles())
        titles.append(title->text());
    ASSERT_TRUE(titles.contains(QStringLiteral("Mintora panel (This device)"))) << titles.join(", ").toStdString();
    // The title's position is used as the index into revokeButtons(), so both lists must run in
    // the same row order. indexOf gives -1 when the title is missing, which the next check stops
    // before it is used as an index.
    const int other = titles.indexOf(QStringLiteral("Asha's phone"));
    ASSERT_GE(other, 0) << titles.join(", ").toStdString();

    panel->revokeButtons()[other]->activate();
    AppButton* confirm = nullptr;
    ASSERT_TRUE(waitFor([&] {
        if (OverlayRoute* route = topRoute())
            for (AppButton* button : route->findChildren<AppButton*>())
                if (button->label() == QStringLiteral("Revoke"))
                    confirm = button;
        return confirm != nullptr;
    }));
    confirm->activate();
    // Waiting for both conditions makes sure that the list was loaded again and settled before the
    // error and the session are checked.
    ASSERT_TRUE(waitFor([&] { return !panel->loading() && panel->sessions().size() == 1; }));
    EXPECT_FALSE(panel->error().has_value()) << panel->error().value_or(QString()).toStdString();
    EXPECT_TRUE(session->signedIn());
    EXPECT_TRUE(client->hasSession());

    // The phone's next request is refused, and so is its refresh: its session is gone.
    const ApiException failure = testing_support::apiFailureOf(phone->get(QStringLiteral("/profile")));
    EXPECT_EQ(failure.status(), 401);
    EXPECT_FALSE(phone->hasSession());
    // Exactly one sign-out over the whole test, which matches the phone's lost session and leaves
    // none for this device.
    EXPECT_EQ(signOuts, 1);
    // This device still works.
    runSync(client->get(QStringLiteral("/profile")));
}
