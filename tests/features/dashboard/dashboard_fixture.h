/*
 * Gives the dashboard tests a loaded store whose rows sit close to the limits the dashboard judges
 * by: month edges, calendar days and alert levels. Small static helpers build the JSON of an
 * entry, a reminder or a payment. SetUp fixes the clock, serves the lists on their routes and only
 * then refreshes the store, so a derived test starts from the same shop. The figures the tests
 * expect are worked out from these rows, so changing an amount, date or status here shifts sums,
 * counts and row orders there.
 */
#pragma once

// A small shop for the dashboard, the clock fixed on 15 March 2026 at 10:00: two customers and a
// supplier, entries around the month's edges (one of a deleted party), reminders around today,
// products around their alert levels, bills and estimates in several states and payments in
// every status.
#include "support/local_time.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {

using testing_support::at;

// The party id "gone" (e6, r4, y5) is in neither the customer nor the supplier list, which is how
// a deleted party is represented. Keep it out of both.
class DashboardShopTest : public StoreTest {
protected:
    // A debit adds to what is owed: credit given to a customer (e3) or a purchase from a supplier
    // (e4). A credit is money that settles it.
    static QJsonObject entry(const char* id, const char* party, double amount, bool increases, const char* date)
    {
        return QJsonObject{{"_id", id},
                           {"party", QJsonObject{{"partyId", party}}},
                           {"totalAmount", amount},
                           {"type", increases ? "debit" : "credit"},
                           {"transactionDate", date}};
    }

    static QJsonObject reminder(const char* id, const char* party, const char* when, const char* status)
    {
        return QJsonObject{{"_id", id},
                           {"party", QJsonObject{{"partyId", party}}},
                           {"amount", 250},
                           {"scheduledAt", when},
                           {"status", status}};
    }

    static QJsonObject payment(const char* id, const char* party, const char* type, const char* status,
                               const char* scheduledAt = nullptr)
    {
        QJsonObject p{{"_id", id},
                      {"party", QJsonObject{{"partyId", party}}},
                      {"amount", 700},
                      {"type", type},
                      {"status", status}};
        // Without a time the key is left out altogether, not sent as null; y3 is that case.
        if (scheduledAt)
            p.insert("scheduledAt", scheduledAt);
        return p;
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        // Reminders and payments are dated relative to this moment, and it makes March the current
        // month and February the one compared with it.
        doubles.clock->set(at(2026, 3, 15, 10, 0));
        serve("GET", "/profile", FakeResponse::ok(obj(R"({"business": {}, "user": {"name": "  Asha  Devi Rao "}})")));
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Ravi Kumar", "balance": 1500})"),
                              obj(R"({"_id": "c2", "name": "Meena", "balance": 0})")}});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "balance": 800})")}});
        // e1 is the first moment of March and e2 the last minute of February, so March collects
        // 1,000 + 200 (e6) = 1,200 against 400 the month before; e7 in January belongs to neither.
        serveList("/transactions", "transactions",
                  {QJsonArray{entry("e1", "c1", 1000, false, "2026-03-01T00:00:00"),
                              entry("e2", "c1", 400, false, "2026-02-28T23:59:00"),
                              entry("e3", "c1", 5000, true, "2026-03-10T12:00:00"),
                              entry("e4", "s1", 3000, true, "2026-03-11T12:00:00"),
                              entry("e5", "s1", 600, false, "2026-03-12T12:00:00"),
                              entry("e6", "gone", 200, false, "2026-03-13T12:00:00"),
                              entry("e7", "c2", 50, false, "2026-01-31T12:00:00")}});
        serveList("/reminders", "reminders",
                  {QJsonArray{reminder("r1", "c1", "2026-03-15T09:00:00", "pending"),
                              reminder("r2", "c2", "2026-03-14T23:59:00", "pending"),
                              reminder("r3", "c1", "2026-03-01T09:00:00", "sent"),
                              reminder("r4", "gone", "2026-03-20T09:00:00", "pending"),
                              reminder("r5", "c1", "2026-03-25T09:00:00", "pending")}});
        serveList("/products", "products",
                  {QJsonArray{
                      obj(R"({"_id": "p1", "name": "Tea", "category": "Drinks", "stock": 10, "lowStockAlert": 10})"),
                      obj(R"({"_id": "p2", "name": "Sugar", "category": "Grocery", "stock": 11, "lowStockAlert": 10})"),
                      obj(R"({"_id": "p3", "name": "Salt", "category": "Grocery", "stock": 0, "lowStockAlert": 5})")}});
        serveList("/bills", "bills",
                  {QJsonArray{obj(R"({"_id": "b1", "customer": "c1", "billNumber": "B-1", "status": "draft"})"),
                              obj(R"({"_id": "b2", "customer": "c1", "billNumber": "B-2", "status": "sent"})")}});
        serveList("/estimates", "estimates",
                  {QJsonArray{obj(R"({"_id": "q1", "customer": "c2", "estimateNumber": "E-1", "status": "draft"})")}});
        // y1 and y2 are an hour apart but on different calendar days, 7 and 8 days after the fixed
        // date.
        serveList("/payments", "payments",
                  {QJsonArray{payment("y1", "c1", "received", "pending", "2026-03-22T23:00:00"),
                              payment("y2", "s1", "paid", "pending", "2026-03-23T00:00:00"),
                              payment("y3", "c2", "received", "pending"),
                              // Completed without an entry of its own: money got long before.
                              payment("y4", "c1", "received", "completed", "2025-10-10T10:00:00"),
                              payment("y5", "gone", "received", "pending", "2026-03-08T10:00:00"),
                              payment("y6", "c1", "received", "pending", "2026-04-30T10:00:00")}});
        // Must stay last: the refresh reads the routes served above.
        runSync(store->refresh());
    }
};

}  // namespace state_test
