// A change pressed again after its answer was lost, on a scripted service that keeps no keys: the
// screen first looks for it in the reloaded list; found, it is saved and nothing is sent again;
// not found, the list's checks hold and the kept change goes again under its key.
#include "features/billing/invoice_editor_state.h"
#include "features/defaulters/declare_draft.h"
#include "features/parties/party_form_controller.h"
#include "features/products/product_draft.h"
#include "features/transactions/tx_form_controller.h"
#include "state/account_store.h"
#include "state/change_intent.h"
#include "state/resend_lookup.h"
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
        serveMember("/transactions", "transactions", &entries);
        serveMember("/reminders", "reminders", &reminders);
        serveMember("/payments", "payments", &payments);
        serveMember("/defaulters", "defaulters", &defaulters);
        serveMember("/support", "tickets", &tickets);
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
    QJsonArray entries;
    QJsonArray reminders;
    QJsonArray payments;
    QJsonArray defaulters;
    QJsonArray tickets;
};

// The press of a screen: true when it ended saved, false when it failed or refused.
template <typename Press>
bool pressed(Press press)
{
    try {
        return press();
    } catch (const std::exception&) {
        return false;
    }
}

TEST_F(ResendLookup, EveryKindOfNewRecordIsLookedForBeforeItIsSentAgain)
{
    const QString soap = remoteId(3);
    // One screen of each kind that makes a record, as the screen's own code presses it.
    struct Kind {
        const char* name;
        QByteArray method;
        QString path;
        QString answerKey;  // the saved record's key in the answer; empty: none
        QJsonArray* list;  // the list the reload reads
        // What the service stores of the request (the stock movement changes the product instead).
        std::function<void(const FakeRequest&)> carry;
        std::function<std::function<bool()>()> open;  // opens the screen; gives its press
    };
    const auto append = [](QJsonArray* list, const QString& id) {
        return [list, id](const FakeRequest& request) {
            QJsonObject record = request.json();
            record.insert("_id", id);
            list->append(record);
        };
    };
    const auto account = AccountStore::create();
    const std::vector<Kind> kinds{
        {"entry", "POST", "/transactions", "transaction", &entries, append(&entries, remoteId(20)),
         [this] {
             auto form =
                 std::make_shared<transactions::TxFormController>(store, TxCategory::simple, nullptr, remoteId(1));
             form->setAmountText(QStringLiteral("432.10"));
             form->setNoteText(QStringLiteral("rice"));
             return std::function<bool()>([form] { return runSync(form->submit()); });
         }},
        {"product", "POST", "/products", "product", &products, append(&products, remoteId(21)),
         [this] {
             auto draft = std::make_shared<products::ProductDraft>(store, nullptr);
             draft->update([](products::ProductFields& f) {
                 f.name = QStringLiteral("Dal");
                 f.salePrice = QStringLiteral("95");
             });
             return std::function<bool()>([draft] {
                 runSync(products::ProductDraft::save(draft));
                 return draft->saved() != nullptr;
             });
         }},
        {"reminder", "POST", "/reminders", "reminder", &reminders, append(&reminders, remoteId(22)),
         [this] {
             const auto change = std::make_shared<ChangeIntent>();  // what the sheet holds
             const QDateTime due(QDate(2026, 5, 4), QTime(0, 0));
             const QJsonObject input{{"party", remoteId(1)}, {"day", "2026-05-04"}, {"amount", "250"}};
             return std::function<bool()>([this, change, due, input] {
                 auto reminder = std::make_shared<DemoReminder>(due, store->nextId(), QStringLiteral("Call back"),
                                                                remoteId(1), 250);
                 return runSync(resend::saveNewReminder(store, reminder, input, change)) != nullptr;
             });
         }},
        {"scheduled payment", "POST", "/payments", "payment", &payments, append(&payments, remoteId(23)),
         [this] {
             const auto change = std::make_shared<ChangeIntent>();  // what the schedule sheet holds
             const QJsonObject input{{"party", remoteId(1)}, {"day", "2026-05-04"}, {"amount", "321"}};
             return std::function<bool()>([this, change, input] {
                 auto payment = std::make_shared<DemoPayment>();
                 payment->id = store->nextId();
                 payment->partyId = remoteId(1);
                 payment->amount = 321;
                 payment->date = QDateTime(QDate(2026, 5, 4), QTime(0, 0));
                 payment->direction = QStringLiteral("Received");
                 payment->mode = QStringLiteral("UPI");
                 payment->status = QStringLiteral("Scheduled");
                 return runSync(resend::saveNewPayment(store, payment, input, change)) != nullptr;
             });
         }},
        {"defaulter report", "POST", "/defaulters", "defaulter", &defaulters, append(&defaulters, remoteId(24)),
         [this] {
             auto draft = std::make_shared<defaulters::DeclareDraft>(store, remoteId(1));
             draft->setAmountText(QStringLiteral("700"));
             draft->setDaysText(QStringLiteral("40"));
             return std::function<bool()>([draft] { return runSync(draft->submit()) != nullptr; });
         }},
        {"ticket", "POST", "/support", "ticket", &tickets,
         [this](const FakeRequest& request) {
             QJsonObject ticket{{"_id", remoteId(25)}, {"ticketNumber", "T-25"}, {"status", "open"}};
             for (const auto& part : request.parts) {
                 if (part.name == QLatin1String("subject") || part.name == QLatin1String("description"))
                     ticket.insert(part.name, QString::fromUtf8(part.bytes));
             }
             tickets.append(ticket);
         },
         [account] {
             const auto change = std::make_shared<ChangeIntent>();  // what the ticket form holds
             return std::function<bool()>([account, change] {
                 return runSync(account->createTicket({}, QStringLiteral("Technical Bug"), QStringLiteral("It crashes"),
                                                      QStringLiteral("Crash"), change)) != nullptr;
             });
         }},
        {"party", "POST", "/customers", "customer", &customers, append(&customers, remoteId(26)),
         [this] {
             auto form = newCustomerForm(QStringLiteral("Meena"), QStringLiteral("9000011111"));
             return std::function<bool()>([form] { return runSync(form->submit()) != nullptr; });
         }},
        {"bill", "POST", "/bills", "bill", &bills,
         [this](const FakeRequest& request) {
             QJsonObject saved = request.json();
             saved.insert("_id", remoteId(27));
             saved.insert("billNumber", saved.value("number"));
             bills.append(saved);
         },
         [this] {
             auto state = std::make_shared<InvoiceEditorPageState>(store, std::nullopt, std::nullopt, false);
             state->chooseCustomer({remoteId(1), QStringLiteral("Asha")});
             state->lines.first().name = QStringLiteral("Rice");
             state->lines.first().rateText = QStringLiteral("120");
             return std::function<bool()>([this, state] {
                 const SaveStart start = state->beginSave(false);
                 if (start.outcome != SaveStart::Outcome::ready)
                     return start.outcome == SaveStart::Outcome::saved;
                 try {
                     runSync(store->saveBill(start.document, state->change()));
                 } catch (const std::exception& failure) {
                     state->saveFailed(QString::fromUtf8(failure.what()));
                     throw;
                 }
                 return true;
             });
         }},
        {"stock", "PATCH", "/products/" + soap + "/stock", QString(), &products,
         [this](const FakeRequest& request) {
             QJsonObject product = products.at(0).toObject();
             product.insert("stock", product.value("stock").toInt() + request.json().value("quantity").toInt());
             products.replace(0, product);
         },
         [this, soap] {
             const auto change = std::make_shared<ChangeIntent>();  // what the stock dialog holds
             return std::function<bool()>([this, change, soap] {
                 return runSync(store->adjustProductStock(
                     {.add = true, .productId = soap, .quantity = 4, .reason = QStringLiteral("Purchase")}, change));
             });
         }},
    };
    const QJsonArray startProducts = products;
    const QJsonArray startCustomers = customers;
    for (const Kind& kind : kinds) {
        for (const bool stored : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (stored ? ", stored by the lost request" : ", not stored"));
            products = startProducts;
            customers = startCustomers;
            for (QJsonArray* list : {&bills, &entries, &reminders, &payments, &defaulters, &tickets})
                *list = QJsonArray();
            runSync(store->refresh());
            server.clearRequests();
            auto calls = std::make_shared<int>(0);
            serve(kind.method, kind.path, [&kind, stored, calls](const FakeRequest& request) {
                const bool first = ++*calls == 1;
                if (first && !stored)
                    return FakeResponse::drop();
                kind.carry(request);
                if (first)
                    return FakeResponse::drop();
                if (kind.answerKey.isEmpty())
                    return FakeResponse::ok();
                return FakeResponse::ok(QJsonObject{{kind.answerKey, kind.list->last()}});
            });
            const std::function<bool()> press = kind.open();
            EXPECT_FALSE(pressed(press)) << "the first press's answer is lost";
            EXPECT_TRUE(pressed(press)) << "the second press ends saved";
            const QList<QByteArray> keys = keysOf(kind.method, kind.path);
            ASSERT_EQ(keys.size(), stored ? 1 : 2);
            if (!stored)
                EXPECT_EQ(keys[1], keys[0]) << "sent again under its key";
            EXPECT_FALSE(store->error()) << "no warning stays once the change is saved";
        }
    }
}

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
    server.onSequence(
        "POST", kApi + "/customers",
        {FakeResponse::drop(), FakeResponse::ok(QJsonObject{{"customer", QJsonObject{{"_id", remoteId(6)}}}})});
    auto other = newCustomerForm(QStringLiteral("Kiran"), QStringLiteral("9000022222"));
    EXPECT_TRUE(apiFailureOf(other->submit()).outcomeUnknown());
    ASSERT_NE(runSync(other->submit()), nullptr);
    const QList<QByteArray> keys = keysOf("POST", "/customers");
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[1], keys[0]);
}

// The service answers a keyed repeat whose record was deleted since with 404 and its text for the
// kind: that is an answer, so the screen shows it and its next press is a new change.
TEST_F(ResendLookup, AKeyedRepeatAnsweredNotFoundShowsTheServicesTextAndTheNextPressIsANewChange)
{
    auto calls = std::make_shared<int>(0);
    serve("POST", "/customers", [this, calls](const FakeRequest& request) {
        ++*calls;
        if (*calls == 1)
            return FakeResponse::drop();
        if (*calls == 2)
            return FakeResponse::json(
                404, QJsonObject{{"success", false}, {"message", "Customer not found."}, {"code", "NOT_FOUND"}});
        QJsonObject saved = request.json();
        saved.insert("_id", remoteId(5));
        customers.append(saved);
        return FakeResponse::ok(QJsonObject{{"customer", saved}});
    });
    auto form = newCustomerForm(QStringLiteral("Meena"), QStringLiteral("9000011111"));
    EXPECT_TRUE(apiFailureOf(form->submit()).outcomeUnknown());
    const ApiException refused = apiFailureOf(form->submit());
    EXPECT_EQ(refused.status(), 404);
    EXPECT_EQ(refused.message(), QStringLiteral("Customer not found."));  // what the press's toast shows
    EXPECT_EQ(store->error(), QStringLiteral("Customer not found."));
    ASSERT_NE(runSync(form->submit()), nullptr);
    const QList<QByteArray> keys = keysOf("POST", "/customers");
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[1], keys[0]) << "the repeat of the lost change";
    EXPECT_NE(keys[2], keys[1]) << "a new change after the answer";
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
        int patches;  // requests in all after the second press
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
        const StockAdjustment adjustment{.add = test.add,
                                         .note = QStringLiteral("count"),
                                         .productId = remoteId(3),
                                         .quantity = 7,
                                         .reason = QStringLiteral("Adjustment")};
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
