// Changes whose answer was lost, pressed again: the local service holds each request back past
// the client's time limit and carries it out afterwards; the second press (with a client that
// waits) must find the change the first one made, not make a second record.
#include "features/parties/party_form_controller.h"
#include "features/products/product_draft.h"
#include "features/transactions/tx_form_controller.h"
#include "api/api_client.h"
#include "core/state_error.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/change_intent.h"
#include "state/payment_service.h"
#include "platform/file_picker.h"
#include "platform/services.h"
#include "support/demo_shop_fixture.h"
#include "support/shown_text.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::runSync;

// Looked for inside the failure text and not compared with the whole of it, so a screen may put
// its own words around this message.
const QString kLost =
    QStringLiteral("The service may not have received this change. Check the list before trying again.");

// One screen of the case: a press of its save, and how many records of that save the service holds.
struct Screen {
    // Called twice for one Screen, so it must be repeatable and must keep whatever the screen
    // remembers between the two calls.
    std::function<QString()> press;  // the failure's text, empty on success
    std::function<int()> count;
};

// Turns a thrown std::exception into its text, and a run that returns into an empty string.
// Callers whose run can also end without saving check its result themselves.
template <typename F>
QString failureOf(F run)
{
    try {
        run();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
    return {};
}

// Runs against the local demo service with a real client. The tests switch the program's client
// between an impatient one and the fixture's own, which waits.
class LostAnswer : public testing_support::DemoShopTest {
protected:
    void SetUp() override
    {
        // Held back 2 s, past the impatient client's 1 s; reads are not held back.
        if (!openDemoShop({"--slow", "POST /customers", "--slow", "POST /transactions", "--slow", "PUT /transactions/*",
                           "--slow", "POST /products", "--slow", "PATCH /products/*/stock", "--slow", "POST /payments",
                           "--slow", "PUT /bills/*", "--slow-seconds", "2"}))
            return;
        // The tests set the program-wide client to objects that do not outlive them, so it is
        // cleared at the end. Registered only once the shop is open.
        undoAtTearDown([] { ApiClient::setInstance(nullptr); });
    }

    // A second client on the same session, giving up after `json` / `upload`.
    std::unique_ptr<ApiClient> impatient(std::chrono::milliseconds json, std::chrono::milliseconds upload)
    {
        // A copy of the fixture's limits with two of them replaced; the rest stay as they are for
        // the waiting client.
        ApiClient::Limits quick = limits;
        quick.json = json;
        quick.upload = upload;
        auto made = std::make_unique<ApiClient>(origin, storage, quick);
        // The new client starts from the tokens in the shared storage, so both clients act in one
        // session and a change sent by either reaches the same shop.
        runSync(made->restoreTokens());
        return made;
    }

    // The first customer in the store's order, or null when there is none.
    PartyPtr someCustomer() const
    {
        for (const PartyPtr& party : store->parties()) {
            if (party->kind == PartyKind::customer)
                return party;
        }
        return nullptr;
    }
};

TEST_F(LostAnswer, EachChangePressedAgainAfterItsAnswerWasLostExistsOnce)
{
    // SetUp returns early when the shop did not open, so the store is checked before anything
    // reads it.
    ASSERT_TRUE(store);
    const PartyPtr customer = someCustomer();
    ASSERT_NE(customer, nullptr);
    struct Case {
        const char* name;
        // Called once for each case. The form, draft or intent it makes is captured by the press
        // and so lives through both presses; building it inside the press would make the second
        // press a new change.
        std::function<Screen()> open;
        // The first press gives up on uploads only: the entry's own save gets its answer.
        bool uploadOnly = false;
    };
    const std::vector<Case> cases{
        {"a new customer",
         [&] {
             auto form = std::make_shared<parties::PartyFormController>(store, PartyKind::customer, nullptr);
             form->update([](parties::PartyFields& f) {
                 f.name = QStringLiteral("Retry Customer");
                 f.phone = QStringLiteral("9812345670");
                 f.autoReminder = false;
             });
             return Screen{[form] {
                               PartyPtr saved;
                               const QString failure = failureOf([&] { saved = runSync(form->submit()); });
                               // The condition covers both parts before the question mark. A saved
                               // party gives the empty text, a thrown failure gives its own text,
                               // and a submit that returns null without throwing gives "not
                               // saved".
                               return saved || !failure.isEmpty() ? failure : QStringLiteral("not saved");
                           },
                           [this] {
                               return countIn(store->parties(), [](const PartyPtr& p) {
                                   return p->name == QLatin1String("Retry Customer");
                               });
                           }};
         }},
        {"a new entry",
         [&] {
             auto form =
                 std::make_shared<transactions::TxFormController>(store, TxCategory::simple, nullptr, customer->id);
             form->setAmountText(QStringLiteral("432.10"));
             form->setNoteText(QStringLiteral("retry entry"));
             return Screen{[form] {
                               // This form reports a failed save by returning false, so the text
                               // comes from its saveError and not from an exception.
                               const bool saved = runSync(form->submit());
                               return saved
                                   ? QString()
                                   : testing_support::shown(form->saveError()).value_or(QStringLiteral("not saved"));
                           },
                           [this] {
                               return countIn(store->entries(), [](const EntryPtr& e) {
                                   return e->note == QLatin1String("retry entry");
                               });
                           }};
         }},
        {"an attachment",
         [&] {
             EntryPtr entry;
             for (const EntryPtr& e : store->entries()) {
                 // Keeps the first entry of the customer. The shop must have one, since the form
                 // below takes its party from the entry.
                 if (!entry && e->partyId == customer->id)
                     entry = e;
             }
             auto form =
                 std::make_shared<transactions::TxFormController>(store, TxCategory::simple, entry, entry->partyId);
             const QByteArray bytes = QByteArray("%PDF-1.4 retry");
             // The callback holds its own copy of the bytes, so the file can be read again on the
             // second press.
             form->addPickedFile(
                 platform::PickedFile{QStringLiteral("retry.pdf"), bytes.size(), [bytes] { return bytes; }});
             const QString id = entry->id;
             return Screen{[form] {
                               const bool saved = runSync(form->submit());
                               return saved
                                   ? QString()
                                   : testing_support::shown(form->saveError()).value_or(QStringLiteral("not saved"));
                           },
                           [this, id] {
                               // The other entries add 0, so the sum is the number of files on
                               // this entry. The expected 1 supposes that the entry had none
                               // before.
                               return countIn(store->entries(), [id](const EntryPtr& e) {
                                   return e->id == id ? int(e->raw.value(QLatin1String("attachments")).toArray().size())
                                                      : 0;
                               });
                           }};
         },
         true},
        {"a new product",
         [&] {
             auto draft = std::make_shared<products::ProductDraft>(store, nullptr);
             draft->update([&](products::ProductFields& f) {
                 f.name = QStringLiteral("Retry Soap");
                 f.salePrice = QStringLiteral("35");
                 f.stock = QStringLiteral("12");
                 // The shop's first category, or "General" when it has none.
                 f.category = store->categories().value(0, QStringLiteral("General"));
             });
             return Screen{[draft] { return failureOf([&] { runSync(products::ProductDraft::save(draft)); }); },
                           [this] {
                               return countIn(store->products(), [](const ProductPtr& p) {
                                   return p->name == QLatin1String("Retry Soap");
                               });
                           }};
         }},
        {"a stock movement",
         [&] {
             const ProductPtr product = store->products().first();
             // The stock is kept as a number before any press, because the count is worked out
             // from how far it has moved since.
             const qint64 before = product->stock;
             const QString id = product->id;
             auto change = std::make_shared<ChangeIntent>();  // what the stock dialog holds
             const StockAdjustment adjustment{.add = true,
                                              .note = QStringLiteral("retry"),
                                              .productId = id,
                                              .quantity = 7,
                                              .reason = QStringLiteral("Purchase")};
             return Screen{[this, change, adjustment] {
                               bool moved = false;
                               const QString failure =
                                   failureOf([&] { moved = runSync(store->adjustProductStock(adjustment, change)); });
                               // The call can return false without throwing, which would otherwise
                               // look like success.
                               return moved || !failure.isEmpty() ? failure : QStringLiteral("not moved");
                           },
                           [this, id, before] {
                               // Reloaded first, so the figure is the service's own and includes a
                               // movement whose answer never arrived.
                               runSync(store->refresh());
                               const ProductPtr now = store->productFor(id);
                               // Each movement adds 7, so from a stock of 40 one movement gives 47
                               // and a count of 1, while two give 54 and a count of 2. A product
                               // that is no longer found gives -1, which can never pass for one
                               // movement.
                               return now ? int((now->stock - before) / 7) : -1;
                           }};
         }},
        {"a manual payment",
         [&] {
             auto change = std::make_shared<ChangeIntent>();  // what the payment form holds
             auto payment = std::make_shared<DemoPayment>();
             payment->partyId = customer->id;
             payment->amount = 321;
             // Read once when the screen opens, so both presses carry the same date and are the
             // same input.
             payment->date = platform::clock().now();
             payment->direction = QStringLiteral("Received");
             payment->mode = QStringLiteral("Cash");
             payment->status = QStringLiteral("Completed");
             payment->reference = QStringLiteral("RETRY-321");
             return Screen{[this, change, payment] {
                               // Each press saves a fresh copy of the payment above, so the second
                               // starts from the same values whatever the first save did to its
                               // copy.
                               auto copy = std::make_shared<DemoPayment>(*payment);
                               return failureOf([&] { runSync(PaymentService::save(store, copy, change)); });
                           },
                           [this] {
                               return countIn(store->payments(), [](const PaymentPtr& p) {
                                   return p->reference == QLatin1String("RETRY-321");
                               });
                           }};
         }},
        {"a bill's part payment",
         [&] {
             QString billId;
             for (const BillPtr& bill : store->bills()) {
                 // Takes the first real bill with more than 100 rupees due. One payment here is
                 // 5000 paise, or 50 rupees, so even two would fit in the balance. A payment made
                 // twice would thus show up in the count and not be turned down for exceeding what
                 // is due.
                 if (billId.isEmpty() && !bill->isEstimate && BillingBill(*bill).balanceDue() > Money::fromPaise(10000))
                     billId = bill->id;
             }
             auto change = std::make_shared<ChangeIntent>();  // what the record-payment dialog holds
             // Fixed before the presses, for the same reason as the payment's date above.
             const QDateTime date = platform::clock().now();
             // Each press records against the store's copy of the bill as it is then.
             return Screen{[this, change, billId, date] {
                               const BillPtr bill = BillingStore::billById(*store, billId);
                               return failureOf([&] {
                                   runSync(BillingStore::recordBillPayment(store, bill, date, QStringLiteral("Cash"),
                                                                           QStringLiteral("retry part"),
                                                                           Money::fromPaise(5000), change));
                               });
                           },
                           [this, billId] {
                               // Without the reload the count could miss a payment that the
                               // service recorded after the first client had given up.
                               runSync(store->refresh());
                               const BillPtr bill = BillingStore::billById(*store, billId);
                               int found = 0;
                               // A bill that is not found counts as no payments, which fails the
                               // expected 1.
                               for (const BillPayment& payment : bill ? bill->payments : QList<BillPayment>())
                                   found += payment.note == QLatin1String("retry part") ? 1 : 0;
                               return found;
                           }};
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The screen is opened before the impatient client takes over, so only the press itself
        // runs under the short limits.
        const Screen screen = test.open();
        // The service holds an answer back for 2 s. A limit of 1 s gives up on it and one of 20 s
        // outlasts it, so with 20 s and 1 s only the upload is lost.
        const auto quick = test.uploadOnly ? impatient(20s, 1s) : impatient(1s, 1s);
        // This client belongs to the current round of the loop, so the waiting one must be set
        // again before the round ends.
        ApiClient::setInstance(quick.get());
        const QString first = screen.press();
        // Shows that the answer really was lost; had the first press succeeded, the second would
        // test nothing.
        EXPECT_TRUE(first.contains(kLost)) << first.toStdString();
        // The same press again, with a client that waits for the held-back answer.
        ApiClient::setInstance(client.get());
        EXPECT_EQ(screen.press(), QString());
        // A count of 0 would mean that the change never arrived, and 2 that the second press made
        // its own record.
        EXPECT_EQ(screen.count(), 1);
    }
}

// A key the service has kept for one change, sent with another: refused, and said so in the
// client's own words.
TEST_F(LostAnswer, AKeyReusedWithAnotherBodyIsRefusedInTheClientsWords)
{
    ASSERT_TRUE(store);
    // The key is made here and passed to the client directly, with no screen or intent that would
    // choose a new one for the changed body.
    const QString key = newIdempotencyKey();
    const QJsonObject party{{"name", "Key Reuse"}, {"phone", "9800011122"}};
    // Suppliers are not among the held-back paths, so this first request is answered and the key
    // is taken before the second goes out.
    runSync(client->post(QStringLiteral("/suppliers"), party, ChangeTags(key)));
    QJsonObject other = party;
    // Only the name changes; the same phone and key go out again.
    other.insert("name", "Key Reuse Two");
    try {
        runSync(client->post(QStringLiteral("/suppliers"), other, ChangeTags(key)));
        // Reached only when the second request did not throw. An exception of another type is not
        // caught below and fails the test too.
        ADD_FAILURE() << "the reused key was accepted";
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.status(), 422);
        // The whole text is compared, so the service's own wording showing through would fail.
        EXPECT_EQ(refused.message(),
                  QStringLiteral("This change was sent before with other details, so it was not "
                                 "saved. Press again to save it as it is now."));
    }
}

}  // namespace
