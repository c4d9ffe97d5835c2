// A page's refresh for the store's notices, against a store on the scripted service.
#include "features/common/shown_refresh.h"

#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/records.h"

#include "support/shown_window.h"
#include "support/store_fixture.h"

namespace state_test {
namespace {

using std::chrono::milliseconds;

using ShownRefreshTest = StoreTest;

// A save notifies four times (saving, reloading with the saved entry, reloaded, saved); the page
// rebuilds only for the two that brought other records. A hidden page rebuilds once, when shown.
TEST_F(ShownRefreshTest, APageRebuildsForChangedRecordsOnlyAndOnceWhenShownAgain)
{
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Asha"})")}});
    runSync(store->refresh());
    serve("POST", "/transactions",
          FakeResponse::ok(QJsonObject{
              {"transaction",
               QJsonObject{{"_id", remoteId(5)}, {"type", "debit"}, {"party", obj(R"({"partyId": "c1"})")}}}}));
    serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {}})")));
    Host host;
    auto* page = host.add(new QWidget);
    int runs = 0;
    int notices = 0;
    new ShownRefresh(page, store, [&] { ++runs; });
    QObject::connect(store.get(), &DemoStore::changed, page, [&] { ++notices; });
    host.show();

    const auto save = [&](const QString& id) {
        auto entry = std::make_shared<LedgerEntry>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)), id, true, "", "c1", 40);
        runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
    };
    save("100");
    EXPECT_EQ(notices, 4);
    EXPECT_EQ(runs, 2);

    page->hide();
    save("101");
    save("102");
    EXPECT_EQ(runs, 2);
    page->show();
    EXPECT_EQ(runs, 3);
    page->hide();
    page->show();
    EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace state_test
