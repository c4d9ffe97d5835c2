#pragma once

// A small shop on the scripted service for the reminder screens: its lists are members the test
// fills; reminders posted, put, sent and deleted change those members, so the next reload shows
// them; the screens open in a shown main window with its overlay layer.
#include "support/shown_shop_fixture.h"

#include "state/demo_store.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

namespace reminders_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;
using testing_support::toastMessages;

inline QJsonObject customer(const QString& id, const QString& name, const QString& phone = QStringLiteral("9876543210"))
{
    return QJsonObject{{"_id", id}, {"name", name}, {"phone", phone}};
}

// A reminder as the service stores it; `when` is UTC ISO text, `status` a wire value.
inline QJsonObject reminder(const QString& id, const QString& partyId, const QString& status, const QString& when,
                            double amount = 0)
{
    return QJsonObject{{"_id", id},
                       {"party", QJsonObject{{"partyId", partyId}}},
                       {"title", "Payment reminder"},
                       {"message", "Please pay"},
                       {"type", "payment"},
                       {"channel", "whatsapp"},
                       {"status", status},
                       {"scheduledAt", when},
                       {"amount", amount}};
}

class RemindersFixture : public ShownShopTest {
protected:
    void SetUp() override
    {
        ShownShopTest::SetUp();
        serve("POST", "/reminders", [this](const FakeRequest& request) { return storeNew(request); });
    }

    void serveStoreStart() override
    {
        StoreTest::serveStoreStart();
        serveMember("/customers", "customers", &customers);
        serveMember("/suppliers", "suppliers", &suppliers);
        serveMember("/reminders", "reminders", &reminders);
        serveMember("/defaulters", "defaulters", &defaulters);
    }

    int indexOfReminder(const QString& id) const
    {
        for (int i = 0; i < reminders.size(); ++i) {
            if (reminders[i].toObject().value("_id").toString() == id)
                return i;
        }
        return -1;
    }

    // PUT merges the body into the stored reminder, DELETE removes it, and send answers with
    // `sendAnswer` (sent: true marks it sent at the clock's time, anything else failed).
    void serveRecord(const QString& id)
    {
        const QString path = "/reminders/" + id;
        serve("PUT", path, [this, id](const FakeRequest& request) {
            const int at = indexOfReminder(id);
            QJsonObject record = at >= 0 ? reminders[at].toObject() : QJsonObject();
            const QJsonObject body = request.json();
            for (auto it = body.begin(); it != body.end(); ++it)
                record.insert(it.key(), it.value());
            if (at >= 0)
                reminders[at] = record;
            return FakeResponse::ok(QJsonObject{{"reminder", record}});
        });
        serve("DELETE", path, [this, id](const FakeRequest&) {
            if (const int at = indexOfReminder(id); at >= 0)
                reminders.removeAt(at);
            return FakeResponse::ok();
        });
        serve("POST", path + "/send", delivery(id));
    }

    // The service's side of a delivery of reminder `id`.
    FakeHttpServer::Handler delivery(const QString& id)
    {
        return [this, id](const FakeRequest&) {
            const int at = indexOfReminder(id);
            if (at >= 0) {
                QJsonObject record = reminders[at].toObject();
                const bool sent = sendAnswer.value("sent").toBool();
                record.insert("status", sent ? "sent" : "failed");
                if (sent)
                    record.insert("sentAt", doubles.clock->now().toUTC().toString(Qt::ISODateWithMs));
                reminders[at] = record;
            }
            return FakeResponse::ok(sendAnswer);
        };
    }

    // The service's side of a new reminder: stored pending under the next id, its paths served.
    FakeResponse storeNew(const FakeRequest& request)
    {
        QJsonObject record = request.json();
        record.insert("_id", remoteId(++lastId));
        record.insert("status", "pending");
        reminders.append(record);
        serveRecord(record.value("_id").toString());
        return FakeResponse::ok(QJsonObject{{"reminder", record}});
    }

    // The members as the test set them, loaded into the store, every reminder served.
    void reload()
    {
        for (const QJsonValue& value : reminders)
            serveRecord(value.toObject().value("_id").toString());
        runSync(store->refresh());
    }

    ReminderPtr storeReminder(const QString& id) const
    {
        for (const ReminderPtr& r : store->reminders()) {
            if (r->id == id)
                return r;
        }
        return nullptr;
    }

    static void clearToasts() { testing_support::dismissToasts(); }
    // "title: message" of each visible toast, oldest first.
    static QStringList toasts() { return testing_support::toastLines(); }

    int lastId = 100;
    QJsonArray customers;
    QJsonArray suppliers;
    QJsonArray reminders;
    QJsonArray defaulters;
    QJsonObject sendAnswer{{"sent", true}};
};

}  // namespace reminders_test
