// A change pressed again after its answer was lost, on a scripted service that keeps no keys: the
// screen first looks for it in the reloaded list; found, it is saved and nothing is sent again;
// not found, the list's checks hold and the kept change goes again under its key.
#include "features/billing/invoice_editor_state.h"
#include "features/parties/party_form_controller.h"
#include "state/change_intent.h"
#include "support/api_failure.h"
#include "support/shown_text.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {
namespace {

using billing::InvoiceEditorPageState;
using billing::SaveStart;
using testing_support::apiFailureOf;

class ResendLookup : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        customers = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Asha"}, {"phone", "9876543210"}},
                               QJsonObject{{"_id", remoteId(2)}, {"name", "Ravi"}, {"phone", "9123400000"}}};
        products = QJsonArray{QJsonObject{{"_id", remoteId(3)}, {"name", "Soap"}, {"stock", 10}, {"price", 35}}};
        serveMember("/customers", "customers", &customers);
        serveMember("/bills", "bills", &bills);
        serveMember("/products", "products", &products);
        runSync(store->refresh());
    }

    // A change the service carries out and whose answer it drops: `carry` puts its record in the
    // lists, as the service did.
    void carryOutAndDrop(const QByteArray& method, const QString& path, std::function<void(const QJsonObject&)> carry)
    {
        serve(method, path, [carry](const FakeRequest& request) {
            carry(request.json());
            return FakeResponse::drop();
        });
    }

    QList<QByteArray> keysOf(const QByteArray& method, const QString& path) const
    {
        QList<QByteArray> keys;
        for (const FakeRequest& request : requestsTo(path)) {
            if (request.method == method)
                keys.append(request.header("Idempotency-Key"));
        }
        return keys;
    }

    std::shared_ptr<parties::PartyFormController> newCustomerForm(const QString& name, const QString& phone)
    {
        auto form = std::make_shared<parties::PartyFormController>(store, PartyKind::customer, nullptr);
        form->update([&](parties::PartyFields& f) {
            f.name = name;
            f.phone = phone;
            f.autoReminder = false;
        });
        return form;
    }

    QJsonArray customers;
    QJsonArray bills;
    QJsonArray products;
};

TEST_F(ResendLookup, ANewPartyFoundInTheReloadedListIsSavedAndOnlyOneNotFoundIsSentAgain)
{
    // Saved by the lost request: found by its name and phone.
    carryOutAndDrop("POST", "/customers", [this](QJsonObject saved) {
        saved.insert("_id", remoteId(5));
        customers.append(saved);
    });
    auto form = newCustomerForm(QStringLiteral("Meena"), QStringLiteral("9000011111"));
    EXPECT_TRUE(apiFailureOf(form->submit()).outcomeUnknown());
    EXPECT_EQ(testing_support::shown(form->phoneError()), std::nullopt) << "the reloaded party is the form's own";
    const PartyPtr saved = runSync(form->submit());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id, remoteId(5));
    EXPECT_EQ(count("POST", "/customers"), 1);

    // Not saved by the lost request: sent again under its key.
    server.clearRequests();
    server.onSequence("POST", kApi + "/customers",
                      {FakeResponse::drop(), FakeResponse::ok(QJsonObject{{"customer", QJsonObject{{"_id", remoteId(6)}}}})});
    auto other = newCustomerForm(QStringLiteral("Kiran"), QStringLiteral("9000022222"));
    EXPECT_TRUE(apiFailureOf(other->submit()).outcomeUnknown());
    ASSERT_NE(runSync(other->submit()), nullptr);
    const QList<QByteArray> keys = keysOf("POST", "/customers");
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[1], keys[0]);
}

TEST_F(ResendLookup, APhoneTheReloadedListHoldsUnderAnotherNameIsStillRefused)
{
    // Another device saved the number meanwhile, under its own name.
    carryOutAndDrop("POST", "/customers", [this](const QJsonObject&) {
        customers.append(QJsonObject{{"_id", remoteId(7)}, {"name", "Farida"}, {"phone", "9000033333"}});
    });
    auto form = newCustomerForm(QStringLiteral("Meena"), QStringLiteral("9000033333"));
    EXPECT_TRUE(apiFailureOf(form->submit()).outcomeUnknown());
    EXPECT_EQ(runSync(form->submit()), nullptr);
    EXPECT_EQ(testing_support::shown(form->phoneError()), QStringLiteral("Already used by Farida in your customers"));
    EXPECT_EQ(count("POST", "/customers"), 1);
}

TEST_F(ResendLookup, ANewBillIsFoundByItsNumberAndPartyAndAnotherPartysNumberRefused)
{
    struct Case {
        const char* name;
        QString storedParty;  // the party of the bill the reloaded list holds under that number
        SaveStart::Outcome outcome;
    };
    const std::vector<Case> cases{
        {"saved by the lost request", remoteId(1), SaveStart::Outcome::saved},
        {"the number taken by another party's bill", remoteId(2), SaveStart::Outcome::refused},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bills = QJsonArray();
        server.clearRequests();
        carryOutAndDrop("POST", "/bills", [this, test](QJsonObject saved) {
            saved.insert("_id", remoteId(8));
            saved.insert("billNumber", saved.value("number"));
            saved.insert("customer", test.storedParty);
            bills.append(saved);
        });
        InvoiceEditorPageState state(store, std::nullopt, std::nullopt, false);
        state.chooseCustomer({remoteId(1), QStringLiteral("Asha")});
        state.lines.first().name = QStringLiteral("Rice");
        state.lines.first().rateText = QStringLiteral("120");

        const SaveStart first = state.beginSave(false);
        ASSERT_EQ(first.outcome, SaveStart::Outcome::ready);
        EXPECT_TRUE(apiFailureOf(store->saveBill(first.document, state.change())).outcomeUnknown());
        state.saveFailed(QStringLiteral("lost"));

        const SaveStart again = state.beginSave(false);
        EXPECT_EQ(again.outcome, test.outcome);
        if (test.outcome == SaveStart::Outcome::saved) {
            ASSERT_NE(again.document, nullptr);
            EXPECT_EQ(again.document->id, remoteId(8));
            EXPECT_FALSE(state.saving);
        } else {
            ASSERT_TRUE(state.numberError());
            EXPECT_EQ(state.numberError()->text, QStringLiteral("Number already used"));
        }
        EXPECT_EQ(count("POST", "/bills"), 1);
    }
}

TEST_F(ResendLookup, AStockMovementFoundInTheReloadedStockIsNotMadeAgain)
{
    const QString path = "/products/" + remoteId(3) + "/stock";
    struct Case {
        const char* name;
        bool add;
        bool carried;  // the lost request moved the stock
        int patches;   // requests in all after the second press
    };
    const std::vector<Case> cases{
        {"stock in, moved", true, true, 1},
        // 7 of 10 out, then 3 left: found, so the check of what is left does not refuse it.
        {"stock out, moved", false, true, 1},
        {"stock in, not moved", true, false, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        products = QJsonArray{QJsonObject{{"_id", remoteId(3)}, {"name", "Soap"}, {"stock", 10}, {"price", 35}}};
        runSync(store->refresh());
        server.clearRequests();
        auto calls = std::make_shared<int>(0);
        serve("PATCH", path, [this, test, calls](const FakeRequest& request) {
            const bool first = ++*calls == 1;
            if (test.carried && first) {
                QJsonObject product = products.at(0).toObject();
                const int quantity = request.json().value("quantity").toInt();
                product.insert("stock", product.value("stock").toInt() + (test.add ? quantity : -quantity));
                products = QJsonArray{product};
            }
            return first ? FakeResponse::drop() : FakeResponse::ok();
        });
        const auto change = std::make_shared<ChangeIntent>();  // what the stock dialog holds
        const StockAdjustment adjustment{.add = test.add, .note = QStringLiteral("count"), .productId = remoteId(3),
                                         .quantity = 7, .reason = QStringLiteral("Adjustment")};
        EXPECT_TRUE(apiFailureOf(store->adjustProductStock(adjustment, change)).outcomeUnknown());
        EXPECT_TRUE(runSync(store->adjustProductStock(adjustment, change)));
        const QList<QByteArray> keys = keysOf("PATCH", path);
        ASSERT_EQ(keys.size(), test.patches);
        if (keys.size() == 2)
            EXPECT_EQ(keys[1], keys[0]);
    }
}

}  // namespace
}  // namespace state_test
