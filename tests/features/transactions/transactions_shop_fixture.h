#pragma once

// A small shop on the scripted service for the transaction screens: two customers and a
// supplier, entries of each kind and a payment, in a shown main window with its overlay layer.
// The clock stands at 10 March 2026, 10:00.
#include "support/shown_shop_fixture.h"

#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

namespace transactions_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;
using testing_support::toastMessages;

inline const QDate kToday(2026, 3, 10);

// A ledger entry as the service stores it: `type` "debit" raises the party's balance.
inline QJsonObject entryJson(const QString& id, const QString& partyId, const QString& type, double amount,
                             const QString& when, QJsonObject extra = {})
{
    QJsonObject entry{{"_id", id},
                      {"party", QJsonObject{{"partyId", partyId}}},
                      {"type", type},
                      {"totalAmount", amount},
                      {"transactionDate", when}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

class ShopScreenTest : public ShownShopTest {
protected:
    void SetUp() override
    {
        ShownShopTest::SetUp();
        doubles.clock->set(QDateTime(kToday, QTime(10, 0)));
        customers = QJsonArray{obj(R"({"_id": "c1", "name": "Asha Stores", "phone": "9876543210"})"),
                               obj(R"({"_id": "c2", "name": "Ravi Kumar", "phone": "9000000002"})")};
        suppliers = QJsonArray{obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "9123456780"})")};
        serveMember("/customers", "customers", &customers);
        serveMember("/suppliers", "suppliers", &suppliers);
        serveMember("/transactions", "transactions", &entries);
        serveMember("/payments", "payments", &payments);
    }

    // The service deletes the entry: the next reload no longer brings it.
    void serveDelete(const QString& id)
    {
        serve("DELETE", QStringLiteral("/transactions/") + id, [this, id](const FakeRequest&) {
            removeEntry(id);
            return FakeResponse::ok(QJsonObject());
        });
    }

    void removeEntry(const QString& id)
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].toObject().value("_id").toString() == id)
                entries.removeAt(i--);
        }
    }

    EntryPtr storedEntry(const QString& id) const
    {
        for (const EntryPtr& entry : store->entries()) {
            if (entry->id == id)
                return entry;
        }
        return nullptr;
    }

    QJsonArray customers;
    QJsonArray suppliers;
    QJsonArray entries;
    QJsonArray payments;
};

}  // namespace transactions_test
