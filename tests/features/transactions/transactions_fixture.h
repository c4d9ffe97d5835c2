#pragma once

// A small shop on the scripted service for the transaction form: a customer, a supplier, a
// product and one stored GST entry; saves answer with the saved record under a service id.
#include "support/gtest_printers.h"
#include "support/scripted_file_picker.h"
#include "support/store_fixture.h"

#include "platform/file_picker.h"

namespace transactions_test {

using namespace state_test;

// The stored entry's service id.
inline const QString kStoredId = QStringLiteral("0000000000000000000000f1");

class TxShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        files = std::make_shared<testing_support::ScriptedFilePicker>();
        platform::setFilePicker(files);
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "98765 43210"})")}});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "9000000001"})")}});
        serveList("/products", "products",
                  {QJsonArray{
                      obj(R"({"_id": "p1", "name": "Basmati Rice", "price": 45.5, "stock": 3, "lowStockAlert": 5})")}});
        serveList("/transactions", "transactions", {QJsonArray{obj(R"({
            "_id": "0000000000000000000000f1", "party": {"partyId": "c1"}, "type": "debit", "category": "gst", "amount": 1000,
            "subtotal": 1000, "totalAmount": 1180, "gstRate": 18, "gstAmount": 180, "paymentMode": "upi",
            "referenceNo": "UPI-9", "remark": "Sugar", "transactionDate": "2026-01-10T10:00:00",
            "attachments": [], "lineItems": [], "shopNote": "kept"})")}});
        // A save answers with the body it got, under the next service id.
        serve("POST", "/transactions", [this](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert(QStringLiteral("_id"), remoteId(++savedCount));
            return FakeResponse::ok(QJsonObject{{QStringLiteral("transaction"), saved}});
        });
        runSync(store->refresh());
    }

    void TearDown() override
    {
        platform::setFilePicker(nullptr);
        StoreTest::TearDown();
    }

    EntryPtr entry(const char* id) const
    {
        for (const EntryPtr& e : store->entries())
            if (e->id == QLatin1String(id))
                return e;
        return nullptr;
    }

    std::shared_ptr<testing_support::ScriptedFilePicker> files;
    int savedCount = 0;
};

}  // namespace transactions_test
