#pragma once

// A small shop on the scripted service for the transaction screens: two customers and a
// supplier, entries of each kind and a payment, in a shown main window with its overlay layer.
// The clock stands at 10 March 2026, 10:00.
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"
#include "support/toast_texts.h"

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

class ShopScreenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        doubles.clock->set(QDateTime(kToday, QTime(10, 0)));
        AppToast::setLifetime(std::chrono::seconds(60));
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

    void TearDown() override
    {
        closeAllOverlays(w);
        StoreTest::TearDown();
    }

    // A list answered from a member at the time of each request.
    void serveMember(const QString& path, const QString& key, QJsonArray* list)
    {
        serve("GET", path, [key, list](const FakeRequest& request) {
            return FakeResponse::ok(QJsonObject{{key, pageOf(request) <= 1 ? *list : QJsonArray()}});
        });
    }

    void reload() { runSync(store->refresh()); }

    EntryPtr storedEntry(const QString& id) const
    {
        for (const EntryPtr& entry : store->entries()) {
            if (entry->id == id)
                return entry;
        }
        return nullptr;
    }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }

    template <typename Body>
    Body* openBody() const
    {
        return openOverlayBody<Body>(w.layer);
    }

    AppButton* overlayButton(const QString& label) const { return topOverlayButton(w.layer, label); }

    // Presses `label` on the overlay on top once it shows; false when it never did.
    bool press(const QString& label)
    {
        if (!spinUntil([&] { return overlayButton(label) != nullptr; }, milliseconds(2000)))
            return false;
        QTest::mouseClick(overlayButton(label), Qt::LeftButton);
        return true;
    }

    QJsonArray customers;
    QJsonArray suppliers;
    QJsonArray entries;
    QJsonArray payments;
    MainWindow w{QSize(1400, 900)};
};

}  // namespace transactions_test
