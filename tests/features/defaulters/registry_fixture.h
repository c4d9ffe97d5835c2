#pragma once

// A small shop on the scripted service for the registry's page, search and detail: its lists are
// members the test fills and every reload reads again; report deletes, status saves and evidence
// changes go to the members. The screens open in a shown main window with its overlay layer.
#include "support/shown_shop_fixture.h"

#include "state/defaulter_meta.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

namespace registry_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

inline QJsonObject customer(const QString& id, const QString& name, const QString& phone, double balance = 0)
{
    return QJsonObject{{"_id", id}, {"name", name}, {"phone", phone}, {"balance", balance}};
}

// A report as the service stores it; status and severity in the service's lower case.
inline QJsonObject report(int n, const QString& customerId, double due, const QString& status, const QString& severity,
                          qint64 days = 30, const QString& notes = {})
{
    return QJsonObject{
        {"_id", remoteId(n)}, {"customer", customerId}, {"dueAmount", due}, {"daysOverdue", days},
        {"status", status},   {"severity", severity},   {"notes", notes},   {"declaredAt", "2026-03-01T10:00:00.000Z"}};
}

class RegistryFixture : public ShownShopTest {
protected:
    void serveStoreStart() override
    {
        StoreTest::serveStoreStart();
        serveMember("/customers", "customers", &customers);
        serveMember("/defaulters", "defaulters", &reports);
    }

    // DELETE of that report removes it from the member list.
    void serveDelete(int n)
    {
        serve("DELETE", "/defaulters/" + remoteId(n), [this, n](const FakeRequest&) {
            for (qsizetype i = 0; i < reports.size(); ++i) {
                if (reports[i].toObject().value("_id").toString() == remoteId(n))
                    reports.removeAt(i--);
            }
            return FakeResponse::ok(QJsonObject());
        });
    }

    // PUT of that report keeps the body as the stored report.
    void servePut(int n)
    {
        serve("PUT", "/defaulters/" + remoteId(n), [this, n](const FakeRequest& request) {
            QJsonObject saved = request.json();
            saved.insert("_id", remoteId(n));
            for (qsizetype i = 0; i < reports.size(); ++i) {
                if (reports[i].toObject().value("_id").toString() == remoteId(n))
                    reports[i] = saved;
            }
            return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
        });
    }

    QJsonArray customers;
    QJsonArray reports;
};

}  // namespace registry_test
