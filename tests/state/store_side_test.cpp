#include "state/defaulter_actions.h"

#include "support/store_fixture.h"

namespace state_test {
namespace {

using StoreSide = StoreTest;

TEST_F(StoreSide, CategoryChoicesFollowTheStoreAndTheProducts)
{
    serveList(
        "/products", "products",
        {QJsonArray{obj(R"({"_id": "p1", "category": "Spices"})"), obj(R"({"_id": "p2", "category": "Grocery"})")}});
    runSync(store->refresh());
    const QStringList builtIn{"Grocery",      "Food & Beverages",   "Electronics", "Mobiles",    "Smart phones",
                              "Basic phones", "Mobile accessories", "Clothing",    "Stationery", "Hardware",
                              "Other"};
    EXPECT_EQ(productCategories(*store), builtIn + QStringList({"Spices"}));
    EXPECT_EQ(productCategories(*store, QString("Toys")), builtIn + QStringList({"Spices", "Toys"}));
    EXPECT_EQ(productCategories(*store, QString("Spices")), builtIn + QStringList({"Spices"}));
    EXPECT_EQ(productCategories(*store, QString()), builtIn + QStringList({"Spices"}));

    serve("GET", "/products/categories", FakeResponse::ok(obj(R"({"categories": [{"name": "Dairy"}]})")));
    runSync(store->refresh());
    EXPECT_EQ(productCategories(*store), QStringList({"Dairy", "Spices", "Grocery"}));
}

class DefaulterActionsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        doubles.clock->set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1"})")}});
        serveList("/defaulters", "defaulters",
                  {QJsonArray{QJsonObject{{"_id", id},
                                          {"customer", "c1"},
                                          {"status", "settled"},
                                          {"settledAt", "2026-03-01T10:00:00.000Z"},
                                          {"evidence", QJsonArray{"a.pdf", "b.pdf"}},
                                          {"reason", "Cheque bounced"}}}});
        runSync(store->refresh());
        report = store->defaulters()[0];
    }
    const QString id = remoteId(9);
    DefaulterPtr report;
};

TEST_F(DefaulterActionsTest, SettlingSendsTheTimeAndReopeningClearsIt)
{
    serve("PUT", "/defaulters/" + id, [this](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved["_id"] = id;
        return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
    });
    runSync(DefaulterActions(store).setStatus(report, "Active"));
    QJsonObject sent = lastBody("PUT", "/defaulters/" + id);
    EXPECT_EQ(sent["status"].toString(), "active");
    EXPECT_TRUE(sent["settledAt"].isNull());
    EXPECT_EQ(sent["reason"].toString(), "Cheque bounced");

    report = store->defaulters()[0];
    runSync(DefaulterActions(store).setStatus(report, "Settled"));
    sent = lastBody("PUT", "/defaulters/" + id);
    EXPECT_EQ(sent["status"].toString(), "settled");
    const QDateTime settled = QDateTime::fromString(sent["settledAt"].toString(), Qt::ISODateWithMs);
    EXPECT_EQ(settled, doubles.clock->now());
    EXPECT_TRUE(sent["settledAt"].toString().endsWith("Z"));
}

TEST_F(DefaulterActionsTest, AFailedStatusChangePutsTheReportBack)
{
    serve("PUT", "/defaulters/" + id, FakeResponse::refuse(409, "Report is locked."));
    const QJsonObject before = report->raw;
    EXPECT_ANY_THROW(runSync(DefaulterActions(store).setStatus(report, "Legal")));
    EXPECT_EQ(report->status, "Settled");
    EXPECT_EQ(report->raw, before);
}

TEST_F(DefaulterActionsTest, EvidenceIsRemovedByPositionAndDeletionDropsTheDetails)
{
    serve("DELETE", "/defaulters/" + id + "/evidence/0", FakeResponse::ok());
    const int reloadsBefore = count("GET", "/defaulters");
    runSync(DefaulterActions(store).removeEvidence(report, 0));
    EXPECT_EQ(count("DELETE", "/defaulters/" + id + "/evidence/0"), 1);
    EXPECT_EQ(count("GET", "/defaulters"), reloadsBefore + 1);

    serve("DELETE", "/defaulters/" + id, FakeResponse::ok());
    serveList("/defaulters", "defaulters", {});
    QSignalSpy spy(&DefaulterMeta::instance(), &DefaulterMeta::changed);
    runSync(DefaulterActions(store).delete_(store->defaulters()[0]));
    EXPECT_TRUE(store->defaulters().isEmpty());
    EXPECT_TRUE(DefaulterMeta::instance().of(id).evidence.isEmpty());
    EXPECT_GE(spy.count(), 1);
}

}  // namespace
}  // namespace state_test
