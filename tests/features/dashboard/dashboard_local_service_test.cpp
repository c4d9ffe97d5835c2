// The dashboard and the notifications page end to end against the local service's demo shop: a
// payment recorded on another device comes in as a notice over the event stream, shows on the
// dashboard once the shop is reloaded, and is marked read from the page.
#include "features/dashboard/dashboard_extras.h"
#include "features/dashboard/dashboard_loader.h"
#include "features/dashboard/dashboard_view.h"
#include "features/notifications/notifications.h"

#include "state/demo_store.h"
#include "state/notification_center.h"
#include "support/demo_shop_window.h"
#include "support/platform_doubles.h"
#include "support/shown_window.h"
#include "ui/app_icon_button.h"
#include "ui/dropdown.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QJsonArray>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

// Runs against a live service process, so each wait is bounded by a timeout. The window's own
// client and the one from secondDevice() share an owner but not a session, and the notification
// center is the global instance that the views look up for themselves.
class DashboardOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        doubles = testing_support::installPlatformDoubles();
        // The service runs on real time, so the doubled clock is set to the present instead of a
        // fixed date.
        doubles.clock->set(QDateTime::currentDateTime());
        // A failed assertion here leaves SetUp early and skips the test body, but TearDown still
        // runs, with center still null.
        ASSERT_TRUE(openDemoShop());
        // The service prints the owner's ten-digit number at start; secondDevice() needs it to
        // sign in.
        phone = service.waitForOutput(QStringLiteral("Demo shop: sign in with (\\d{10})"));
        // Only the event stream can bring the notice within the test: the poll waits a minute.
        center = NotificationCenter::create(NotificationCenter::Intervals{60s, 100ms, 1s});
        // Set before any view exists, because neither the dashboard nor the notifications page is
        // handed the center.
        NotificationCenter::setInstance(center);
        window = std::make_unique<MainWindow>(QSize(1300, 900));
    }

    void TearDown() override
    {
        // The window goes first, while the center its views use is still there; the center is then
        // stopped before the instance is cleared and the base closes the shop.
        closeWindow();
        if (center)
            center->stop();
        NotificationCenter::setInstance(nullptr);
        DemoShopWindowTest::TearDown();
    }

    // The same owner signed in on another device, with a client of its own.
    std::unique_ptr<ApiClient> secondDevice()
    {
        // A separate storage keeps this sign-in's tokens apart from those of the window's client.
        auto other = newClient(std::make_shared<testing_support::MemorySecureStorage>());
        runSync(other->post(QStringLiteral("/auth/send-otp"), QJsonObject{{"phone", phone}, {"purpose", "login"}},
                            ChangeTags::none()));
        const QJsonValue tokens = runSync(other->post(QStringLiteral("/auth/verify-otp"),
                                                      QJsonObject{{"phone", phone},
                                                                  {"otp", testCode},
                                                                  {"purpose", "login"},
                                                                  {"platform", "android"},
                                                                  {"deviceName", "Counter phone"}},
                                                      ChangeTags::none()));
        runSync(other->saveTokens(tokens.toObject()));
        return other;
    }

    testing_support::PlatformDoubles doubles;
    QString phone;
    std::shared_ptr<NotificationCenter> center;
};

TEST_F(DashboardOnLocalService, APaymentFromAnotherDeviceArrivesAsANoticeAndOnTheDashboard)
{
    PartyPtr customer;
    // Takes the first customer who owes at least 250. The payment below then leaves that balance
    // at zero or more (250 becomes 0), so the amount to receive can drop by the full 250.
    for (const PartyPtr& party : store->parties())
        if (party->kind == PartyKind::customer && store->balanceFor(party->id) >= 250 && !customer)
            customer = party;
    ASSERT_NE(customer, nullptr) << "the demo shop has a customer who owes money";

    center->start();
    ASSERT_TRUE(spinUntil([&] { return !center->loading(); }, 10s));
    ASSERT_FALSE(center->error().has_value()) << center->error()->toStdString();
    ASSERT_TRUE(spinUntil([&] { return center->streamHeard(); }, 10s));  // the stream is open
    // The baseline is read only after the first load has finished and the stream is open. Taken
    // earlier, the count could still change for other reasons, and an event sent before the stream
    // opened could be missed for longer than the 10 seconds waited below.
    const int unreadBefore = center->unreadCount();

    auto* dashboard = new DashboardWorkspaceView(store, {}, {}, &window->widget);
    dashboard->resize(1280, 2400);
    dashboard->show();
    ASSERT_TRUE(spinUntil([&] { return !dashboard->loader()->loading(); }, 10s));
    ASSERT_FALSE(dashboard->errorRow()->isVisible()) << dashboard->errorNotice()->message().toStdString();
    // Kept from before the payment, to compare with the figure after the reload.
    const double receivable = store->receivable();
    EXPECT_EQ(dashboard->kpi(0)->valueLabel()->text(), formatMoney(receivable)) << "the service agrees with the shop";

    auto other = secondDevice();
    runSync(other->post(QStringLiteral("/payments"),
                        QJsonObject{{"party",
                                     QJsonObject{{"partyId", customer->id},
                                                 {"partyType", "customer"},
                                                 {"name", customer->name},
                                                 {"phone", customer->phone}}},
                                    {"amount", 250},
                                    {"type", "received"},
                                    {"paymentMode", "cash"},
                                    {"status", "completed"}},
                        ChangeTags::newKey()));

    // The stream's event reloads the notices.
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == unreadBefore + 1; }, 10s));
    // A copy, since the center's list changes when the notice is marked read further down. The
    // newest notice is expected first.
    const AppNotice notice = center->items().first();
    EXPECT_EQ(notice.title, "Payment received");
    EXPECT_TRUE(notice.body.contains(customer->name));
    // This text follows the notification center alone: the store has not been refreshed yet at
    // this point.
    EXPECT_EQ(dashboard->extras()->action("notifications")->subtitle()->text(),
              QStringLiteral("%1 unread").arg(unreadBefore + 1));

    // The workspace reloads the shop; the dashboard follows with the service's new figure.
    runSync(store->refresh());
    ASSERT_TRUE(
        spinUntil([&] { return dashboard->kpi(0)->valueLabel()->text() == formatMoney(receivable - 250); }, 10s));
    // Searches the shown rows rather than expecting the first one, as the demo shop has entries of
    // its own. The subtitle is compared by its start because the date follows the label.
    bool listed = false;
    for (int i = 0; i < dashboard->recent()->shownRows(); ++i) {
        const dashboard::ListRow* row = dashboard->recent()->row(i);
        listed = listed ||
            (row->title()->text() == customer->name && row->subtitle()->text().startsWith("Payment received"));
    }
    EXPECT_TRUE(listed) << "the payment's ledger entry is among the latest";

    // Marked read from the notifications page, on the service as well.
    QWidget* page = notificationsPage(&window->widget, {});
    page->resize(1100, 1400);
    page->show();
    QWidget* row = nullptr;
    // Rows are matched by the notice's id and must be visible within the page, so a hidden row
    // with the same id is passed over.
    for (QWidget* r : page->findChildren<QWidget*>(QStringLiteral("noticeRow")))
        if (r->property("noticeId").toString() == notice.id && r->isVisibleTo(page))
            row = r;
    ASSERT_NE(row, nullptr);
    auto* markRead = row->findChild<AppIconButton*>(QStringLiteral("noticeMarkRead"));
    ASSERT_TRUE(markRead->isInteractive()) << "unread until now";
    markRead->activate();
    // Back to the baseline: only the new notice was marked, and the older unread ones stay unread.
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == unreadBefore; }, 10s));
    EXPECT_FALSE(markRead->isInteractive());
    // Asked through the other device's client, so the answer comes from the service and not from
    // this center's own list.
    const QJsonValue listed2 = runSync(other->get(QStringLiteral("/notifications")));
    bool readOnService = false;
    for (const QJsonValue& n : listed2.toObject().value("notifications").toArray())
        if (n.toObject().value("_id").toString() == notice.id)
            readOnService = n.toObject().value("isRead").toBool();
    EXPECT_TRUE(readOnService);
    // Both hang under the window and would go with it if an assertion ended the test early; here
    // they are deleted while the window and the center still exist.
    delete page;
    delete dashboard;
}

}  // namespace
