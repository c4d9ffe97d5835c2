/*
 * Serves fixed customers, suppliers, defaulters and products to a store and loads them, so tests
 * built on it start from known figures. The base set-up runs first, then the lists are scripted,
 * and the refresh comes last because it reads what was scripted. Tests that need other data serve
 * a list again and refresh once more. Expected texts and rankings elsewhere depend on these
 * numbers, so a changed balance or stock changes them too.
 */
#pragma once

// A small shop for the insights: customers with and without balances, a supplier, defaulters in
// every status (one of a deleted party) and products around their low-stock levels.
#include "support/local_time.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {

using testing_support::at;

class InsightsShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QJsonArray customers;
        // Customer n gets the n-th balance and the id "c" plus n. Six are above zero and add up to
        // 3550; the zero and the -80 must not count as money due.
        const double balances[] = {900, 0, 700, 300, 1200, 50, 400, -80};
        for (int i = 0; i < 8; ++i)
            customers.append(QJsonObject{{"_id", QStringLiteral("c%1").arg(i + 1)},
                                         {"name", QStringLiteral("Customer %1").arg(i + 1)},
                                         {"balance", balances[i]}});
        serveList("/customers", "customers", {customers});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "balance": 2500})"),
                              obj(R"({"_id": "s2", "name": "Dairy Co", "balance": 0})")}});
        // The "gone" customer of d3 is in no list, and the largest amounts, d4 and d2, are settled
        // and legal, so a ranking that forgets the status shows at once.
        serveList(
            "/defaulters", "defaulters",
            {QJsonArray{
                obj(R"({"_id": "d1", "customer": "c1", "dueAmount": 900, "daysOverdue": 12, "status": "active"})"),
                obj(R"({"_id": "d2", "customer": "c5", "dueAmount": 5000, "daysOverdue": 40, "status": "legal"})"),
                obj(R"({"_id": "d3", "customer": "gone", "dueAmount": 1500, "daysOverdue": 30, "status": "active"})"),
                obj(R"({"_id": "d4", "customer": "c3", "dueAmount": 9000, "daysOverdue": 90, "status": "settled"})"),
                obj(R"({"_id": "d5", "customer": "c4", "dueAmount": 300, "daysOverdue": 5, "status": "active"})"),
                obj(R"({"_id": "d6", "customer": "c6", "dueAmount": 100, "daysOverdue": 2, "status": "active"})")}});
        // Tea sits exactly on its alert level, 10 at 10.
        serveList(
            "/products", "products",
            {QJsonArray{
                obj(R"({"_id": "p1", "name": "Rice", "category": "Grains", "price": 60, "stock": 4, "lowStockAlert": 5})"),
                obj(R"({"_id": "p2", "name": "Sugar", "category": "Grocery", "price": 45, "stock": 50, "lowStockAlert": 10})"),
                obj(R"({"_id": "p3", "name": "Salt", "category": "Grocery", "price": 20, "stock": 0, "lowStockAlert": 3})"),
                obj(R"({"_id": "p4", "name": "Tea", "category": "Drinks", "price": 200, "stock": 10, "lowStockAlert": 10})")}});
        runSync(store->refresh());
    }
};

}  // namespace state_test
