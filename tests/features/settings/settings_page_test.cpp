// The settings page over the account store: what each tab shows, the preferences, the invite
// message and the account actions.
#include "settings_fixture.h"

#include "features/settings/account_settings_view.h"
#include "features/settings/account_tab.h"
#include "features/settings/delete_account.h"
#include "features/settings/link_row.h"
#include "features/settings/prefs_tab.h"
#include "features/settings/settings.h"
#include "features/settings/shop_editor.h"
#include "features/settings/shop_tab.h"
#include "features/settings/shop_texts.h"
#include "state/demo_store.h"
#include "ui/app_switch.h"
#include "ui/detail_row.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_notice.h"
#include "ui/segmented_tabs.h"
#include "ui/toggle_row.h"
#include "support/detached_tasks.h"

#include <QLabel>

using testing_support::FakeResponse;
using namespace std::chrono_literals;
using settings::AccountSettingsView;
using settings::Tab;

namespace {

// The tests load an account from scripted answers, call build() to put the page in the window, and
// then work on one tab at a time through tab(). The page's two callbacks only record what they are
// given, in `compactSet` and `opened`, so a test can see what the page asked for without a
// workspace around it.
class SettingsPageTest : public SettingsFixture {
protected:
    void TearDown() override
    {
        // The page goes first, while the account store and the session it shows are still set up.
        // Deleting it also takes it out of its parent window, so the window does not delete it
        // again, and a null pointer is harmless if build() was never called.
        delete page;
        SettingsFixture::TearDown();
    }

    // Meant to be called once in a test, after the account is loaded: a second call would replace
    // `page` and leave the first one to its parent. Since the compact callback only records, the
    // page's own flag changes only when a test calls setCompactWorkspace().
    AccountSettingsView* build(bool compact = false)
    {
        page = new AccountSettingsView(
            shop, compact, [this](bool on) { compactSet.append(on); },
            [this](const QString& slug) { opened.append(slug); }, &w.widget);
        page->resize(1200, 900);
        page->show();
        return page;
    }

    // Switches the page to that tab as a side effect. The result is null when the tab's widget is
    // not a T, so T has to match `which`.
    template <typename T>
    T* tab(Tab which)
    {
        page->selectTab(which);
        return qobject_cast<T*>(page->currentTab());
    }

    // A row that does not exist and a row that is hidden both read as "<hidden>". isHidden() asks
    // whether the row itself was hidden, so the answer does not depend on whether its parents are
    // on screen. Needs build() first, and moves the page to the shop tab.
    QString detail(const char* name)
    {
        DetailRow* row = tab<settings::ShopTab>(Tab::shop)->detailRow(QString::fromLatin1(name));
        return row && !row->isHidden() ? row->valueWidget()->text() : QStringLiteral("<hidden>");
    }

    // The workspace's data, separate from the account store that the fixture calls `store`; the
    // page is what connects the two.
    std::shared_ptr<DemoStore> shop = DemoStore::create();
    AccountSettingsView* page = nullptr;
    QList<bool> compactSet;
    QStringList opened;
};

}  // namespace

TEST_F(SettingsPageTest, TheShopTabShowsNotSetAgainstNotAddedAndMasksTheAccountNumber)
{
    loadProfile(QJsonObject{{"name", "Asha"}, {"email", ""}},
                QJsonObject{{"name", ""},
                            {"type", "kirana"},
                            {"email", "   "},
                            {"upiId", "asha@upi"},
                            {"bankDetails", QJsonObject{{"accountNumber", "12345678"}, {"ifsc", "SBIN0001234"}}}});
    build();
    auto* shopTab = tab<settings::ShopTab>(Tab::shop);
    ASSERT_NE(shopTab, nullptr);
    // The name was sent as an empty string, not left out, and still counts as missing.
    EXPECT_EQ(shopTab->shopValue("Shop Name"), QStringLiteral("Not set"));
    EXPECT_EQ(shopTab->shopValue("Owner Name"), QStringLiteral("Asha"));
    EXPECT_EQ(shopTab->shopValue("Business Type"), QStringLiteral("kirana"));
    // Neither object above holds a phone number, so this one comes from the fixture's own account
    // data.
    EXPECT_EQ(shopTab->shopValue("Mobile Number"), QStringLiteral("9876543210"));
    // The business email is three spaces, so a value made of blanks alone counts as missing too.
    EXPECT_EQ(shopTab->shopValue("Email Address"), QStringLiteral("Not Added"));
    EXPECT_EQ(shopTab->shopValue("Address"), QStringLiteral("Not Added"));
    EXPECT_EQ(shopTab->ownerLine()->text(), QStringLiteral("Asha  ·  9876543210"));
    EXPECT_EQ(detail("upiId"), QStringLiteral("asha@upi"));
    EXPECT_EQ(detail("accountHolder"), QStringLiteral("Not Added"));
    // Only the last four digits are shown: "12345678" becomes four dots and "5678".
    EXPECT_EQ(detail("accountNumber"), QStringLiteral("••••5678"));
    EXPECT_EQ(detail("ifsc"), QStringLiteral("SBIN0001234"));
    EXPECT_EQ(detail("gstBilling"), trText(QStringLiteral("Off")));
    EXPECT_EQ(detail("gstin"), QStringLiteral("Not Added"));
    EXPECT_EQ(detail("defaultGst"), QStringLiteral("<hidden>")) << "no Default GST row with GST billing off";
}

// The row shows the whole rate and its two equal halves. A half that is a whole number has no
// decimals, as 18 gives 9, and any other has two, as 5 gives 2.50.
TEST_F(SettingsPageTest, TheDefaultGstRowFollowsTheStore)
{
    loadProfile(
        {}, QJsonObject{{"gst", QJsonObject{{"enabled", true}, {"gstin", "27AAPFS1234K1Z5"}, {"defaultRate", 18}}}});
    build();
    EXPECT_EQ(detail("gstBilling"), trText(QStringLiteral("Enabled")));
    EXPECT_EQ(detail("gstin"), QStringLiteral("27AAPFS1234K1Z5"));
    EXPECT_EQ(detail("defaultGst"), QStringLiteral("18%  (9% CGST + 9% SGST)"));

    // A reload of the profile re-renders the tab in place.
    for (const auto& [rate, shown] :
         {std::pair{5, "5%  (2.50% CGST + 2.50% SGST)"}, {12, "12%  (6% CGST + 6% SGST)"}}) {
        // The page is already built here, so the new text can only come from the tab following the
        // store. Each pass sends a complete profile with a different rate.
        loadProfile({}, QJsonObject{{"gst", QJsonObject{{"enabled", true}, {"defaultRate", rate}}}});
        EXPECT_EQ(detail("defaultGst"), QString::fromUtf8(shown)) << rate;
    }
}

// Tries the same switch twice, first with a failing request and then with one that succeeds,
// because the second try must also clear what the first left on the page.
TEST_F(SettingsPageTest, APreferenceSwitchMovesOnlyWhenTheStoreTookIt)
{
    loadAccount();
    build();
    auto* prefs = tab<settings::PrefsTab>(Tab::prefs);
    ASSERT_NE(prefs, nullptr);
    ToggleRow* weekly = prefs->preferenceRow(settings::Preference::weeklyReport);
    EXPECT_FALSE(weekly->value());

    // The connection is dropped without an answer, so the store has to report a failure of its own
    // instead of a message from the service.
    server.on("PUT", api("/profile/notification-preferences"), FakeResponse::drop());
    weekly->toggle()->activate();
    ASSERT_TRUE(waitFor([&] { return !toasts(ToastTone::error).isEmpty(); }));
    const QString failure = store->error().value_or(QString());
    EXPECT_FALSE(failure.isEmpty());
    // The toast, the store's error and the page's notice have to carry the same text, and there
    // must be just one error toast.
    EXPECT_EQ(toasts(ToastTone::error), QStringList{failure});
    EXPECT_FALSE(weekly->value()) << "the switch stays where it was";
    EXPECT_FALSE(page->notice()->isHidden());
    EXPECT_EQ(page->notice()->message(), failure);

    // Replaces the dropped answer for the same path. Clearing the requests afterwards leaves out
    // the failed attempt, so the count of one below refers to the second press alone.
    server.on("PUT", api("/profile/notification-preferences"), FakeResponse::ok(QJsonObject{}));
    server.clearRequests();
    weekly->toggle()->activate();
    ASSERT_TRUE(waitFor([&] { return !toasts(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{"Preference saved"});
    EXPECT_TRUE(weekly->value());
    ASSERT_EQ(server.requests().size(), 1);
    // The body names only the preference that changed, so a press does not send the values of the
    // other switches.
    EXPECT_EQ(server.requests().first().json(), (QJsonObject{{"weeklyReport", true}}));
    EXPECT_TRUE(page->notice()->isHidden()) << "a later success clears the notice";
}

// Both values can change while the tab is open, so the test keeps the same tab and expects its
// label and its switch to follow.
TEST_F(SettingsPageTest, ThePreferencesTabShowsTheLanguageAndTheCompactFlag)
{
    loadAccount();
    build(true);
    auto* prefs = tab<settings::PrefsTab>(Tab::prefs);
    EXPECT_EQ(prefs->languageName()->text(), QStringLiteral("English · English"));
    // The label is read again straight after the change, with no wait and no new page: it shows
    // the language's own name first and then the English one.
    i18n.setCode(QStringLiteral("hi"));
    EXPECT_EQ(prefs->languageName()->text(), QStringLiteral("हिंदी · Hindi"));
    i18n.setCode(QStringLiteral("en"));

    EXPECT_TRUE(prefs->compactRow()->value());
    prefs->compactRow()->toggle()->activate();
    // The page was built with the flag on, so one press asks for false, once.
    EXPECT_EQ(compactSet, QList<bool>{false});
    EXPECT_TRUE(server.requests().isEmpty()) << "the compact flag is never sent";
    // Plays the part of the page's owner: it hands the new flag back, and the switch has to show
    // it.
    page->setCompactWorkspace(false);
    EXPECT_FALSE(prefs->compactRow()->value());
}

// The message goes to the clipboard double, which keeps each text it receives, so both the wording
// and the number of copies can be checked.
TEST_F(SettingsPageTest, ReferToFriendsPutsTheInviteMessageOnTheClipboard)
{
    loadAccount();
    build();
    auto* account = tab<settings::AccountTab>(Tab::account);
    ASSERT_NE(account, nullptr);
    account->linkRow(QStringLiteral("Refer to Friends"))->activate();
    ASSERT_EQ(doubles.clipboard->texts.size(), 1);
    // The link comes from storeLink() and stands on a line of its own after the message, so a
    // changed link needs no change here.
    EXPECT_EQ(doubles.clipboard->texts.first(),
              QStringLiteral("Track your shop’s udhaar khata digitally with Mintora — customers, payment reminders, "
                             "and GST bills. Download it free:\n") +
                  settings::storeLink());
    EXPECT_TRUE(settings::storeLink().startsWith(QStringLiteral("https://")));
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(AppToast::items().first().title.shown(), QStringLiteral("Copied"));
    EXPECT_EQ(AppToast::items().first().message.shown(),
              QStringLiteral("Invite message copied. Paste it into WhatsApp or SMS to share."));
}

TEST_F(SettingsPageTest, TheAccountTabOpensSectionsAndShowsTheSession)
{
    loadAccount();
    build();
    auto* account = tab<settings::AccountTab>(Tab::account);
    account->linkRow(QStringLiteral("Reports"))->activate();
    account->linkRow(QStringLiteral("Help & Support"))->activate();
    // The callback gets the section's slug and not the row's label, in the order of the presses:
    // "Help & Support" arrives as "help".
    EXPECT_EQ(opened, (QStringList{"reports", "help"}));

    settings::LinkRow* version = account->linkRow(QStringLiteral("App Version"));
    EXPECT_EQ(version->trailing()->text(), QStringLiteral("1.0.1"));
    // The version row only shows a value. It has neither the chevron nor the press of the rows
    // that lead somewhere, such as Reports below.
    EXPECT_FALSE(version->showsChevron());
    EXPECT_FALSE(version->isInteractive());
    EXPECT_TRUE(account->linkRow(QStringLiteral("Reports"))->showsChevron());

    EXPECT_EQ(account->ownerName()->text(), QStringLiteral("Asha"));
    // The account tab puts +91 before the number, whereas the shop tab shows the bare ten digits.
    EXPECT_EQ(account->signedInWith()->text(), QStringLiteral("Signed in with +91 9876543210"));
}

// Goes through the question twice in one session, so the refusal has to leave the page able to ask
// again.
TEST_F(SettingsPageTest, LogoutAsksFirstAndOnlyAYesSignsOut)
{
    loadAccount();
    session->signIn();
    server.on("POST", api("/auth/logout"), FakeResponse::ok());
    build();
    auto* account = tab<settings::AccountTab>(Tab::account);

    // The number of tasks running before the press, kept so that the test can later tell when the
    // work started by the press has ended.
    const int running = detachedTasksRunning();
    account->logoutButton()->activate();
    // The dialog is recognised by its "Logout" button even when the answer is no; the false makes
    // the helper press "Cancel" instead.
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Logout"), false));
    // openOverlays() does not count a dialog that is still closing, so this can come true before
    // the first press has fully finished. The wait for the tasks after it covers that gap before
    // the second press.
    ASSERT_TRUE(waitFor([&] { return openOverlays() == 0; }));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the press has ended
    EXPECT_TRUE(session->signedIn());

    account->logoutButton()->activate();
    ASSERT_TRUE(waitFor([&] { return overlayTexts().contains(QStringLiteral("Are you sure you want to logout?")); }));
    ASSERT_TRUE(answerConfirmation(QStringLiteral("Logout"), true));
    // The local sign-out and the request to the service are waited for separately, so the test
    // does not depend on which comes first.
    ASSERT_TRUE(waitFor([&] { return !session->signedIn(); }));
    ASSERT_TRUE(waitFor([&] { return server.countOf("POST", api("/auth/logout")) == 1; }));
}

TEST_F(SettingsPageTest, TabsStartOnTheShopAndTheEditButtonOpensTheEditor)
{
    loadAccount();
    build();
    EXPECT_EQ(page->tab(), Tab::shop);
    // The page and its tab bar each report a current tab, and the two have to agree from the
    // start.
    EXPECT_EQ(page->tabs()->value(), Tab::shop);
    page->findChild<AppButton*>(QStringLiteral("settingsEditShop"))->activate();
    // topRoute() is null until the sheet opens, so it is tested before the form is looked up in
    // it.
    ASSERT_TRUE(waitFor([&] { return topRoute() && topRoute()->findChild<settings::ShopEditForm*>(); }));
    // The editor opens filled in with the loaded shop's name, not empty.
    EXPECT_EQ(topRoute()->findChild<settings::ShopEditForm*>()->field("shopName")->text(),
              QStringLiteral("Asha Stores"));
}

// The test never links the two stores itself, so the name can reach `shop` only because building
// the page gave that store to the account store. The link works on the next profile load, not at
// once.
TEST_F(SettingsPageTest, ThePageHandsItsStoreToTheAccountForLaterProfileLoads)
{
    loadAccount();
    build();
    EXPECT_TRUE(shop->businessName().isEmpty()) << "setting the store copies nothing by itself";
    testing_support::runSync(store->loadProfile());
    EXPECT_EQ(shop->businessName(), QStringLiteral("Asha Stores"));
}
