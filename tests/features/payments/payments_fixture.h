#pragma once

// A small shop on the scripted service for the payment screens: its lists are members the test
// fills, payments and reminders posted to it come back in the next reload, and the screens open
// in a shown main window with its overlay layer.
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"

#include "state/payment_profile.h"
#include "state/payment_service.h"
#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

namespace payments_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

inline QJsonObject customer(const QString& id, const QString& name, double balance = 0)
{
    return QJsonObject{{"_id", id}, {"name", name}, {"phone", "9876543210"}, {"balance", balance}};
}

inline QJsonObject supplier(const QString& id, const QString& name, double balance = 0)
{
    return QJsonObject{{"_id", id}, {"name", name}, {"phone", "9123456780"}, {"balance", balance}};
}

// A payment as the service stores it. `status` and `type` are wire values.
inline QJsonObject payment(const QString& id, const QString& partyId, double amount, const QString& type,
                           const QString& status, const QString& mode, const QString& when)
{
    QJsonObject p{{"_id", id},        {"party", QJsonObject{{"partyId", partyId}}},
                  {"amount", amount}, {"type", type},
                  {"status", status}, {"paymentMode", mode},
                  {"createdAt", when}};
    if (status == QLatin1String("completed"))
        p.insert("paidAt", when);
    return p;
}

class PaymentsFixture : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        AppToast::setLifetime(std::chrono::seconds(60));
        PaymentProfile::instance().load(QJsonObject());
        PaymentService::clear();
        // Saves answer with the record, which the next reload brings.
        serve("POST", "/payments", [this](const FakeRequest& request) {
            QJsonObject record = request.json();
            record.insert("_id", remoteId(++lastId));
            payments.append(record);
            return FakeResponse::ok(QJsonObject{{"payment", record}});
        });
        serve("POST", "/reminders", [this](const FakeRequest& request) {
            QJsonObject record = request.json();
            record.insert("_id", remoteId(++lastId));
            record.insert("status", "pending");
            reminders.append(record);
            return FakeResponse::ok(QJsonObject{{"reminder", record}});
        });
        // The shop's profile echoes what was put; the account's reload reads it back.
        serve("PUT", "/profile/business", [this](const FakeRequest& request) {
            const QJsonObject body = request.json();
            for (auto it = body.begin(); it != body.end(); ++it)
                business.insert(it.key(), it.value());
            return FakeResponse::ok(QJsonObject{{"business", business}});
        });
        serve("GET", "/profile", [this](const FakeRequest&) {
            return FakeResponse::ok(
                QJsonObject{{"business", business}, {"user", QJsonObject{{"phone", "9000000000"}}}});
        });
    }

    void TearDown() override
    {
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1500));
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        PaymentProfile::instance().load(QJsonObject());
        StoreTest::TearDown();
    }

    void serveStoreStart() override
    {
        StoreTest::serveStoreStart();
        serveMember("/customers", "customers", &customers);
        serveMember("/suppliers", "suppliers", &suppliers);
        serveMember("/payments", "payments", &payments);
        serveMember("/reminders", "reminders", &reminders);
    }

    void reload() { runSync(store->refresh()); }

    // The shop's UPI id, bank account or both, as the profile holds them.
    void setProfile(const QString& upi, bool bank)
    {
        business = QJsonObject{{"upiId", upi}};
        if (bank)
            business.insert("bankDetails",
                            QJsonObject{{"accountHolderName", "Asha Devi"},
                                        {"accountNumber", "123456789012"},
                                        {"ifsc", "HDFC0001234"},
                                        {"bankName", "HDFC Bank"}});
        PaymentProfile::instance().load(business);
    }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }

    // The body of the topmost sheet or dialog, once it is open.
    template <typename Body>
    Body* openBody() const
    {
        return openOverlayBody<Body>(w.layer);
    }

    // The button of the topmost overlay with this (English) label.
    AppButton* buttonLabelled(const QString& label) const
    {
        OverlayRoute* route = topRoute();
        if (!route)
            return nullptr;
        for (AppButton* button : route->findChildren<AppButton*>()) {
            if (button->label() == label)
                return button;
        }
        return nullptr;
    }

    // Presses the confirming button of the confirmation on top.
    void confirm(const QString& label)
    {
        AppButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (button = buttonLabelled(label)) != nullptr; })) << qPrintable(label);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Chooses the item shown as `label` from a drop-down's menu, as a click does.
    void choose(DropdownField* field, const QString& label)
    {
        const int row = int(field->itemLabels().indexOf(label));
        ASSERT_GE(row, 0) << qPrintable(label);
        QTest::mouseClick(field->frame(), Qt::LeftButton);
        ChoiceList* list = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            OverlayRoute* route = topRoute();
            list = route ? route->findChild<ChoiceList*>() : nullptr;
            return list != nullptr;
        }));
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        // The choice lands once the menu's route has handed its result back.
        ASSERT_TRUE(spinUntil([&] { return !field->isOpen(); }, milliseconds(2000)));
    }

    QStringList toasts(ToastTone tone) const
    {
        QStringList messages;
        for (const ToastData& toast : AppToast::items()) {
            if (toast.tone == tone)
                messages.append(toast.message.shown());
        }
        return messages;
    }

    int lastId = 100;
    QJsonArray customers;
    QJsonArray suppliers;
    QJsonArray payments;
    QJsonArray reminders;
    QJsonObject business;
    MainWindow w;
};

}  // namespace payments_test
