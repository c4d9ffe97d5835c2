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
#include "support/lost_answer.h"
#include "support/shown_text.h"
#include "support/store_fixture.h"

#include <QJsonArray>

namespace state_test {
namespace {

using billing::CustomerChoice;
using billing::InvoiceEditorPageState;
using billing::SaveStart;
using testing_support::apiFailureOf;
using testing_support::Stored;

class ResendLookup : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        customers = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Asha"}, {"phone", "9876543210"}},
                               QJsonObject{{"_id", remoteId(2)}, {"name", "Ravi"}, {"phone", "9123400000"}}};
        products = QJsonArray{QJsonObject{{"_id", remoteId(3)}, {"name", "Soap"}, {"stock", 10}, {"price", 35}}};
        serveMember("/customers", "customers", &customers);
        serveMember("/suppliers", "suppliers", &suppliers);
        serveMember("/estimates", "estimates", &estimates);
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
    QJsonArray suppliers;
    QJsonArray bills;
    QJsonArray estimates;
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

// A copy of `record` under another id with `edit` made: a near miss of it, or a twin.
QJsonObject another(QJsonObject record, const QString& id, const std::function<void(QJsonObject&)>& edit = {})
{
    record.insert("_id", id);
    if (record.contains("ticketNumber"))  // what a ticket is told apart by
        record.insert("ticketNumber", "T-" + id.right(2));
    if (edit)
        edit(record);
    return record;
}

// The date-time text at `key` moved on by `days` and `seconds`, written as it was (a zone or none).
void shift(QJsonObject& record, const QString& key, int days, int seconds = 0)
{
    const QString text = record.value(key).toString();
    QDateTime moved = QDateTime::fromString(text, Qt::ISODateWithMs).addDays(days).addSecs(seconds);
    record.insert(key,
                  text.endsWith(QLatin1Char('Z')) ? moved.toString(Qt::ISODateWithMs)
                                                  : moved.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

void setParty(QJsonObject& record, const QString& partyId)
{
    QJsonObject party = record.value("party").toObject();
    party.insert("partyId", partyId);
    record.insert("party", party);
}

// A record like the one a press stored, with `edit` made, in `list` (none: the kind's own).
struct NearMiss {
    std::function<void(QJsonObject&)> edit;
    QJsonArray* list = nullptr;
};

TEST_F(ResendLookup, EveryKindOfNewRecordIsLookedForBeforeItIsSentAgain)
{
    const QString soap = remoteId(3);
    const QString ravi = remoteId(2);
    // One screen of each kind that makes a record, as the screen's own code presses it.
    struct Kind {
        const char* name;
        QByteArray method;
        QString path;
        QString answerKey;  // the saved record's key in the answer; empty: none
        QJsonArray* list;  // the list the reload reads
        // What the service stores of the request (the stock movement changes the product instead).
        std::function<QJsonObject(const FakeRequest&)> record;
        // Records another device made while the lost request was on its way, each the stored
        // record with one of the fields its look-up goes by changed.
        std::vector<NearMiss> nearMisses;
        std::function<std::function<bool()>()> open;  // opens the screen; gives its press
        // Whether the shop may hold two of them alike: then one made by another device before the
        // first press is in the list all along, and is never taken for the press's own.
        bool twins = true;
    };
    const auto stored = [](const QString& id) {
        return [id](const FakeRequest& request) { return another(request.json(), id); };
    };
    const auto account = AccountStore::create();
    std::vector<Kind> kinds{
        {"entry",
         "POST",
         "/transactions",
         "transaction",
         &entries,
         stored(remoteId(20)),
         {{[&](QJsonObject& r) { setParty(r, ravi); }},
          {[](QJsonObject& r) { r.insert("totalAmount", 432.2); }},
          {[](QJsonObject& r) { r.insert("type", r.value("type") == "debit" ? "credit" : "debit"); }},
          {[](QJsonObject& r) { r.insert("remark", "wheat"); }},
          {[](QJsonObject& r) { shift(r, "transactionDate", 0, 60); }}},
         [this] {
             auto form =
                 std::make_shared<transactions::TxFormController>(store, TxCategory::simple, nullptr, remoteId(1));
             form->setAmountText(QStringLiteral("432.10"));
             form->setNoteText(QStringLiteral("rice"));
             return std::function<bool()>([form] { return runSync(form->submit()); });
         }},
        {"product",
         "POST",
         "/products",
         "product",
         &products,
         stored(remoteId(21)),
         {{[](QJsonObject& r) { r.insert("name", "Dal Gold"); }}, {[](QJsonObject& r) {
              r.insert("price", 96);
              r.insert("rate", 96);
          }}},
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
        {"reminder",
         "POST",
         "/reminders",
         "reminder",
         &reminders,
         stored(remoteId(22)),
         {{[&](QJsonObject& r) { setParty(r, ravi); }},
          {[](QJsonObject& r) { r.insert("amount", 251); }},
          {[](QJsonObject& r) { shift(r, "scheduledAt", 1); }}},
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
        {"scheduled payment",
         "POST",
         "/payments",
         "payment",
         &payments,
         stored(remoteId(23)),
         {{[&](QJsonObject& r) { setParty(r, ravi); }},
          {[](QJsonObject& r) { r.insert("amount", 322); }},
          {[](QJsonObject& r) { r.insert("type", "paid"); }},
          {[](QJsonObject& r) { r.insert("paymentMode", "cash"); }},
          {[](QJsonObject& r) { shift(r, "scheduledAt", 1); }}},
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
        {"defaulter report",
         "POST",
         "/defaulters",
         "defaulter",
         &defaulters,
         stored(remoteId(24)),
         {{[&](QJsonObject& r) { r.insert("customer", ravi); }}, {[](QJsonObject& r) { r.insert("dueAmount", 701); }}},
         [this] {
             auto draft = std::make_shared<defaulters::DeclareDraft>(store, remoteId(1));
             draft->setAmountText(QStringLiteral("700"));
             draft->setDaysText(QStringLiteral("40"));
             return std::function<bool()>([draft] { return runSync(draft->submit()) != nullptr; });
         }},
        {"ticket",
         "POST",
         "/support",
         "ticket",
         &tickets,
         [](const FakeRequest& request) {
             QJsonObject ticket{{"_id", remoteId(25)}, {"ticketNumber", "T-25"}, {"status", "open"}};
             for (const auto& part : request.parts) {
                 if (part.name == QLatin1String("subject") || part.name == QLatin1String("description"))
                     ticket.insert(part.name, QString::fromUtf8(part.bytes));
             }
             return ticket;
         },
         {{[](QJsonObject& r) { r.insert("subject", "Crash at start"); }},
          {[](QJsonObject& r) { r.insert("description", "It freezes"); }}},
         [account] {
             const auto change = std::make_shared<ChangeIntent>();  // what the ticket form holds
             return std::function<bool()>([account, change] {
                 return runSync(account->createTicket({}, QStringLiteral("Technical Bug"), QStringLiteral("It crashes"),
                                                      QStringLiteral("Crash"), change)) != nullptr;
             });
         }},
        {"party",
         "POST",
         "/customers",
         "customer",
         &customers,
         stored(remoteId(26)),
         {{[](QJsonObject& r) { r.insert("phone", "9000011112"); }},
          // A supplier of the same name and number: another kind of party.
          {[](QJsonObject&) {}, &suppliers}},
         [this] {
             auto form = newCustomerForm(QStringLiteral("Meena"), QStringLiteral("9000011111"));
             return std::function<bool()>([form] { return runSync(form->submit()) != nullptr; });
         },
         false},
        {"bill",
         "POST",
         "/bills",
         "bill",
         &bills,
         [](const FakeRequest& request) {
             QJsonObject saved = another(request.json(), remoteId(27));
             saved.insert("billNumber", saved.value("number"));
             return saved;
         },
         {{[](QJsonObject& r) {
             r.insert("number", "INV-OTHER");
             r.insert("billNumber", "INV-OTHER");
         }}},
         [this] {
             auto state = std::make_shared<InvoiceEditorPageState>(store, std::nullopt, std::nullopt, false);
             state->chooseCustomer({remoteId(1), QStringLiteral("Asha")});
             state->lines.first().name = QStringLiteral("Rice");
             state->lines.first().rateText = QStringLiteral("120");
             return std::function<bool()>([this, state] {
                 // What the editor does at a press: the lists read afresh after a lost answer first.
                 runSync(resend::readAfresh(store, state->change()));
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
         },
         false},
        {"stock",
         "PATCH",
         "/products/" + soap + "/stock",
         QString(),
         &products,
         nullptr,
         {},
         [this, soap] {
             const auto change = std::make_shared<ChangeIntent>();  // what the stock dialog holds
             return std::function<bool()>([this, change, soap] {
                 return runSync(store->adjustProductStock(
                     {.add = true, .productId = soap, .quantity = 4, .reason = QStringLiteral("Purchase")}, change));
             });
         },
         false},
    };
    // The stock movement's service adds to the product's stock.
    const auto carry = [this](const Kind& kind, const FakeRequest& request) {
        if (kind.record) {
            kind.list->append(kind.record(request));
            return;
        }
        QJsonObject product = products.at(0).toObject();
        product.insert("stock", product.value("stock").toInt() + request.json().value("quantity").toInt());
        products.replace(0, product);
    };
    const QJsonArray startProducts = products;
    const QJsonArray startCustomers = customers;
    for (const Kind& kind : kinds) {
        for (const Stored when : testing_support::kEveryStored) {
            SCOPED_TRACE(std::string(kind.name) + ", " + testing_support::storedLabel(when));
            products = startProducts;
            customers = startCustomers;
            for (QJsonArray* list : {&bills, &entries, &reminders, &payments, &defaulters, &tickets, &suppliers})
                *list = QJsonArray();
            runSync(store->refresh());
            runSync(account->loadAccount());
            if (kind.twins) {
                // Made by another device before the press, as the press will make it.
                serve(kind.method, kind.path, [&](const FakeRequest& request) {
                    const QJsonObject twin = another(kind.record(request), remoteId(40));
                    kind.list->append(twin);
                    return FakeResponse::ok(QJsonObject{{kind.answerKey, twin}});
                });
                const qsizetype before = kind.list->size();
                ASSERT_TRUE(pressed(kind.open()));
                ASSERT_EQ(kind.list->size(), before + 1);
            }
            server.clearRequests();
            auto first = std::make_shared<FakeRequest>();
            serve(kind.method, kind.path,
                  testing_support::losingTheFirstAnswer(
                      when, first,
                      [&](const FakeRequest& request) {
                          carry(kind, request);
                          if (kind.answerKey.isEmpty())
                              return FakeResponse::ok();
                          return FakeResponse::ok(QJsonObject{{kind.answerKey, kind.list->last()}});
                      },
                      [&](const FakeRequest& request) {
                          // Another device's records while the request is on its way: none is this one.
                          int id = 50;
                          for (const NearMiss& miss : kind.nearMisses)
                              (miss.list ? miss.list : kind.list)
                                  ->append(another(kind.record(request), remoteId(id++), miss.edit));
                      }));
            const std::function<bool()> press = kind.open();
            EXPECT_FALSE(pressed(press)) << "the first press's answer is lost";
            // The service finishes the change only after the client's reload that followed the loss.
            if (when == Stored::afterTheClientGaveUp)
                carry(kind, *first);
            EXPECT_TRUE(pressed(press)) << "the second press ends saved";
            const QList<QByteArray> keys = keysOf(kind.method, kind.path);
            ASSERT_EQ(keys.size(), when == Stored::never ? 2 : 1);
            if (when == Stored::never)
                EXPECT_EQ(keys[1], keys[0]) << "sent again under its key";
            EXPECT_FALSE(store->error()) << "no warning stays once the change is saved";
        }
    }
}

// A declaration pressed again after its answer was lost, its amount edited meanwhile: the report
// that was sent is looked for as it was sent; found (or, not there, sent again under its key) it is
// the one report, and the press updates it to the amount as it is now. Unedited, nothing more goes.
TEST_F(ResendLookup, ADeclarationPressedAgainWithAnEditedAmountLeavesOneActiveReportWithThatAmount)
{
    const QString id = remoteId(24);
    serve("PUT", "/defaulters/" + id, [this, id](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", id);
        for (qsizetype i = 0; i < defaulters.size(); ++i) {
            if (defaulters[i].toObject().value("_id") == id)
                defaulters.replace(i, saved);
        }
        return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
    });
    for (const bool edited : {true, false}) {
        for (const Stored when : testing_support::kEveryStored) {
            SCOPED_TRACE(std::string(edited ? "edited" : "unchanged") + ", " + testing_support::storedLabel(when));
            defaulters = QJsonArray();
            runSync(store->refresh());
            server.clearRequests();
            const auto declare = [this, id](const FakeRequest& request) {
                const QJsonObject saved = another(request.json(), id);
                defaulters.append(saved);
                return FakeResponse::ok(QJsonObject{{"defaulter", saved}});
            };
            auto first = std::make_shared<FakeRequest>();
            serve("POST", "/defaulters", testing_support::losingTheFirstAnswer(when, first, declare));
            auto draft = std::make_shared<defaulters::DeclareDraft>(store, remoteId(1));
            draft->setAmountText(QStringLiteral("700"));
            EXPECT_TRUE(apiFailureOf(draft->submit()).outcomeUnknown());
            if (when == Stored::afterTheClientGaveUp)
                declare(*first);
            if (edited)
                draft->setAmountText(QStringLiteral("900"));
            const DefaulterPtr saved = runSync(draft->submit());
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->id, id);

            const QList<QByteArray> posts = keysOf("POST", "/defaulters");
            ASSERT_EQ(posts.size(), when == Stored::never ? 2 : 1);
            if (when == Stored::never)
                EXPECT_EQ(posts[1], posts[0]) << "the report as it was sent, under its key";
            EXPECT_EQ(count("PUT", "/defaulters/" + id), edited ? 1 : 0);
            runSync(store->refresh());
            int active = 0;
            for (const DefaulterPtr& report : store->defaulters()) {
                if (report->partyId == remoteId(1) && report->status == QLatin1String("Active")) {
                    ++active;
                    EXPECT_EQ(report->dueAmount, edited ? 900 : 700);
                }
            }
            EXPECT_EQ(active, 1);
            EXPECT_FALSE(store->error());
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
    const CustomerChoice asha{remoteId(1), QStringLiteral("Asha")};
    const CustomerChoice walkIn{std::nullopt, QStringLiteral("Kiran")};
    struct Case {
        const char* name;
        CustomerChoice chosen;  // whom the form's bill is for
        // What the reloaded list holds under that number: its party (none: a walk-in's, by name).
        std::optional<QString> storedParty;
        QString storedName;
        bool storedEstimate;
        SaveStart::Outcome outcome;
    };
    const std::vector<Case> cases{
        {"saved by the lost request", asha, remoteId(1), QString(), false, SaveStart::Outcome::saved},
        {"the number taken by another party's bill", asha, remoteId(2), QString(), false, SaveStart::Outcome::refused},
        {"the number taken by the party's estimate", asha, remoteId(1), QString(), true, SaveStart::Outcome::refused},
        {"a walk-in's, saved by the lost request", walkIn, std::nullopt, QStringLiteral("Kiran"), false,
         SaveStart::Outcome::saved},
        {"the number taken by another walk-in's bill", walkIn, std::nullopt, QStringLiteral("Farida"), false,
         SaveStart::Outcome::refused},
        {"the number taken by a ledger customer's bill", walkIn, remoteId(1), QStringLiteral("Kiran"), false,
         SaveStart::Outcome::refused},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bills = QJsonArray();
        estimates = QJsonArray();
        server.clearRequests();
        carryOutAndDrop("POST", "/bills", [this, test](QJsonObject saved) {
            saved.insert("_id", remoteId(8));
            if (test.storedEstimate) {
                saved.insert("estimateNumber", saved.value("number"));
                saved.remove("billNumber");
            } else {
                saved.insert("billNumber", saved.value("number"));
            }
            saved.remove("customer");
            if (test.storedParty)
                saved.insert("customer", *test.storedParty);
            saved.insert("partyName", test.storedName);
            (test.storedEstimate ? estimates : bills).append(saved);
        });
        InvoiceEditorPageState state(store, std::nullopt, std::nullopt, false);
        state.chooseCustomer(test.chosen);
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
