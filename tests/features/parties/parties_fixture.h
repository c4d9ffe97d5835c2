#pragma once

// A small shop on the scripted service for the party screens: six customers and two suppliers
// with entries, payments, reports, bills and reminders chosen to tell the rules apart.
#include "support/gtest_printers.h"
#include "support/store_fixture.h"

namespace parties_test {

using namespace state_test;

class ShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        serveShop();
        runSync(store->refresh());
    }

    // Every list of the shop; tests that change the shop serve a list again and refresh.
    void serveShop()
    {
        serveList(
            "/customers", "customers",
            {QJsonArray{
                // The service's own balance wins; no entries.
                obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "+91 98765-43210", "email": "Asha@Shop.in",
                    "createdAt": "2026-01-05T09:00:00", "balance": 1200})"),
                // Same creation time as c1; owes nothing but has an advance of a paisa.
                obj(R"({"_id": "c2", "name": "Ravi Kumar", "phone": "(990) 001 2345", "createdAt": "2026-01-05T09:00:00",
                    "openingBalance": 0.01, "openingBalanceType": "debit"})"),
                obj(R"({"_id": "c3", "name": "रमेश किराना", "phone": "9000000003", "createdAt": "2026-02-01T09:00:00"})"),
                obj(R"({"_id": "c4", "name": "Shop abc12", "phone": "9000000004", "createdAt": "2025-11-01T09:00:00",
                    "balance": 75})"),
                obj(R"({"_id": "c5", "name": "Meena", "phone": "98120 00000", "createdAt": "2025-12-01T09:00:00",
                    "aadhaar": "123456789012"})"),
                obj(R"({"_id": "c6", "name": "New Party", "phone": "", "createdAt": "2026-03-01T09:00:00"})"),
            }});
        serveList(
            "/suppliers", "suppliers",
            {QJsonArray{
                obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "98765 43210", "createdAt": "2026-01-10T09:00:00",
                    "balance": -500, "paymentTerms": "Net 45 days"})"),
                obj(R"({"_id": "s2", "name": "Dairy Co", "phone": "9555", "email": "ABC12@dairy.in",
                    "createdAt": "2026-01-11T09:00:00", "balance": 250})"),
            }});
        serveList("/transactions", "transactions",
                  {QJsonArray{
                      // c3 gives and gets the same: settled, not new.
                      obj(R"({"_id": "t1", "party": {"partyId": "c3"}, "type": "debit", "totalAmount": 100,
                    "transactionDate": "2026-03-01T10:00:00"})"),
                      obj(R"({"_id": "t2", "party": {"partyId": "c3"}, "type": "credit", "totalAmount": 100,
                    "transactionDate": "2026-03-05T10:00:00"})"),
                      obj(R"({"_id": "t3", "party": {"partyId": "c5"}, "type": "debit", "totalAmount": 500,
                    "transactionDate": "2026-02-10T10:00:00"})"),
                  }});
        serveList("/payments", "payments",
                  {QJsonArray{
                      // Completed without an entry of its own: it stands in the ledger for c2.
                      obj(R"({"_id": "p1", "party": {"partyId": "c2"}, "amount": 50, "type": "received",
                    "status": "completed", "paidAt": "2026-03-10T10:00:00"})"),
                      // Linked to a stored entry: counted once, through the entry.
                      obj(R"({"_id": "p2", "party": {"partyId": "c5"}, "amount": 500, "type": "received",
                    "status": "completed", "paidAt": "2026-04-01T10:00:00", "transaction": "t3"})"),
                      // Not completed: no entry.
                      obj(R"({"_id": "p3", "party": {"partyId": "c1"}, "amount": 20, "type": "received",
                    "status": "failed", "paidAt": "2026-04-02T10:00:00"})"),
                  }});
        serveList("/defaulters", "defaulters",
                  {QJsonArray{
                      obj(R"({"_id": "d1", "customer": "c5", "dueAmount": 500, "daysOverdue": 45, "status": "active",
                    "severity": "high"})"),
                      obj(R"({"_id": "d2", "customer": "c1", "dueAmount": 100, "daysOverdue": 10, "status": "settled",
                    "severity": "low"})"),
                  }});
        serveList(
            "/bills", "bills",
            {QJsonArray{
                obj(R"({"_id": "b1", "customer": "c1", "billNumber": "MN-2026-001", "billDate": "2026-02-01T00:00:00",
                    "status": "paid", "totalAmount": 300, "paidAmount": 300,
                    "lineItems": [{"name": "Rice", "quantity": 1, "rate": 300}]})"),
                obj(R"({"_id": "b2", "customer": "c1", "billNumber": "MN-2026-002", "billDate": "2026-03-01T00:00:00",
                    "status": "overdue", "paidAmount": 50,
                    "lineItems": [{"name": "Dal", "quantity": 2, "rate": 100}]})"),
            }});
        serveList(
            "/estimates", "estimates",
            {QJsonArray{
                obj(R"({"_id": "e1", "customer": "c1", "estimateNumber": "EST-2026-001", "estimateDate": "2026-01-15T00:00:00",
                    "status": "converted", "lineItems": [{"name": "Oil", "quantity": 1, "rate": 90}]})"),
            }});
        serveList("/reminders", "reminders",
                  {QJsonArray{
                      obj(R"({"_id": "r2", "party": {"partyId": "c1"}, "amount": 1200, "message": "Second nudge",
                    "scheduledAt": "2026-04-10T00:00:00", "status": "sent"})"),
                      obj(R"({"_id": "r1", "party": {"partyId": "c1"}, "amount": 1200, "message": "First nudge",
                    "scheduledAt": "2026-04-01T00:00:00", "status": "pending"})"),
                  }});
    }

    PartyPtr party(const char* id) const { return store->partyFor(QString::fromLatin1(id)); }
};

}  // namespace parties_test
