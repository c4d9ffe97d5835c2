#pragma once

// A small shop on the scripted service for the registry's sheets: customers owing, settled and
// in advance, a supplier, and one active report; with a shown main window and overlay helpers.
#include "support/shown_shop_fixture.h"

#include "ui/toast.h"

#include <QTest>

namespace defaulters_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spinUntil;

// The active report of k2, with an id as the service gives them.
inline const QString kReportId = QStringLiteral("0000000000000000000000d1");

class RegistryTest : public ShownShopTest {
protected:
    void SetUp() override
    {
        ShownShopTest::SetUp();
        serveList("/customers", "customers",
                  {QJsonArray{
                      obj(R"({"_id": "k1", "name": "Kiran Traders", "phone": "98111 22233", "balance": 1234.6})"),
                      obj(R"({"_id": "k2", "name": "Lata Devi", "phone": "98222 33344", "balance": 0})"),
                      obj(R"({"_id": "k3", "name": "Mohan Lal", "phone": "98333 44455", "balance": -20})"),
                  }});
        serveList("/suppliers", "suppliers",
                  {QJsonArray{
                      obj(R"({"_id": "s1", "name": "Mill Traders", "phone": "98444 55566", "balance": 900})"),
                  }});
        serveList(
            "/defaulters", "defaulters",
            {QJsonArray{
                obj(R"({"_id": "0000000000000000000000d1", "customer": "k2", "dueAmount": 12500, "daysOverdue": 45, "status": "active",
                    "severity": "high", "notes": "Refuses to pay"})"),
            }});
        runSync(store->refresh());
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
    }

    void start(QCoro::Task<> task)
    {
        QCoro::connect(std::move(task), &w.widget, [] {});
    }

    static QStringList toastsOf(ToastTone tone)
    {
        QStringList texts;
        for (const ToastData& toast : AppToast::items()) {
            if (toast.tone == tone)
                texts.append(toast.title.isEmpty()
                                 ? toast.message.shown()
                                 : toast.title.shown() + QStringLiteral(": ") + toast.message.shown());
        }
        return texts;
    }

    DefaulterPtr report(const QString& id) const
    {
        for (const DefaulterPtr& held : store->defaulters()) {
            if (held->id == id)
                return held;
        }
        return nullptr;
    }
};

}  // namespace defaulters_test
