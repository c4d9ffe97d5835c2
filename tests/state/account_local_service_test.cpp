// The account store and the notification center against the local service program.
#include "state/account_store.h"
#include "state/change_intent.h"
#include "state/notification_center.h"
#include "support/api_failure.h"
#include "support/local_session_fixture.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

using testing_support::runSync;

namespace {

const QString kPhone = QStringLiteral("9876543210");

class AccountOnLocalService : public testing_support::LocalSessionTest {
protected:
    // The service is started before each test body runs, so it is up by the time a store sends its
    // first request.
    void SetUp() override { startService({}); }
};

}  // namespace

TEST_F(AccountOnLocalService, RegisterEditTheShopRaiseATicketAndSignOut)
{
    auto store = AccountStore::create();
    runSync(store->register_(QStringLiteral("Asha Stores"), QStringLiteral("Asha"), kPhone));
    // Passing true goes with a fresh registration; a plain sign-in passes false. The profile
    // checks that follow need no separate load, because verify loads the profile itself.
    runSync(store->verify(kPhone, testCode, true));
    EXPECT_EQ(store->phone(), kPhone);
    EXPECT_EQ(store->profile().businessName, QStringLiteral("Asha Stores"));
    EXPECT_EQ(store->profile().ownerName, QStringLiteral("Asha"));

    // The edits go into a copy, so the store's own profile stays as it was until saveProfile has
    // run, and the checks below cannot pass on the edits alone.
    BusinessProfile edited = store->profile().copy();
    edited.address = QStringLiteral("12 MG Road, Pune");
    edited.gstEnabled = true;
    edited.gstin = QStringLiteral("27AAPFU0939F1ZV");
    edited.defaultGstRate = 12;
    edited.upiId = QStringLiteral("asha@upi");
    runSync(store->saveProfile(edited));
    EXPECT_EQ(store->profile().address, QStringLiteral("12 MG Road, Pune"));
    EXPECT_TRUE(store->profile().gstEnabled);
    EXPECT_EQ(store->profile().defaultGstRate, 12);
    EXPECT_EQ(store->profile().upiId, QStringLiteral("asha@upi"));

    // setPrefs reports a failure through error() and does not throw, so runSync alone would let
    // one pass unnoticed. The load after it asks the service again, so the last two checks see
    // what was really saved.
    runSync(store->setPrefs({.languageCode = QStringLiteral("mr"), .weeklyReport = true}));
    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();
    runSync(store->loadProfile());
    EXPECT_TRUE(store->weeklyReport());
    EXPECT_EQ(i18n.code(), QStringLiteral("mr"));

    // The label is turned into the service's own value on the way: "Technical Bug" comes back as
    // "technical".
    const auto ticket = runSync(store->createTicket({{QStringLiteral("note.pdf"), "%PDF-1.4"}},
                                                    QStringLiteral("Technical Bug"), QStringLiteral("It crashes"),
                                                    QStringLiteral("Crash"), std::make_shared<ChangeIntent>()));
    EXPECT_EQ(ticket->category, QStringLiteral("technical"));
    EXPECT_EQ(ticket->attachments.size(), 1);
    runSync(store->replyToTicket(ticket, QStringLiteral("More detail"), std::make_shared<ChangeIntent>()));
    EXPECT_FALSE(ticket->replies.isEmpty());
    runSync(store->closeTicket(ticket));
    // Reading the account again replaces the trust in the local ticket object with the service's
    // list: one ticket, closed, with the same display id.
    runSync(store->loadAccount());
    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();
    ASSERT_EQ(store->tickets().size(), 1);
    EXPECT_EQ(store->tickets().first()->status, TicketStatus::closed);
    EXPECT_EQ(store->tickets().first()->displayId, ticket->displayId);

    auto center = NotificationCenter::create();
    runSync(center->refresh());
    EXPECT_FALSE(center->error().has_value()) << center->error().value_or(QString()).toStdString();
    runSync(center->markAllRead());
    EXPECT_EQ(center->unreadCount(), 0);

    runSync(store->signOut());
    EXPECT_FALSE(store->phone().has_value());
    EXPECT_FALSE(client->hasSession());
    EXPECT_TRUE(storage->values.isEmpty());

    // The next start finds nothing to restore.
    auto next = AccountStore::create();
    // Sign-out emptied the storage, so this restore ends signed out and does not count that as an
    // error.
    runSync(next->restoreSession());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(next->error().has_value());
}
