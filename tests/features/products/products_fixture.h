/*
 * Keeps the service's catalogue in two JSON arrays that the tests fill and the GET handlers read.
 * A test edits them and calls reload(), which has the store fetch them again; the POST handler and
 * the one from servePut() write to the same products array, so a later fetch returns what was
 * saved. No handler here changes movements. The other helpers find and press controls in the
 * overlay layer of w, and TearDown() closes the overlays before the base fixture is taken down.
 */
#pragma once

// A small catalogue on the scripted service for the product screens: the products and stock
// movements are members the test fills, saves and stock changes come back in the next reload, and
// the screens open in a shown main window with its overlay layer.
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/platform_doubles.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"
#include "support/toast_texts.h"

#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace products_test {

using namespace state_test;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

// A product as the service stores it; `extra` is laid over the defaults.
inline QJsonObject productJson(const QString& id, const QString& name, double price, qint64 stock,
                               const QJsonObject& extra = {})
{
    QJsonObject p{{"_id", id},          {"name", name}, {"category", "Grocery"}, {"price", price},    {"stock", stock},
                  {"lowStockAlert", 5}, {"unit", "kg"}, {"gstRate", 0},          {"trackStock", true}};
    // insert() replaces a key that is already there, so {"trackStock", false} beats the default
    // true, while a new key such as "barcode" is simply added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

inline QJsonObject movementJson(const QString& productId, qint64 quantity, qint64 before, const QString& reason,
                                const QString& when, const QString& note = {})
{
    // Size and direction are stored apart: quantity -4 with 10 before gives quantity 4, type "out"
    // and newStock 6. Zero counts as "in".
    return QJsonObject{{"product", productId},
                       {"quantity", std::abs(quantity)},
                       {"type", quantity < 0 ? "out" : "in"},
                       {"previousStock", before},
                       {"newStock", before + quantity},
                       {"reason", reason},
                       {"createdAt", when},
                       {"note", note}};
}

class ProductsFixture : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Tests read toasts after waiting for other things, so a toast must outlive the test's
        // steps.
        AppToast::setLifetime(std::chrono::seconds(60));
        serve("POST", "/products", [this](const FakeRequest& request) {
            QJsonObject record = request.json();
            // Counts on from 100, so the first created product gets remoteId(101), clear of the
            // small numbers the tests use for their own rows.
            record.insert("_id", remoteId(++lastId));
            // True for an explicit null, not for a missing key: a body with a null barcode gets
            // MNT101, one without the key stays without.
            if (record.value("barcode").isNull())
                record.insert("barcode", QStringLiteral("MNT%1").arg(lastId));
            products.append(record);
            return FakeResponse::ok(QJsonObject{{"product", record}});
        });
    }

    void TearDown() override
    {
        // Goes first, while what StoreTest set up still exists for the open dialogs.
        closeAllOverlays(w);
        StoreTest::TearDown();
    }

    void serveStoreStart() override
    {
        StoreTest::serveStoreStart();
        // The lambda reads the array when the request comes in, so a test can refill it without
        // serving the route again. Everything fits page 1; later pages are empty, which ends the
        // paging.
        serve("GET", "/products", [this](const FakeRequest& request) {
            return FakeResponse::ok(QJsonObject{{"products", pageOf(request) <= 1 ? products : QJsonArray()}});
        });
        serve("GET", "/products/stock-report", [this](const FakeRequest& request) {
            return FakeResponse::ok(QJsonObject{{"movements", pageOf(request) <= 1 ? movements : QJsonArray()}});
        });
    }

    void reload() { runSync(store->refresh()); }

    // The record of the catalogue with this id.
    QJsonObject record(const QString& id) const
    {
        for (const QJsonValue& value : products) {
            if (value.toObject().value("_id").toString() == id)
                return value.toObject();
        }
        // An empty object means no such id. A PUT to an unknown id therefore answers with just the
        // fields sent and stores nothing.
        return {};
    }

    // PUT /products/<id> keeps what was put (JSON or multipart); answers with the record.
    void servePut(const QString& id, FakeResponse failure = FakeResponse::ok())
    {
        // A status of 400 or more turns the route into a refusal that leaves the catalogue alone.
        // With a lower status the normal answer below is sent instead of this response.
        const bool fails = failure.status >= 400;
        serve("PUT", "/products/" + id, [this, id, fails, failure](const FakeRequest& request) {
            if (fails)
                return failure;
            QJsonObject updated = record(id);
            if (request.parts.isEmpty()) {
                const QJsonObject body = request.json();
                // Merged key by key, so fields the body leaves out keep their stored values.
                for (auto it = body.begin(); it != body.end(); ++it)
                    updated.insert(it.key(), it.value());
            } else {
                updated.insert("imageUrl", "http://127.0.0.1:9/uploads/" + request.parts.first().fileName);
            }
            // record() gave a copy, so the changed object has to be put back at its index.
            for (int i = 0; i < products.size(); ++i) {
                if (products[i].toObject().value("_id").toString() == id)
                    products[i] = updated;
            }
            return FakeResponse::ok(QJsonObject{{"product", updated}});
        });
    }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }

    template <typename Body>
    Body* openBody() const
    {
        return openOverlayBody<Body>(w.layer);
    }

    // The button of the topmost overlay with this object name.
    AppButton* overlayButton(const QString& name) const
    {
        OverlayRoute* route = topRoute();
        return route ? route->findChild<AppButton*>(name) : nullptr;
    }

    void confirm(const QString& label)
    {
        // The dialog may appear some event loop turns after the call that asked for it, so the
        // button is waited for.
        AppButton* button = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (button = topOverlayButton(w.layer, label)) != nullptr; }))
            << qPrintable(label);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void choose(DropdownField* field, const QString& label)
    {
        ASSERT_TRUE(chooseFromMenu(w.layer, field, label)) << qPrintable(label);
    }

    static QStringList toasts(ToastTone tone) { return testing_support::toastMessages(tone); }

    // The last request of that method to that path.
    FakeRequest lastRequest(const QByteArray& method, const QString& path) const
    {
        // The loop runs to the end so that a later match replaces an earlier one; with no match
        // the caller gets a default request.
        FakeRequest found;
        for (const FakeRequest& request : requestsTo(path)) {
            if (request.method == method)
                found = request;
        }
        return found;
    }

    int lastId = 100;
    QJsonArray products;
    QJsonArray movements;
    // Declared last, so it is destroyed first, while the arrays above still exist.
    MainWindow w;
};

}  // namespace products_test
