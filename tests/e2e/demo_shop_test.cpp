// The store's reload and every kind of save against the local service's demo shop: what the
// client sends, the service keeps and the next reload reads must be the same record.
#include "e2e_fixture.h"

#include "api/api_paths.h"
#include "state/change_intent.h"
#include "core/state_error.h"
#include "state/billing_store.h"
#include "state/defaulter_actions.h"
#include "state/json_values.h"
#include "state/notification_center.h"
#include "state/party_store.h"
#include "state/payment_service.h"
#include "state/reminder_service.h"
#include "support/encoded_image.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace std::chrono_literals;
using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;

namespace {

// Searches a list of shared pointers by id and returns null when nothing matches, so the tests use
// it both to show that a record arrived and to show that one is gone. The result shares the list's
// record instead of copying it, so a change made through it is a change to that record.
template <typename Ptr>
Ptr withId(const QList<Ptr>& list, const QString& id)
{
    for (const Ptr& record : list) {
        if (record->id == id)
            return record;
    }
    return nullptr;
}

// Builds a local time down to the millisecond. The tests pass uneven parts, such as 9:41:07.250,
// so that a save or reload which cut off the milliseconds or shifted the zone would show as an
// unequal date.
QDateTime local(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// A new payment received from `partyId`.
PaymentPtr receivedPayment(const QString& partyId, double amount, const QDateTime& date, const QString& mode,
                           const QString& status)
{
    // No id is set here, unlike the other new records of these tests. The callers go on with the
    // payment that PaymentService::save returns, and read the service's id from that one.
    auto payment = std::make_shared<DemoPayment>();
    payment->partyId = partyId;
    payment->amount = amount;
    payment->date = date;
    payment->direction = QStringLiteral("Received");
    payment->mode = mode;
    payment->status = status;
    return payment;
}

// Starts each test from a service seeded with the demo shop, signed in and reloaded once, so the
// store's lists are filled before a test body runs. gtest builds a new fixture for every test, so
// SetUp runs again each time.
class DemoShop : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startService({"--seed-demo"}));
        // The order is fixed: signing in needs the running service, and the reload needs the
        // signed-in account. The wrapper is needed because a fatal failure inside signInAs returns
        // only from signInAs itself; without it SetUp would go on to reload with nobody signed in.
        ASSERT_NO_FATAL_FAILURE(signInAs(QStringLiteral("Demo shop")));
        runSync(store->refresh());
    }

    // Returns the first customer in the store's own order, or null if the shop has none, so
    // callers assert on the result before they use it.
    PartyPtr firstCustomer() const
    {
        for (const PartyPtr& party : store->parties()) {
            if (party->kind == PartyKind::customer)
                return party;
        }
        return nullptr;
    }
};

}  // namespace

// The reload examined here is the one SetUp made. The checks go from the shop's own fields to the
// presence of each list and then to the links between records, so a list that stayed empty is
// reported before any link that would have led into it.
TEST_F(DemoShop, FullReloadFillsEveryListWithRecordsThatReferToEachOther)
{
    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();
    EXPECT_TRUE(store->forbiddenMessages().isEmpty());
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->businessName(), account->profile().businessName);
    EXPECT_EQ(store->state(), QStringLiteral("Maharashtra"));
    EXPECT_FALSE(store->gstin().isEmpty());

    // Customers and suppliers share one list. The exact count is therefore taken of the customers
    // alone, and the whole list only has to be longer than that.
    const auto customers = std::count_if(store->parties().begin(), store->parties().end(),
                                         [](const PartyPtr& p) { return p->kind == PartyKind::customer; });
    EXPECT_EQ(customers, 9);
    EXPECT_GT(store->parties().size(), customers);  // suppliers follow
    EXPECT_FALSE(store->entries().isEmpty());
    EXPECT_FALSE(store->products().isEmpty());
    EXPECT_FALSE(store->movements().isEmpty());
    EXPECT_FALSE(store->reminders().isEmpty());
    EXPECT_FALSE(store->defaulters().isEmpty());
    EXPECT_FALSE(store->payments().isEmpty());
    // Estimates and bills share one list as well, told apart by isEstimate, so a list that is
    // merely not empty would not show that both kinds arrived.
    EXPECT_TRUE(
        std::any_of(store->bills().begin(), store->bills().end(), [](const BillPtr& b) { return b->isEstimate; }));
    EXPECT_TRUE(
        std::any_of(store->bills().begin(), store->bills().end(), [](const BillPtr& b) { return !b->isEstimate; }));
    // The assert has to come first, since first() must not be called on an empty list. The two
    // lines after it want a Hindi and a Marathi name under the category's own text, so the reload
    // must have brought the translated names along with the categories.
    ASSERT_FALSE(store->categories().isEmpty());
    EXPECT_FALSE(i18n.dynamicNames().value("hi").value(store->categories().first()).isEmpty());
    EXPECT_FALSE(i18n.dynamicNames().value("mr").value(store->categories().first()).isEmpty());

    // Every id is the service's, and every reference names a record the reload brought.
    QStringList ids;
    for (const PartyPtr& p : store->parties())
        ids << p->id;
    // partyFor answers null for an id it does not know, so an answer other than null is enough to
    // show that the reference leads to a loaded record.
    for (const EntryPtr& e : store->entries()) {
        ids << e->id;
        EXPECT_NE(store->partyFor(e->partyId), nullptr) << e->id.toStdString();
    }
    for (const BillPtr& b : store->bills()) {
        ids << b->id;
        EXPECT_FALSE(b->number.isEmpty());
        // A party, a conversion target and a line's product are each optional. Only references
        // that are set are followed, and the optionals are tested before they are dereferenced.
        if (!b->partyId.isEmpty())
            EXPECT_NE(store->partyFor(b->partyId), nullptr) << b->number.toStdString();
        if (b->convertedToId)
            EXPECT_NE(withId(store->bills(), *b->convertedToId), nullptr) << b->number.toStdString();
        for (const BillLine& line : b->lines) {
            if (line.productId)
                EXPECT_NE(store->productFor(*line.productId), nullptr) << b->number.toStdString();
        }
    }
    for (const ProductPtr& p : store->products())
        ids << p->id;
    // Movements add nothing to ids: only their reference to a product is checked.
    for (const StockMovement& m : store->movements())
        EXPECT_NE(store->productFor(m.productId), nullptr);
    for (const ReminderPtr& r : store->reminders()) {
        ids << r->id;
        EXPECT_NE(store->partyFor(r->partyId), nullptr);
    }
    for (const DefaulterPtr& d : store->defaulters()) {
        ids << d->id;
        EXPECT_NE(store->partyFor(d->partyId), nullptr);
    }
    for (const PaymentPtr& p : store->payments()) {
        ids << p->id;
        EXPECT_NE(store->partyFor(p->partyId), nullptr);
        // Only a completed payment has to own a ledger entry; a scheduled one has none yet. The
        // assert guards the dereference on the next line.
        if (p->status == QLatin1String("Completed")) {
            ASSERT_TRUE(p->ledgerEntryId.has_value()) << p->id.toStdString();
            EXPECT_NE(withId(store->entries(), *p->ledgerEntryId), nullptr);
        }
    }
    // Checking the ids at the end, in one list, covers parties, entries, bills, products,
    // reminders, reports and payments alike.
    for (const QString& id : ids)
        EXPECT_TRUE(json::isRemoteId(id)) << id.toStdString();

    // Completed payments carry their own entries, so the merged ledger adds no payment rows and
    // the headline balance agrees with it.
    EXPECT_EQ(PartyStore::ledgerEntries(*store).size(), store->entries().size());
    EXPECT_GT(store->receivable(), 0);

    // A second reload replaces the lists instead of adding to them.
    const auto entries = store->entries().size();
    const auto bills = store->bills().size();
    runSync(store->refresh());
    EXPECT_EQ(store->entries().size(), entries);
    EXPECT_EQ(store->bills().size(), bills);
}

// Saves two parties, their entries and a payment, reloads, and compares the result with the local
// objects, which serve as the expected values. The parties have to be saved first, because the
// entries and the payment refer to them by the id the service gives.
TEST_F(DemoShop, PartiesEntriesAndPaymentsSavedThroughTheStoreReadBackExactly)
{
    auto customer = std::make_shared<Party>(PartyKind::customer);
    // This id is only provisional. saveParty is expected to write the service's id into this same
    // object, which is why the assert below reads customer->id again and later records can use it.
    customer->id = store->nextId();
    customer->name = QStringLiteral("Meera Deshpande");
    // Typed with a blank inside. The reload is expected to bring 9822011223, so the checks below
    // look for the digits alone and not for this text.
    customer->phone = QStringLiteral("98220 11223");
    customer->opening = 450.5;
    customer->openingType = QStringLiteral("debit");  // an advance: counts against the customer
    customer->notes = QStringLiteral("Pays on Saturdays");
    customer->email = QStringLiteral("meera@example.in");
    customer->address = QStringLiteral("Flat 4, Shanti Niwas, Kothrud, Pune");
    customer->gstin = QStringLiteral("27ABCDE1234F1Z5");
    customer->aadhaar = QStringLiteral("123456789012");
    // Every save in these tests gets a ChangeIntent of its own, also when the same record is saved
    // again, so no two changes share one.
    runSync(store->saveParty(customer, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(customer->id)) << customer->id.toStdString();

    auto supplier = std::make_shared<Party>(PartyKind::supplier);
    supplier->id = store->nextId();
    supplier->name = QStringLiteral("Kaveri Oil Mills");
    supplier->phone = QStringLiteral("9011223344");
    supplier->opening = 12000;
    supplier->contactPerson = QStringLiteral("Mr. Joshi");
    supplier->altPhone = QStringLiteral("9011223355");
    supplier->businessCategory = QStringLiteral("Edible oil");
    supplier->paymentTerms = QStringLiteral("Net 30");
    runSync(store->saveParty(supplier, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(supplier->id));

    // The item lines add up to the entry's amount: 2 x 520 is 1040, 1.5 x 129.04 is 193.56, and
    // together they make 1233.56. The true after the id is what the reload reads back as
    // increases.
    const auto entry = std::make_shared<LedgerEntry>(
        local(2026, 11, 3, 9, 41, 7, 250), store->nextId(), true, QStringLiteral("Diwali order"), customer->id, 1233.56,
        QList<ItemizedLine>{{QStringLiteral("Basmati Rice 5kg"), 2, 520},
                            {QStringLiteral("Groundnut oil"), 1.5, 129.04}},
        QStringLiteral("Diwali order"));
    runSync(store->saveEntry(entry, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(entry->id));
    // The counterpart to the itemized order: an entry without item lines, on the supplier's
    // account, where an increase raises what the shop owes.
    const auto purchase = std::make_shared<LedgerEntry>(local(2026, 11, 4, 18, 0, 0, 5), store->nextId(), true,
                                                        QStringLiteral("20 tins"), supplier->id, 4999.99);
    runSync(store->saveEntry(purchase, std::make_shared<ChangeIntent>()));

    const PaymentPtr payment = receivedPayment(customer->id, 500.25, local(2026, 11, 5, 11, 15, 30, 999),
                                               QStringLiteral("UPI"), QStringLiteral("Completed"));
    payment->reference = QStringLiteral("UPI-771");
    payment->notes = QStringLiteral("Part payment");
    // The UPI id travels in the extra options instead of on the payment, and is read back below
    // from the raw record. The returned payment is the one whose id the later lookups use.
    const PaymentPtr paid = runSync(PaymentService::save(store, payment, std::make_shared<ChangeIntent>(),
                                                         {.upiId = QStringLiteral("meera@okbank")}));
    ASSERT_TRUE(json::isRemoteId(paid->id));

    // An edit of a saved party goes out as an update of the same record.
    customer->name = QStringLiteral("Meera R. Deshpande");
    // The customer now holds the service's id, which is what makes this second save an update
    // rather than a new party.
    runSync(store->saveParty(customer, std::make_shared<ChangeIntent>()));
    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();

    runSync(store->refresh());
    const PartyPtr c = store->partyFor(customer->id);
    ASSERT_NE(c, nullptr);
    // Exactly one party with this phone shows that the edit changed the saved record; a second
    // create would have left two.
    EXPECT_EQ(std::count_if(store->parties().begin(), store->parties().end(),
                            [](const PartyPtr& p) { return p->phone == QLatin1String("9822011223"); }),
              1);
    EXPECT_EQ(c->name, QStringLiteral("Meera R. Deshpande"));
    EXPECT_EQ(c->phone, QStringLiteral("9822011223"));
    EXPECT_EQ(c->opening, 450.5);
    EXPECT_EQ(c->openingType, QStringLiteral("debit"));
    EXPECT_EQ(c->notes, customer->notes);
    EXPECT_EQ(c->email, customer->email);
    EXPECT_EQ(c->address, customer->address);
    EXPECT_EQ(c->gstin, customer->gstin);
    EXPECT_EQ(c->aadhaar, customer->aadhaar);
    const PartyPtr s = store->partyFor(supplier->id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, PartyKind::supplier);
    // The test set no opening type for the supplier, yet debit is expected. For a supplier that
    // side adds to the balance, as the check of 12000 + 4999.99 below shows, while for the
    // customer it counts against.
    EXPECT_EQ(s->openingType, QStringLiteral("debit"));
    EXPECT_EQ(s->contactPerson, supplier->contactPerson);
    EXPECT_EQ(s->altPhone, supplier->altPhone);
    EXPECT_EQ(s->businessCategory, supplier->businessCategory);
    EXPECT_EQ(s->paymentTerms, supplier->paymentTerms);

    const EntryPtr e = withId(store->entries(), entry->id);
    ASSERT_NE(e, nullptr);
    // QDateTime compares moments to the millisecond, so the 250 ms set above must survive the way
    // to the service and back.
    EXPECT_EQ(e->date, entry->date);
    // Single amounts are compared exactly, since a JSON number written with enough digits reads
    // back as the same double. The balances further down are sums of doubles and get a small
    // tolerance instead.
    EXPECT_EQ(e->amount, 1233.56);
    EXPECT_TRUE(e->increases);
    EXPECT_EQ(e->note, entry->note);
    EXPECT_EQ(e->partyId, customer->id);
    ASSERT_EQ(e->itemLines.size(), 2);
    EXPECT_EQ(e->itemLines[1].name, QStringLiteral("Groundnut oil"));
    EXPECT_EQ(e->itemLines[1].quantity, 1.5);
    EXPECT_EQ(e->itemLines[1].rate, 129.04);
    // The test never set a category: an entry saved with item lines has to come back marked as
    // itemized.
    EXPECT_EQ(e->raw.value("category").toString(), QStringLiteral("itemized"));
    const EntryPtr p = withId(store->entries(), purchase->id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->date, purchase->date);
    EXPECT_EQ(p->amount, 4999.99);

    const PaymentPtr r = withId(store->payments(), paid->id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->date, payment->date);
    EXPECT_EQ(r->amount, 500.25);
    EXPECT_EQ(r->direction, QStringLiteral("Received"));
    EXPECT_EQ(r->mode, QStringLiteral("UPI"));
    EXPECT_EQ(r->status, QStringLiteral("Completed"));
    EXPECT_EQ(r->reference, payment->reference);
    EXPECT_EQ(r->notes, payment->notes);
    EXPECT_EQ(r->raw.value("upiId").toString(), QStringLiteral("meera@okbank"));
    // The completed payment lowers the customer's balance through its own ledger entry.
    ASSERT_TRUE(r->ledgerEntryId.has_value());
    const EntryPtr linked = withId(store->entries(), *r->ledgerEntryId);
    ASSERT_NE(linked, nullptr);
    EXPECT_FALSE(linked->increases);
    EXPECT_EQ(linked->amount, 500.25);
    // The advance of 450.5 counts against the customer, the order adds 1233.56 and the payment
    // takes off 500.25, which leaves 282.81.
    EXPECT_NEAR(store->balanceFor(customer->id), -450.5 + 1233.56 - 500.25, 1e-9);
    EXPECT_NEAR(store->balanceFor(supplier->id), 12000 + 4999.99, 1e-9);
    // Two entries: the order and the one the completed payment made. The payment must not appear a
    // second time as a row of its own.
    EXPECT_EQ(PartyStore::entriesOf(*store, customer->id).size(), 2);
}

// Saves a bill, an estimate, a product with a stock change, two reminders and a report, converts
// the estimate, and only then reloads. One reload thus has to bring all of them back, each
// compared with its local object or with the literal values used here.
TEST_F(DemoShop, DocumentsProductsStockRemindersAndReportsSavedThroughTheStoreReadBackExactly)
{
    const PartyPtr customer = firstCustomer();
    ASSERT_NE(customer, nullptr);
    ASSERT_FALSE(store->products().isEmpty());
    // Taken before the new product is saved, while first() is certain to name a seeded product
    // wherever the new one is placed later.
    const QString seededProduct = store->products().first()->id;

    auto bill = std::make_shared<DemoBill>();
    bill->id = store->nextId();
    bill->partyId = customer->id;
    bill->number = QStringLiteral("MN-E2E-007");
    bill->date = local(2026, 10, 28, 16, 20, 45, 125);
    bill->dueDate = local(2026, 11, 27, 23, 59, 59, 0);
    BillLine rice;
    rice.name = QStringLiteral("Basmati Rice 5kg");
    rice.productId = seededProduct;
    rice.unit = QStringLiteral("bag");
    rice.description = QStringLiteral("Aged");
    rice.quantity = 3;
    rice.rate = 520;
    // With both discounts read as rupees the figures meet in a whole amount: 3 x 520 less 60 plus
    // 5 % is 1575, 49.5 plus 18 % is 58.41, and 1633.41 less the 10 and the 0.41 set below is
    // 1623.
    rice.discount = 60;
    rice.gstRate = 5;
    // A line without a product or a unit. After the reload the product must still be unset and the
    // unit must read "unit". The same line serves as the estimate's only one.
    BillLine labour;
    labour.name = QStringLiteral("Delivery");
    labour.quantity = 1;
    labour.rate = 49.5;
    labour.gstRate = 18;
    bill->lines = {rice, labour};
    bill->status = QStringLiteral("Partial");
    bill->includeGst = true;
    bill->notes = QStringLiteral("Deliver after 5 pm");
    bill->paidAmount = 800;
    bill->roundOff = -0.41;
    bill->billDiscount = 10;
    bill->termsAndConditions = QStringLiteral("Goods once sold are not taken back.");
    bill->placeOfSupply = QStringLiteral("Maharashtra");
    bill->partyName = customer->name;
    // Lower case with a trailing blank on purpose: the reload is expected to bring it back trimmed
    // and in capitals.
    bill->customerGstin = QStringLiteral("27abcde1234f1z5 ");
    bill->paymentMode = QStringLiteral("UPI");
    // The one payment matches the paidAmount of 800 and the Partial status. Its method and note
    // differ from the bill's own payment mode, so a mix-up between them would show.
    bill->payments = {{800, local(2026, 10, 29, 10, 0, 0, 1), QStringLiteral("Bank transfer"), QStringLiteral("NEFT")}};
    runSync(store->saveBill(bill, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(bill->id));
    // A save replaces the provisional id but must leave the number chosen here alone.
    EXPECT_EQ(bill->number, QStringLiteral("MN-E2E-007"));

    auto estimate = std::make_shared<DemoBill>();
    estimate->id = store->nextId();
    estimate->isEstimate = true;
    estimate->partyId = customer->id;
    estimate->number = QStringLiteral("EST-E2E-001");
    estimate->date = local(2026, 10, 30, 8, 5, 0, 0);
    // An estimate has an end of validity where the bill above has a due date. The checks after the
    // reload also want the bill's validUntil to be empty.
    estimate->validUntil = local(2026, 11, 14, 0, 0, 0, 0);
    estimate->lines = {labour};
    estimate->status = QStringLiteral("Sent");
    runSync(store->saveBill(estimate, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(estimate->id));

    // The three numbers are the price, the stock and the low-stock mark, as the checks after the
    // reload name them.
    auto product =
        std::make_shared<Product>(QStringLiteral("Spices"), store->nextId(), QStringLiteral("Kashmiri Chilli 100g"),
                                  65.5, 40, 8, QStringLiteral("8906001234567"));
    // The extras are kept beside the product, here under its provisional id, and have to be stored
    // before the product is saved. Further down they are looked up under the service's id, so they
    // must have followed the product when its id changed.
    ProductMeta::instance().save(product->id,
                                 ProductExtras{.description = QStringLiteral("Mild, deep red"),
                                               .sku = QStringLiteral("CHL/KSH 100"),
                                               .hsn = QStringLiteral("0904"),
                                               .unit = QStringLiteral("pack"),
                                               .gst = 5,
                                               .purchasePrice = 48.25,
                                               .trackStock = true,
                                               .batchNumber = QStringLiteral("B-17"),
                                               .expiryDate = QDate(2027, 3, 31)});
    runSync(store->saveProduct(product, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(product->id));
    // The quantity is given without a sign and add decides the direction: 3 with add false must
    // become a movement of -3, taking the stock from 40 to 37. The product has to be saved first,
    // since the change names it by the service's id.
    ASSERT_TRUE(runSync(store->adjustProductStock({.add = false,
                                                   .note = QStringLiteral("Counter sale"),
                                                   .productId = product->id,
                                                   .quantity = 3,
                                                   .reason = QStringLiteral("Sale")},
                                                  std::make_shared<ChangeIntent>())));

    // The two reminders take the two ways in: this one is built as a record and saved by the
    // store, the next is made by ReminderService from a set of options.
    const auto reminder =
        std::make_shared<DemoReminder>(local(2026, 11, 20, 10, 30, 0, 500), store->nextId(),
                                       QStringLiteral("Please clear the Diwali bill"), customer->id, 1349.09);
    runSync(store->saveReminder(reminder, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(reminder->id));
    const ReminderPtr scheduled = runSync(ReminderService::create(store,
                                                                  {.channel = ReminderChannel::whatsapp,
                                                                   .message = QStringLiteral("Weekly nudge"),
                                                                   .partyId = customer->id,
                                                                   .scheduledAt = local(2026, 12, 1, 9, 0, 0, 0),
                                                                   .title = QStringLiteral("Weekly"),
                                                                   .amount = 200,
                                                                   .type = ReminderType::payment,
                                                                   .isRecurring = true,
                                                                   .interval = QStringLiteral("weekly")},
                                                                  QString(), std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(scheduled->id));

    auto report = std::make_shared<DemoDefaulter>();
    report->id = store->nextId();
    report->partyId = customer->id;
    report->dueAmount = 1349.09;
    // A stated figure: the reload must bring back 45 and not a number worked out anew from
    // declaredAt.
    report->daysOverdue = 45;
    report->declaredAt = local(2026, 11, 2, 12, 0, 0, 42);
    report->status = QStringLiteral("Legal");
    report->notes = QStringLiteral("Notice sent by post");
    report->severity = QStringLiteral("High");
    runSync(store->saveDefaulter(report, std::make_shared<ChangeIntent>()));
    ASSERT_TRUE(json::isRemoteId(report->id));

    // Converting makes a second document and keeps the estimate. It runs before the reload so that
    // both sides of the link, the estimate's convertedToId and the new bill, are read from the
    // service.
    const BillPtr converted = runSync(store->convertEstimate(estimate));
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(json::isRemoteId(converted->id));

    runSync(store->refresh());
    EXPECT_FALSE(store->error().has_value()) << store->error().value_or(QString()).toStdString();

    const BillPtr b = withId(store->bills(), bill->id);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isEstimate);
    EXPECT_EQ(b->number, QStringLiteral("MN-E2E-007"));
    EXPECT_EQ(b->partyId, customer->id);
    EXPECT_EQ(b->date, bill->date);
    EXPECT_EQ(b->dueDate, bill->dueDate);
    EXPECT_FALSE(b->validUntil.has_value());
    EXPECT_EQ(b->status, QStringLiteral("Partial"));
    EXPECT_TRUE(b->includeGst);
    EXPECT_EQ(b->notes, bill->notes);
    EXPECT_EQ(b->paidAmount, 800);
    EXPECT_EQ(b->roundOff, -0.41);
    EXPECT_NEAR(b->billDiscount, 10, 1e-9);
    EXPECT_EQ(b->termsAndConditions, bill->termsAndConditions);
    EXPECT_EQ(b->placeOfSupply, bill->placeOfSupply);
    // The place of supply is Maharashtra, which is also the shop's own state in this seed, so the
    // bill must not count as inter-state.
    EXPECT_FALSE(b->interState);
    EXPECT_EQ(b->customerGstin, QStringLiteral("27ABCDE1234F1Z5"));
    EXPECT_EQ(b->paymentMode, QStringLiteral("UPI"));
    ASSERT_EQ(b->lines.size(), 2);
    EXPECT_EQ(b->lines[0].productId, std::optional<QString>(seededProduct));
    EXPECT_EQ(b->lines[0].unit, QStringLiteral("bag"));
    EXPECT_EQ(b->lines[0].description, QStringLiteral("Aged"));
    EXPECT_EQ(b->lines[0].discount, 60);
    EXPECT_EQ(b->lines[0].gstRate, 5);
    EXPECT_EQ(b->lines[1].productId, std::nullopt);
    EXPECT_EQ(b->lines[1].unit, QStringLiteral("unit"));
    EXPECT_EQ(b->lines[1].rate, 49.5);
    // Both sides work out their total from their own fields, so this also catches a difference in
    // a figure that has no check of its own here, such as a line's quantity.
    EXPECT_EQ(b->total(), bill->total());
    ASSERT_EQ(b->payments.size(), 1);
    EXPECT_EQ(b->payments[0].date, bill->payments[0].date);
    EXPECT_EQ(b->payments[0].method, QStringLiteral("Bank transfer"));
    EXPECT_EQ(b->payments[0].note, QStringLiteral("NEFT"));

    const BillPtr est = withId(store->bills(), estimate->id);
    ASSERT_NE(est, nullptr);
    EXPECT_TRUE(est->isEstimate);
    EXPECT_EQ(est->number, QStringLiteral("EST-E2E-001"));
    EXPECT_EQ(est->validUntil, estimate->validUntil);
    EXPECT_EQ(est->date, estimate->date);
    // The estimate was saved as Sent, so this status can only come from the conversion.
    EXPECT_EQ(est->status, QStringLiteral("Converted"));
    EXPECT_EQ(est->convertedToId, std::optional<QString>(converted->id));
    const BillPtr fromEstimate = withId(store->bills(), converted->id);
    ASSERT_NE(fromEstimate, nullptr);
    // The new bill starts as a Draft whatever the status of the estimate was. It takes over the
    // party and the line, but must get a number other than the one of the bill saved above.
    EXPECT_EQ(fromEstimate->status, QStringLiteral("Draft"));
    EXPECT_EQ(fromEstimate->partyId, customer->id);
    ASSERT_EQ(fromEstimate->lines.size(), 1);
    EXPECT_EQ(fromEstimate->lines[0].name, QStringLiteral("Delivery"));
    EXPECT_NE(fromEstimate->number, b->number);

    const ProductPtr pr = store->productFor(product->id);
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->name, product->name);
    EXPECT_EQ(pr->category, QStringLiteral("Spices"));
    EXPECT_EQ(pr->price, 65.5);
    EXPECT_EQ(pr->stock, 37);
    EXPECT_EQ(pr->lowStockAt, 8);
    EXPECT_EQ(pr->barcode, QStringLiteral("8906001234567"));
    const ProductExtras extras = ProductMeta::instance().of(product->id);
    EXPECT_EQ(extras.description, QStringLiteral("Mild, deep red"));
    EXPECT_EQ(extras.sku, QStringLiteral("CHL/KSH 100"));
    EXPECT_EQ(extras.hsn, QStringLiteral("0904"));
    EXPECT_EQ(extras.unit, QStringLiteral("pack"));
    EXPECT_EQ(extras.gst, 5);
    EXPECT_EQ(extras.purchasePrice, 48.25);
    EXPECT_EQ(extras.batchNumber, QStringLiteral("B-17"));
    EXPECT_EQ(extras.expiryDate, std::optional<QDate>(QDate(2027, 3, 31)));
    // Only the sale is a movement. The opening stock of 40 came with the new product and must not
    // show up as a change of its own.
    const QList<StockMovement> history = store->stockHistoryFor(product->id);
    ASSERT_EQ(history.size(), 1);
    // The history holds signed quantities, so previousStock plus quantity gives newStock: 40 - 3 =
    // 37.
    EXPECT_EQ(history[0].quantity, -3);
    EXPECT_EQ(history[0].previousStock, 40);
    EXPECT_EQ(history[0].newStock, 37);
    EXPECT_EQ(history[0].reason, QStringLiteral("Sale"));
    EXPECT_EQ(history[0].note, QStringLiteral("Counter sale"));
    // A code with a slash and a blank travels as one path segment.
    const ProductPtr looked = runSync(store->lookupProductCode(QStringLiteral(" CHL/KSH 100 ")));
    // The code was asked for with blanks at both ends. Those must be dropped while the blank
    // inside stays, because it is part of the SKU, and the product is found although this is not
    // its barcode.
    EXPECT_EQ(looked->id, product->id);

    const ReminderPtr rem = withId(store->reminders(), reminder->id);
    ASSERT_NE(rem, nullptr);
    EXPECT_EQ(rem->scheduledAt, reminder->scheduledAt);
    EXPECT_EQ(rem->amount, 1349.09);
    EXPECT_EQ(rem->message, reminder->message);
    EXPECT_EQ(rem->partyId, customer->id);
    EXPECT_FALSE(rem->done);
    const ReminderPtr weekly = withId(store->reminders(), scheduled->id);
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->scheduledAt, local(2026, 12, 1, 9, 0, 0, 0));
    // The interval and the channel are read from the raw record, which shows that the options
    // given to ReminderService reached the service.
    EXPECT_EQ(weekly->raw.value("recurringInterval").toString(), QStringLiteral("weekly"));
    EXPECT_EQ(weekly->raw.value("channel").toString(), QStringLiteral("whatsapp"));

    const DefaulterPtr d = withId(store->defaulters(), report->id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->partyId, customer->id);
    EXPECT_EQ(d->dueAmount, 1349.09);
    EXPECT_EQ(d->daysOverdue, 45);
    EXPECT_EQ(d->declaredAt, report->declaredAt);
    EXPECT_EQ(d->status, QStringLiteral("Legal"));
    EXPECT_EQ(d->notes, report->notes);
    EXPECT_EQ(d->severity, QStringLiteral("High"));

    // Marking the reminder done is an update of the same record.
    rem->done = true;
    runSync(store->saveReminder(rem, std::make_shared<ChangeIntent>()));
    // No reload follows here, so the save itself has to leave the reminder in the store's list
    // under its old id.
    ASSERT_NE(withId(store->reminders(), reminder->id), nullptr);
    EXPECT_TRUE(withId(store->reminders(), reminder->id)->done);
}

// Works on a customer made for this test, so no seeded record enters the balances. After most
// actions there is no reload: the action itself must bring the store up to date. That is why a
// record is fetched again by its id after each step instead of being read through the older
// pointer.
TEST_F(DemoShop, FollowUpActionsOfTheServicesAndSideStoresReachTheServiceAndTheReload)
{
    auto customer = std::make_shared<Party>(PartyKind::customer);
    customer->id = store->nextId();
    customer->name = QStringLiteral("Walk-in Wholesale");  // no phone: reminders cannot be delivered
    runSync(store->saveParty(customer, std::make_shared<ChangeIntent>()));
    // The base for the balances that follow: 1000 owed, 700 once the payment of 300 is completed,
    // 1000 again when it is cancelled, 750 after the cash payment of 250, and 1000 when that one
    // is deleted.
    const auto owed = std::make_shared<LedgerEntry>(local(2026, 11, 1, 10, 0, 0, 0), store->nextId(), true,
                                                    QStringLiteral("Crates"), customer->id, 1000);
    runSync(store->saveEntry(owed, std::make_shared<ChangeIntent>()));
    const QString id = customer->id;

    // A scheduled payment moves nothing until it is completed; cancelling takes its entry away again.
    const PaymentPtr scheduled =
        receivedPayment(id, 300, local(2026, 12, 10, 9, 30, 0, 0), QStringLiteral("Cash"), QStringLiteral("Scheduled"));
    PaymentPtr payment = runSync(PaymentService::save(store, scheduled, std::make_shared<ChangeIntent>()));
    runSync(store->refresh());
    payment = withId(store->payments(), payment->id);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->status, QStringLiteral("Scheduled"));
    EXPECT_EQ(payment->date, scheduled->date);
    EXPECT_FALSE(payment->ledgerEntryId.has_value());
    EXPECT_EQ(store->balanceFor(id), 1000);
    // Completing needs the payment as the reload brought it, with the service's id. The update
    // must show in the store's own list, where the next line looks for it.
    runSync(PaymentService::complete(store, payment, std::make_shared<ChangeIntent>()));
    payment = withId(store->payments(), payment->id);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->status, QStringLiteral("Completed"));
    ASSERT_TRUE(payment->ledgerEntryId.has_value());
    EXPECT_EQ(store->balanceFor(id), 700);
    runSync(PaymentService::cancel(store, payment));
    payment = withId(store->payments(), payment->id);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->status, QStringLiteral("Cancelled"));
    EXPECT_EQ(store->balanceFor(id), 1000);
    EXPECT_EQ(PartyStore::entriesOf(*store, id).size(), 1);

    // Deleting a completed payment takes its ledger entry along.
    auto cash = std::make_shared<DemoPayment>(*scheduled);
    // This copy is saved as Completed from the start, so the save alone has to create the ledger
    // entry, without the separate step that the scheduled payment took.
    cash->status = QStringLiteral("Completed");
    cash->amount = 250;
    const PaymentPtr completed = runSync(PaymentService::save(store, cash, std::make_shared<ChangeIntent>()));
    EXPECT_EQ(store->balanceFor(id), 750);
    runSync(store->deletePayment(completed->id));
    EXPECT_EQ(withId(store->payments(), completed->id), nullptr);
    EXPECT_EQ(store->balanceFor(id), 1000);

    // A send to a party without a phone fails with the service's reason; done and reopened follow.
    ReminderPtr reminder = runSync(ReminderService::create(store,
                                                           {.channel = ReminderChannel::sms,
                                                            .message = QStringLiteral("Dues"),
                                                            .partyId = id,
                                                            .scheduledAt = local(2026, 12, 2, 10, 0, 0, 0),
                                                            .title = QStringLiteral("Dues"),
                                                            .amount = 1000},
                                                           QString(), std::make_shared<ChangeIntent>()));
    // The refusal has to arrive as a StateError that carries the service's own words. A send that
    // returns normally reaches ADD_FAILURE, and an exception of another type leaves the test body,
    // which gtest also counts as a failure.
    try {
        runSync(ReminderService::send(store, reminder, std::make_shared<ChangeIntent>()));
        ADD_FAILURE() << "a reminder to a party without a phone was reported as delivered";
    } catch (const StateError& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("No phone number on file"));
    }
    reminder = withId(store->reminders(), reminder->id);
    ASSERT_NE(reminder, nullptr);
    // The failed attempt must be recorded on the reminder without closing it, so that it can still
    // be marked done by hand afterwards.
    EXPECT_EQ(reminder->raw.value("status").toString(), QStringLiteral("failed"));
    EXPECT_FALSE(reminder->done);
    runSync(ReminderService::markDone(store, reminder, std::make_shared<ChangeIntent>()));
    reminder = withId(store->reminders(), reminder->id);
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->done);
    runSync(ReminderService::reopen(store, reminder, std::make_shared<ChangeIntent>()));
    reminder = withId(store->reminders(), reminder->id);
    ASSERT_NE(reminder, nullptr);
    EXPECT_FALSE(reminder->done);
    // A missing key reads as undefined and a stored null as null; both mean that the time was
    // cleared.
    EXPECT_TRUE(reminder->raw.value("sentAt").isNull() || reminder->raw.value("sentAt").isUndefined());

    // Evidence added, one item removed, then a status change: the body's stale copy of the
    // evidence list does not bring the removed item back.
    auto report = std::make_shared<DemoDefaulter>();
    report->id = store->nextId();
    report->partyId = id;
    report->dueAmount = 1000;
    report->daysOverdue = 31;
    report->declaredAt = local(2026, 11, 30, 18, 0, 0, 0);
    report->severity = QStringLiteral("Medium");
    runSync(store->saveDefaulter(report, std::make_shared<ChangeIntent>()));
    MultipartOptions evidence{.tags = ChangeTags::none()};
    evidence.field = QStringLiteral("evidence");
    // The files go to the service through the client, past the store, so the store learns of them
    // only from the reload that follows. Both travel in one request and under the same field name.
    runSync(client->multipart(recordPath(QStringLiteral("/defaulters"), report->id, QStringLiteral("evidence")),
                              {{QStringLiteral("promise.pdf"), QByteArray("%PDF-1.4 first")},
                               {QStringLiteral("slip.pdf"), QByteArray("%PDF-1.4 second")}},
                              evidence));
    runSync(store->refresh());
    DefaulterPtr filed = withId(store->defaulters(), report->id);
    ASSERT_NE(filed, nullptr);
    // Kept from before the removal, because the check at the end compares what is left with the
    // second of these items.
    const QJsonArray items = filed->raw.value("evidence").toArray();
    ASSERT_EQ(items.size(), 2);
    DefaulterActions actions(store);
    // Evidence is removed by its position in the list, so 0 names the first item and items[1] is
    // the one that has to stay.
    runSync(actions.removeEvidence(filed, 0));
    filed = withId(store->defaulters(), report->id);
    ASSERT_NE(filed, nullptr);
    runSync(actions.setStatus(filed, QStringLiteral("Settled")));
    filed = withId(store->defaulters(), report->id);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->status, QStringLiteral("Settled"));
    // The test sends only the new status; the time of settling has to be set along with it.
    EXPECT_TRUE(filed->raw.value("settledAt").isString());
    EXPECT_EQ(filed->raw.value("evidence").toArray(), QJsonArray({items[1]}));

    // A bill marked paid gets one payment of its whole due amount, and marked unpaid loses it.
    auto bill = std::make_shared<DemoBill>();
    bill->id = store->nextId();
    bill->partyId = id;
    bill->number = QStringLiteral("MN-E2E-900");
    bill->date = local(2026, 11, 2, 9, 0, 0, 0);
    BillLine line;
    line.name = QStringLiteral("Crates");
    // 4 x 112.5 is 450, with neither tax nor discount set on the line. This is the due amount that
    // marking the bill as paid must record as one payment.
    line.quantity = 4;
    line.rate = 112.5;
    bill->lines = {line};
    bill->status = QStringLiteral("Sent");
    runSync(store->saveBill(bill, std::make_shared<ChangeIntent>()));
    BillPtr saved = withId(store->bills(), bill->id);
    ASSERT_NE(saved, nullptr);
    runSync(BillingStore::markBillPaid(store, saved, std::make_shared<ChangeIntent>()));
    saved = withId(store->bills(), bill->id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->status, QStringLiteral("Paid"));
    EXPECT_EQ(saved->paidAmount, 450);
    ASSERT_EQ(saved->payments.size(), 1);
    EXPECT_EQ(saved->payments[0].note, QStringLiteral("Marked as paid"));
    // The bill passed in is the one fetched after the payment, so it holds the payment that is to
    // be taken away again.
    runSync(BillingStore::markBillUnpaid(store, saved, std::make_shared<ChangeIntent>()));
    saved = withId(store->bills(), bill->id);
    ASSERT_NE(saved, nullptr);
    // The status goes back to Sent, which the bill had before it was paid, and not to Draft.
    EXPECT_EQ(saved->status, QStringLiteral("Sent"));
    EXPECT_TRUE(saved->payments.isEmpty());

    // Deleting the party takes its ledger, reminders and reports along; its bill keeps its name.
    runSync(store->deleteParty(id));
    // The party was deleted last because everything above hangs on it. From here on null and empty
    // are the wanted answers, except for the bill.
    EXPECT_EQ(store->partyFor(id), nullptr);
    EXPECT_TRUE(PartyStore::entriesOf(*store, id).isEmpty());
    EXPECT_EQ(withId(store->reminders(), reminder->id), nullptr);
    EXPECT_EQ(withId(store->defaulters(), report->id), nullptr);
    // This is the cancelled payment of 300; the cash payment was already deleted further up.
    EXPECT_EQ(withId(store->payments(), payment->id), nullptr);
    EXPECT_NE(withId(store->bills(), bill->id), nullptr);
}

// Each upload goes straight to the service, and its file is then fetched from the address the
// service reports. For the product and the entry a later save that sends no file follows, since
// that is the point where an attached file could be lost.
TEST_F(DemoShop, UploadsAreServedWithoutATokenAndSurviveTheNextSaves)
{
    const QByteArray jpeg = testing_support::encodedImage(8, 6, Qt::darkRed, "JPG");
    ASSERT_FALSE(jpeg.isEmpty());
    // A network manager of its own, to which no sign-in is attached: a 200 from it shows that the
    // address alone is enough to read the file.
    QNetworkAccessManager plain;
    // The reply belongs to the unique_ptr, because QNetworkAccessManager leaves deleting it to the
    // caller, and readAll copies the bytes out before it goes. The checks are EXPECT rather than
    // ASSERT since a fatal assertion can only stand in a function returning void.
    const auto fetch = [&](const QString& url) {
        std::unique_ptr<QNetworkReply> reply(plain.get(QNetworkRequest(QUrl(url))));
        EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }, 10s));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << url.toStdString();
        return reply->readAll();
    };

    // A product photo.
    const QString productId = store->products().first()->id;
    MultipartOptions photo{.tags = ChangeTags::none()};
    photo.field = QStringLiteral("image");
    // PUT on the product's own path makes the upload an update of that record, unlike the evidence
    // above, which went to a path below its report.
    photo.method = QStringLiteral("PUT");
    runSync(client->multipart(recordPath(QStringLiteral("/products"), productId),
                              {{QStringLiteral("Shelf photo.jpeg"), jpeg}}, photo));
    runSync(store->refresh());
    const QString url = store->productFor(productId)->raw.value("imageUrl").toString();
    // The stored address must be absolute and under the service's origin. It must not repeat the
    // uploaded file's name, and it must lie outside the API's path.
    ASSERT_TRUE(url.startsWith(origin + QStringLiteral("/"))) << url.toStdString();
    EXPECT_FALSE(url.contains(QStringLiteral("Shelf"))) << url.toStdString();
    EXPECT_FALSE(url.contains(QStringLiteral("/api/app"))) << url.toStdString();
    // The bytes must match exactly, so the picture has to be stored as it came and not encoded
    // again.
    EXPECT_EQ(fetch(url), jpeg);
    // The product form sends its fields over an empty copy, so without the photo: the photo stays.
    const ProductPtr edited = store->productFor(productId);
    edited->raw = QJsonObject();
    edited->price += 1;
    runSync(store->saveProduct(edited, std::make_shared<ChangeIntent>()));
    // No reload comes between, so the save itself has to put the address back into raw, which was
    // emptied just above. The address must also be the old one, not that of a new copy.
    EXPECT_EQ(store->productFor(productId)->raw.value("imageUrl").toString(), url);

    // A party picture sent with the party's name and phone as text parts.
    const PartyPtr customer = firstCustomer();
    ASSERT_NE(customer, nullptr);
    MultipartOptions avatar{.tags = ChangeTags::none()};
    avatar.field = QStringLiteral("avatar");
    avatar.method = QStringLiteral("PUT");
    // These go as text parts of the same request as the picture, so one update changes the name,
    // the phone and the avatar together.
    avatar.fields = {{QStringLiteral("name"), QStringLiteral("Ramesh Patil (Kirana)")},
                     {QStringLiteral("phone"), QStringLiteral("9822012399")}};
    runSync(client->multipart(recordPath(QStringLiteral("/customers"), customer->id),
                              {{QStringLiteral("me.jpg"), jpeg}}, avatar));
    runSync(store->refresh());
    const PartyPtr pictured = store->partyFor(customer->id);
    ASSERT_NE(pictured, nullptr);
    EXPECT_EQ(pictured->name, QStringLiteral("Ramesh Patil (Kirana)"));
    EXPECT_EQ(pictured->phone, QStringLiteral("9822012399"));
    EXPECT_EQ(fetch(pictured->raw.value("avatar").toString()), jpeg);

    // An entry's attachment is kept by the next save of the entry and removed by a shorter list.
    const EntryPtr entry = store->entries().first();
    MultipartOptions attachment{.tags = ChangeTags::none()};
    attachment.field = QStringLiteral("attachment");
    attachment.method = QStringLiteral("PUT");
    const QByteArray pdf("%PDF-1.4 receipt");
    const QJsonValue answer = runSync(client->multipart(recordPath(QStringLiteral("/transactions"), entry->id),
                                                        {{QStringLiteral("receipt.pdf"), pdf}}, attachment));
    // The answer lists the addresses of all the entry's attachments. The new one is expected at
    // the end, so it is read with last() in case the entry already had others.
    const QJsonArray attached = answer.toObject().value("transaction").toObject().value("attachments").toArray();
    ASSERT_FALSE(attached.isEmpty());
    EXPECT_EQ(fetch(attached.last().toString()), pdf);
    runSync(store->refresh());
    EntryPtr noted = withId(store->entries(), entry->id);
    ASSERT_NE(noted, nullptr);
    noted->note = QStringLiteral("Receipt attached");
    noted->itemizedNote = noted->note;
    runSync(store->saveEntry(noted, std::make_shared<ChangeIntent>()));
    noted = withId(store->entries(), entry->id);
    ASSERT_NE(noted, nullptr);
    EXPECT_EQ(noted->note, QStringLiteral("Receipt attached"));
    // Compared with the list from the upload's own answer, so the reload and the save must both
    // have kept every address and their order.
    EXPECT_EQ(noted->raw.value("attachments").toArray(), attached);
    QJsonObject raw = noted->raw;
    // An empty list that is present means removal. The product above shows the other case: its
    // emptied raw lacked the photo's key altogether, and the photo stayed.
    raw.insert(QStringLiteral("attachments"), QJsonArray());
    noted->raw = raw;
    runSync(store->saveEntry(noted, std::make_shared<ChangeIntent>()));
    EXPECT_TRUE(withId(store->entries(), entry->id)->raw.value("attachments").toArray().isEmpty());
}

// Follows a notice from a saved payment to the notification center. The stream has to be open
// before the payment is saved, so the test first proves that with a change it can wait for, and
// only then saves.
TEST_F(DemoShop, APaymentsNoticeArrivesOnTheEventStream)
{
    const PartyPtr customer = firstCustomer();
    ASSERT_NE(customer, nullptr);
    // No polling: only the stream can bring a notice in.
    NotificationCenter::Intervals intervals;
    // An hour is far longer than any wait in this test. The short debounce and reconnect times
    // keep the stream's own delays well inside the limits of 10 and 15 seconds.
    intervals.poll = std::chrono::hours(1);
    intervals.debounce = 50ms;
    intervals.reconnect = 200ms;
    auto center = NotificationCenter::create(intervals);
    center->start();
    // The first load has to be over before the next steps: a list still arriving could otherwise
    // be taken for news from the stream.
    ASSERT_TRUE(spinUntil([&] { return !center->loading() && !center->items().isEmpty(); }, 10s));
    // Once the center's stream is open, a read-all made elsewhere shows up through it.
    ASSERT_TRUE(spinUntil([&] { return center->streamHeard(); }, 15s));
    runSync(client->patch(QStringLiteral("/notifications/read-all"), std::nullopt, ChangeTags::none()));
    // Reaching zero also clears the ground: the seeded notices now count as read, so the payment's
    // notice will be the only unread one.
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == 0; }, 15s));

    // The amount doubles as the mark by which the notice is recognised, since its text is searched
    // for 275.
    const PaymentPtr payment = receivedPayment(customer->id, 275, local(2026, 11, 6, 17, 45, 0, 0),
                                               QStringLiteral("Cash"), QStringLiteral("Completed"));
    runSync(PaymentService::save(store, payment, std::make_shared<ChangeIntent>()));

    const auto arrived = [&] {
        // Looks for the type, the unread state and the amount together. Being unread is what sets
        // the new notice apart from older ones about payments, which the read-all has marked.
        for (const AppNotice& notice : center->items()) {
            if (notice.type == NoticeType::paymentReceived && !notice.read &&
                notice.body.contains(QStringLiteral("275")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(spinUntil(arrived, 10s));
    // The wait above has made sure that there is at least one such notice, so this loop cannot
    // pass by finding nothing to check.
    for (const AppNotice& notice : center->items()) {
        if (notice.type == NoticeType::paymentReceived && !notice.read) {
            EXPECT_EQ(notice.customerId, std::optional<QString>(customer->id));
            EXPECT_TRUE(json::isRemoteId(notice.id));
        }
    }
    // One payment must give one notice: a second copy of the same news would make this 2.
    EXPECT_EQ(center->unreadCount(), 1);
    // Stopped while the service is still up, since the fixture is taken down only after the test
    // body ends.
    center->stop();
}
