// The registry across two shops against the local service: shop B's check by phone finds shop
// A's active report in its safe form, and B can neither open, change nor delete it.
#include "features/defaulters/defaulter_detail.h"
#include "features/defaulters/defaulter_detail_body.h"
#include "features/defaulters/defaulter_search.h"

#include "support/api_failure.h"
#include "support/demo_shop_window.h"
#include "support/shown_window.h"

#include "api/api_exception.h"
#include "state/account_store.h"
#include "state/change_intent.h"
#include "ui/app_button.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/tr.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spinUntil;

// Shop A is the base fixture's client and store; shop B gets its own client, account and store.
// Calls through ApiClient::instance() go out as whichever client is installed, so a test must
// switch clients before it acts for the other shop.
class RegistryAcrossShops : public testing_support::DemoShopWindowTest {
protected:
    void TearDown() override
    {
        // The window goes first because its panels use shop B's store. That store is null when a
        // test ends before openShopB(), hence the check.
        closeWindow();
        if (storeB)
            storeB->dispose();
        // Shop A's client is installed again before the base cleans up, and before clientB is
        // destroyed with the fixture; the installed pointer would otherwise outlive its client.
        ApiClient::setInstance(client.get());
        DemoShopWindowTest::TearDown();
    }

    // Signs a second shop in on a client of its own, which becomes the installed one.
    void openShopB()
    {
        // A storage of its own keeps shop B's sign-in apart from shop A's.
        clientB = newClient(std::make_shared<testing_support::MemorySecureStorage>());
        ApiClient::setInstance(clientB.get());
        accountB = AccountStore::create();
        const QString phone = QStringLiteral("9811122233");
        runSync(accountB->register_(QStringLiteral("Bharat Stores"), QStringLiteral("Bharat"), phone));
        // The account has to be registered and verified before its store is seeded and refreshed.
        // Each step is awaited, since the next one builds on it.
        runSync(accountB->verify(phone, testCode, true));
        storeB = DemoStore::create();
        accountB->seed(storeB);
        runSync(storeB->refresh());
    }

    // Members are destroyed in reverse order, so the client declared first outlives the account
    // and the store.
    std::unique_ptr<ApiClient> clientB;
    std::shared_ptr<AccountStore> accountB;
    std::shared_ptr<DemoStore> storeB;
};

// Shop A files a report, shop B looks it up and then tries to open, change and delete it, and
// finally shop A reloads to show that the report is as it was filed.
TEST_F(RegistryAcrossShops, AnotherShopSeesTheActiveReportWithoutNotesAndCannotTouchIt)
{
    ASSERT_TRUE(openDemoShop());
    PartyPtr customer;
    for (const PartyPtr& party : store->parties()) {
        // The customer needs a full ten-digit phone number, because shop B will search by exactly
        // that number.
        if (party->kind == PartyKind::customer && party->phone.size() == 10) {
            customer = party;
            break;
        }
    }
    ASSERT_NE(customer, nullptr) << "the demo shop has a customer with a phone";
    auto filed = std::make_shared<DemoDefaulter>();
    filed->id = store->nextId();
    filed->partyId = customer->id;
    filed->dueAmount = 4200;
    filed->daysOverdue = 75;
    filed->declaredAt = QDateTime::currentDateTime();
    filed->notes = QStringLiteral("Refuses to pay: promised twice");
    filed->severity = QStringLiteral("High");
    runSync(store->saveDefaulter(filed, std::make_shared<ChangeIntent>()));
    // The id is read after the save and checked for the 24 characters of a service id, because
    // shop B's lookups and request paths below depend on it.
    const QString reportId = filed->id;
    ASSERT_EQ(reportId.size(), 24);

    openShopB();
    window = std::make_unique<MainWindow>(QSize(1400, 900));
    QStringList opened;
    // The panel works on shop B's store, whose client is the installed one since openShopB().
    auto* panel = new defaulters::DefaulterSearchPanel(
        storeB, [&](const DefaulterPtr& r) { opened.append(r->id); }, {}, &window->widget);
    panel->setGeometry(0, 0, 1300, 850);
    panel->show();
    panel->setMode(defaulters::SearchMode::phone);
    QTest::keyClicks(panel->field()->findChild<QLineEdit*>(), customer->phone);
    QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
    // An error ends the wait as well, so a failed search is reported at once by the next check
    // instead of running into the time limit.
    ASSERT_TRUE(spinUntil([&] { return panel->searched() || panel->error(); }, 20s));
    ASSERT_FALSE(panel->error()) << panel->error()->toStdString();

    DefaulterPtr found;
    // The search may return other reports too, so the one filed above is picked out by its id.
    for (const DefaulterPtr& result : panel->results()) {
        if (result->id == reportId)
            found = result;
    }
    ASSERT_NE(found, nullptr) << "shop A's active report is in the registry";
    EXPECT_EQ(found->dueAmount, 4200);
    EXPECT_EQ(found->severity, "High");
    EXPECT_EQ(found->notes, "");
    // Empty notes alone could also come from reading the answer, so the raw object is checked: the
    // service must not send the field at all.
    EXPECT_FALSE(found->raw.object().contains("notes"));
    EXPECT_EQ(found->raw.value(QStringLiteral("customerName")).toString(), customer->name);
    EXPECT_FALSE(service.output().contains(customer->phone)) << "the service logs no phone number";

    // Opening it in shop B finds no such report of B's own.
    QCoro::connect(defaulters::showDefaulterDetail(&window->widget, storeB, reportId, {}), &window->widget, [] {});
    defaulters::DefaulterDetailBody* body = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window->layer->openRoutes();
        // The body is null until the sheet is open, and the last open route is the topmost one.
        body = routes.isEmpty() ? nullptr : routes.last()->findChild<defaulters::DefaulterDetailBody*>();
        return body != nullptr;
    }));
    auto* empty = qobject_cast<EmptyState*>(body->content());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->english(), "Defaulter not found");

    // Neither a change nor a delete reaches shop A's report.
    const QString path = QStringLiteral("/defaulters/") + reportId;
    // These requests go straight through shop B's client, past any check in the screens, so the
    // refusal has to come from the service. The 404 is the answer for a report that does not
    // exist.
    const ApiException put = testing_support::apiFailureOf(ApiClient::instance().put(
        path, QJsonObject{{"status", "settled"}, {"notes", "overwritten"}}, ChangeTags::none()));
    EXPECT_EQ(put.status(), 404);
    const ApiException removed = testing_support::apiFailureOf(ApiClient::instance().delete_(path));
    EXPECT_EQ(removed.status(), 404);

    // Without this switch the refresh of shop A's store would go out as shop B.
    ApiClient::setInstance(client.get());
    runSync(store->refresh());
    DefaulterPtr still;
    // The report is looked up again in the refreshed store, so the checks read what the service
    // holds and not the object built at the start.
    for (const DefaulterPtr& held : store->defaulters()) {
        if (held->id == reportId)
            still = held;
    }
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->status, "Active");
    EXPECT_EQ(still->notes, "Refuses to pay: promised twice");
}

}  // namespace
