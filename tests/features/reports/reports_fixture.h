/*
 * Puts a small shop into the store before each test: four lists are served by the scripted
 * service, and one refresh then reads them in. Because that refresh is the last step of the
 * set-up, a test that serves a list anew has to refresh again before the store shows it. The
 * helpers build a transaction in the service's JSON form and turn a report's entries into a list
 * of ids that can be compared in one go.
 */
#pragma once

// A small shop for the reports: two customers and a supplier, entries around June 2026 (one of a
// deleted party, one in the last second of June), and payments of both directions.
#include "support/local_time.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {

using testing_support::at;

class ReportsShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Ravi \"Bhai\" Stores", "phone": "9876543210"})"),
                              obj(R"({"_id": "c2", "name": "asha", "phone": "9000000001"})")}});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "9555500000"})")}});
        // A debit raises the party's balance and a credit lowers it, so a debit is money given to
        // a customer but goods got from a supplier. The party "gone" is in neither list served
        // above.
        serveList("/transactions", "transactions",
                  {QJsonArray{
                      entry("t1", "c1", "debit", 2500, "2026-06-10T10:00:00", "=SUM(A1)"),
                      entry("t2", "c1", "credit", 99.5, "2026-06-12T09:30:00", "paid in cash"),
                      entry("t3", "s1", "debit", 1200, "2026-06-11T12:00:00", "flour"),
                      entry("t4", "s1", "credit", 300, "2026-06-13T18:00:00", ""),
                      entry("t5", "gone", "credit", 400, "2026-06-09T08:00:00", "old party"),
                      entry("t6", "c2", "credit", 50, "2026-06-30T23:59:59.500", "last second"),
                      entry("t7", "c1", "debit", 70, "2026-07-01T00:00:00", "next month"),
                  }});
        // p1 is received from a supplier and p2 paid to a customer, the less usual direction for
        // each. p3 is still pending and must stay out of the reports. None of them names a
        // transaction, so the completed ones count as themselves.
        serveList("/payments", "payments",
                  {QJsonArray{
                      obj(R"({"_id": "p1", "party": {"partyId": "s1"}, "amount": 800, "type": "received",
                              "paymentMode": "upi", "status": "completed", "paidAt": "2026-06-14T11:00:00"})"),
                      obj(R"({"_id": "p2", "party": {"partyId": "c2"}, "amount": 300, "type": "paid",
                              "paymentMode": "cash", "status": "completed", "paidAt": "2026-06-15T11:00:00"})"),
                      obj(R"({"_id": "p3", "party": {"partyId": "c1"}, "amount": 999, "type": "received",
                              "paymentMode": "cash", "status": "pending", "scheduledAt": "2026-06-16T11:00:00"})"),
                  }});
        runSync(store->refresh());
    }

    static QJsonObject entry(const char* id, const char* party, const char* type, double amount, const char* date,
                             const char* remark)
    {
        return QJsonObject{{"_id", id},
                           {"party", QJsonObject{{"partyId", party}}},
                           {"type", type},
                           {"totalAmount", amount},
                           {"transactionDate", date},
                           {"remark", remark}};
    }

    // Keeps the order given, so a comparison checks the sorting too. An entry made from a payment
    // carries the prefix "payment:", as in "payment:p1".
    static QStringList ids(const QList<EntryPtr>& entries)
    {
        QStringList out;
        for (const EntryPtr& e : entries)
            out.append(e->id);
        return out;
    }
};

}  // namespace state_test
