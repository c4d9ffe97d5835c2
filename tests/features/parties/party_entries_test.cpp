// Recording from the ledger: the quick entry sheet and the ledger's Transactions tab.
#include "features/parties/parties.h"
#include "features/parties/party_entry_sheet.h"
#include "features/parties/party_transactions_model.h"
#include "features/parties/party_transactions_section.h"

#include "screen_fixture.h"

#include "state/json_values.h"
#include "support/shown_text.h"
#include "support/toast_texts.h"
#include "support/typed_text.h"
#include "ui/empty_state.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/filter_bar.h"
#include "ui/money_text.h"
#include "ui/table/app_table.h"
#include "ui/tr.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace parties_test {
namespace {

using namespace parties;

// ---- the quick entry sheet ----

class QuickEntry : public ScreenTest {
protected:
    // Opens the sheet from the window; the body once it shows.
    EntryBody* openSheet(const char* partyId, bool increases = true)
    {
        // The sheet's task is connected with an empty callback instead of being awaited, so the
        // test can go on and work the sheet while it is open.
        QCoro::connect(showPartyEntrySheet(&w.widget, store, party(partyId), increases), &w.widget, [] {});
        spinUntil([&] { return topRoute() && topRoute()->findChild<EntryBody*>(); });
        // Null when the sheet did not show in time, so callers assert on the result before using
        // it.
        return topRoute() ? topRoute()->findChild<EntryBody*>() : nullptr;
    }

    static void type(AppTextField* field, const QString& text) { testing_support::typeOver(field, text); }

    // Clicks at once without waiting for the button, which lets a test press twice in a row while
    // the first save is still under way.
    void pressSave() { QTest::mouseClick(overlayButton(QStringLiteral("Save transaction")), Qt::LeftButton); }
};

// Runs each typed text through entryAmountInput and gives the expected result of that to
// entryAmountError, so the two are checked as the chain they form: first what the field keeps,
// then whether it can be saved.
TEST_F(QuickEntry, AmountInputAndCheck)
{
    struct Case {
        QString typed;
        QString kept;
        bool valid;
    };
    // The input step drops commas and the minus sign, so "1,000" becomes "1000" and "-5" becomes
    // "5". It does not repair the rest: "1.2.3" and "." are kept as typed and fail the later
    // check, as do the empty text and zero in either form. Leading zeros are kept and are valid.
    const QList<Case> cases{
        {"0", "0", false},         {"0.00", "0.00", false},    {".", ".", false},       {"", "", false},
        {"1.2.3", "1.2.3", false}, {"007.50", "007.50", true}, {"1,000", "1000", true}, {"-5", "5", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryAmountInput(c.typed), c.kept) << c.typed.toStdString();
        // The check returns an error or nothing, so a valid amount is one without a value here.
        EXPECT_EQ(!entryAmountError(c.kept).has_value(), c.valid) << c.kept.toStdString();
    }
    EXPECT_EQ(testing_support::shown(entryAmountError("0")), QStringLiteral("Enter an amount above zero"));
    // Calendar days: the last day is a year of days on, whatever the time of day.
    EXPECT_EQ(lastEntryDay(QDateTime(QDate(2026, 3, 1), QTime(23, 59))), QDate(2027, 3, 1));
}

TEST_F(QuickEntry, SavesOneSimpleEntryWithTheExactBody)
{
    serve("POST", "/transactions", FakeResponse::ok(obj(R"({"transaction": {"_id": "000000000000000000000abc"}})")));
    EntryBody* body = openSheet("c1");
    ASSERT_NE(body, nullptr);
    // openSheet asks for the increasing direction by default, which for this customer is sent as
    // type "debit" below.
    EXPECT_TRUE(body->increases());
    EXPECT_EQ(body->explanation()->english(),
              QStringLiteral("Money or goods given to the customer. Their balance goes up."));
    EXPECT_EQ(body->dateField()->firstOffered(), QDate(2020, 1, 1));
    // The range follows the test's clock and not the real date, so the expectation holds on
    // whatever day the test runs.
    EXPECT_EQ(body->dateField()->lastOffered(), doubles.clock->today().addDays(365));
    // "007.50" has to arrive as the number 7.5, and the spaces around the remark have to be gone
    // from the body sent.
    type(body->amountField(), QStringLiteral("007.50"));
    type(body->remarkField(), QStringLiteral("  Sugar  "));
    pressSave();
    // The request goes out from the event loop, so its body can be read only after the count shows
    // that it was made.
    ASSERT_TRUE(spinUntil([&] { return count("POST", "/transactions") == 1; }));
    const QJsonObject sent = lastBody("POST", "/transactions");
    // The whole object is compared, so an extra or missing key fails as well as a wrong value. A
    // simple entry repeats its amount as total and subtotal and still sends an empty lineItems
    // array.
    EXPECT_EQ(sent,
              (QJsonObject{{"party", store->partyPayload("c1")},
                           {"type", "debit"},
                           {"category", "simple"},
                           {"amount", 7.5},
                           {"totalAmount", 7.5},
                           {"subtotal", 7.5},
                           {"transactionDate", json::writeDate(doubles.clock->now())},
                           {"remark", "Sugar"},
                           {"lineItems", QJsonArray()}}));
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Transaction saved"});
}

TEST_F(QuickEntry, DirectionPreselectsAndSwitchesTheExplanation)
{
    // For a supplier the reducing direction is a payment made, and the increasing one is goods
    // bought on credit, so the explanation depends on the kind of party as well as on the
    // direction.
    EntryBody* body = openSheet("s1", false);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->increases());
    EXPECT_EQ(body->explanation()->english(), QStringLiteral("Payment made to the supplier. What you owe goes down."));
    type(body->amountField(), QStringLiteral("12"));
    // Segment 0 is the increasing direction in this sheet. In the tab's own type tabs the
    // increasing direction is segment 1.
    body->typeField()->segmentWidget(0)->activate();
    EXPECT_TRUE(body->increases());
    EXPECT_EQ(body->explanation()->english(), QStringLiteral("Goods bought on credit. What you owe goes up."));
    // Changing the direction must not lose an amount that is already typed.
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("12"));
    // The balance box shows the size of the balance, without its sign.
    EXPECT_DOUBLE_EQ(body->balanceText()->value(), 500);
}

TEST_F(QuickEntry, AnInvalidAmountSendsNothing)
{
    EntryBody* body = openSheet("c1");
    ASSERT_NE(body, nullptr);
    // A lone dot is kept by the input step, so it is the check on saving that has to catch it.
    type(body->amountField(), QStringLiteral("."));
    pressSave();
    // Waiting for the error first shows that the press was handled, which gives the count of zero
    // requests below its meaning.
    ASSERT_TRUE(spinUntil([&] { return body->amountField()->errorText().has_value(); }));
    EXPECT_EQ(body->amountField()->errorText(), QStringLiteral("Enter an amount above zero"));
    EXPECT_EQ(count("POST", "/transactions"), 0);
    EXPECT_NE(topRoute(), nullptr);
}

TEST_F(QuickEntry, ASecondPressMeetsTheStoresRefusalAndTheFirstStillSaves)
{
    serve("POST", "/transactions", FakeResponse::ok(obj(R"({"transaction": {"_id": "000000000000000000000abc"}})")));
    // With the answer held back, the first save is still under way when the second press comes.
    // Without the hold the first could finish and close the sheet before it.
    const auto hold = holdAnswers("POST", "/transactions");
    EntryBody* body = openSheet("c1");
    ASSERT_NE(body, nullptr);
    type(body->amountField(), QStringLiteral("40"));
    pressSave();
    pressSave();
    hold->release();
    ASSERT_TRUE(spinUntil([&] { return !testing_support::toastMessages(ToastTone::error).isEmpty(); }));
    // The refusal belongs to the second press alone: the first save still ends in a success toast,
    // and one request is sent in total.
    EXPECT_EQ(testing_support::toastMessages(ToastTone::error), QStringList{"Another change is still being saved."});
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }, milliseconds(3000)));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Transaction saved"});
    EXPECT_EQ(count("POST", "/transactions"), 1);
}

TEST_F(QuickEntry, AFailedSaveKeepsTheSheetAndTheRetryTakesANewLocalId)
{
    // Counts the requests so that the first gets a 500 and later ones succeed. The handler holds
    // it by reference, so it has to outlive the requests.
    int posts = 0;
    serve("POST", "/transactions", [&posts](const FakeRequest&) {
        return ++posts == 1 ? FakeResponse::refuse(500, QStringLiteral("Service down"))
                            : FakeResponse::ok(obj(R"({"transaction": {"_id": "000000000000000000000abc"}})"));
    });
    // Reading nextId takes an id too. If this gives 7, the two attempts take 8 and 9 and the read
    // at the end gives 10, which is 7 + 3. A retry that used its first id again would give 9.
    const int before = store->nextId().toInt();
    EntryBody* body = openSheet("c1");
    ASSERT_NE(body, nullptr);
    type(body->amountField(), QStringLiteral("40"));
    pressSave();
    ASSERT_TRUE(spinUntil([&] { return !testing_support::toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::error), QStringList{"Service down"});
    // The typed amount is still there after the failure, so the retry needs no new input.
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("40"));
    pressSave();
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }, milliseconds(3000)));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(store->nextId().toInt(), before + 3) << "each attempt took its own id";
}

// ---- the Transactions tab ----

class TransactionsTab : public ScreenTest {
protected:
    // The base SetUp comes first, since the lists are served and the store refreshed through what
    // it prepares.
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Each entry carries a case for the tests: e1 has a note of two lines, e2 has an empty
        // note and the same date as e1, e3 falls late in the evening and has three items, and e4
        // has one item with quantity 2.
        serveList("/transactions", "transactions",
                  {QJsonArray{
                      obj(R"({"_id": "e1", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 300,
                    "remark": "Rice\nand dal", "transactionDate": "2026-03-01T09:00:00"})"),
                      obj(R"({"_id": "e2", "party": {"partyId": "c1"}, "type": "credit", "totalAmount": 100,
                    "remark": "", "transactionDate": "2026-03-01T09:00:00"})"),
                      obj(R"({"_id": "e3", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 90,
                    "category": "itemized", "transactionDate": "2026-03-02T23:30:00",
                    "lineItems": [{"name": "A", "quantity": 1, "rate": 30}, {"name": "B", "quantity": 1, "rate": 30},
                                  {"name": "C", "quantity": 1, "rate": 30}]})"),
                      obj(R"({"_id": "e4", "party": {"partyId": "c1"}, "type": "debit", "totalAmount": 20,
                    "category": "itemized", "transactionDate": "2026-03-03T10:00:00",
                    "lineItems": [{"name": "A", "quantity": 2, "rate": 10}]})"),
                  }});
        // The payment becomes a row of its own with the id "payment:p9" and counts as reducing,
        // which makes five rows with the four entries.
        serveList("/payments", "payments",
                  {QJsonArray{
                      obj(R"({"_id": "p9", "party": {"partyId": "c1"}, "amount": 60, "type": "received",
                    "status": "completed", "paidAt": "2026-03-04T10:00:00", "notes": "By UPI"})"),
                  }});
        // Runs the refresh to its end, so that each test starts with the store already filled.
        runSync(store->refresh());
    }

    PartyTransactionsSection* open(const char* id, PartyOpeners openers = {})
    {
        auto* layout = static_cast<QVBoxLayout*>(w.widget.layout());
        // A widget can have only one layout, so a second section opened in the same test joins the
        // layout that is there.
        if (!layout)
            layout = new QVBoxLayout(&w.widget);
        auto* tab = new PartyTransactionsSection(store, QString::fromLatin1(id), std::move(openers));
        layout->addWidget(tab);
        QCoreApplication::processEvents();
        return tab;
    }

    static QStringList ids(const EntryRows& shown)
    {
        QStringList out;
        for (const EntryRow& row : shown.rows)
            out.append(row.entry->id);
        return out;
    }

    // Asks entryRows directly, so the filter rules are tested without building a table.
    EntryRows rowsWith(EntryFilters filters) const { return entryRows(*store, *party("c1"), filters); }
};

TEST_F(TransactionsTab, FiltersByDirectionTextAndWholeDays)
{
    // Newest first; e1 and e2 share a date and keep the store's order.
    EXPECT_EQ(ids(rowsWith({})), QStringList({"payment:p9", "e4", "e3", "e1", "e2"}));

    // The filter values stand in the order direction, text, first day, last day. An unset
    // direction means both.
    struct Case {
        const char* name;
        EntryFilters filters;
        QStringList ids;
    };
    // With 2 March as the last day, e3 at 23:30 still counts while e4 and the payment drop out.
    // Text is trimmed and compared without regard to case. "payment received" finds e2 only,
    // because the shown text stands in for its empty note, while p9 shows its note "By UPI". The
    // item count is the number of lines, so e4 with quantity 2 is "(1 item)".
    const QList<Case> cases{
        {"gave only", {true, {}, {}, {}}, {"e4", "e3", "e1"}},
        {"the to-day counts whole", {std::nullopt, {}, {}, QDate(2026, 3, 2)}, {"e3", "e1", "e2"}},
        {"from after to", {std::nullopt, {}, QDate(2026, 3, 3), QDate(2026, 3, 2)}, {}},
        {"shown text of an entry without a note", {std::nullopt, "  payment RECEIVED ", {}, {}}, {"e2"}},
        {"first line of the note only", {std::nullopt, "dal", {}, {}}, {}},
        {"itemized count", {std::nullopt, "itemized transaction (3 items)", {}, {}}, {"e3"}},
        {"one item", {std::nullopt, "(1 item)", {}, {}}, {"e4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryRows shown = rowsWith(c.filters);
        EXPECT_EQ(ids(shown), c.ids);
        // The direction counts ignore every filter.
        EXPECT_EQ(shown.all, 5);
        // The increasing rows are e1, e3 and e4, and the reducing ones are e2 and the payment.
        EXPECT_EQ(shown.increasing, 3);
        EXPECT_EQ(shown.reducing, 2);
    }
    // Text counts as a filter only if something is left after trimming, and a direction alone does
    // not count.
    EXPECT_TRUE((EntryFilters{std::nullopt, " x ", {}, {}}.filtered()));
    EXPECT_FALSE((EntryFilters{true, "  ", {}, {}}.filtered()));
}

TEST_F(TransactionsTab, TheTableTheBarAndTheEmptyStates)
{
    PartyTransactionsSection* tab = open("c1");
    auto* table = tab->table();
    ASSERT_EQ(table->rows().size(), 5);
    QStringList shownOrder;
    for (int i = 0; i < table->rows().size(); ++i)
        shownOrder.append(table->rowAt(i).entry->id);
    EXPECT_EQ(shownOrder, QStringList({"payment:p9", "e4", "e3", "e1", "e2"}));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("5 of 5 entries"));
    // Segment 1 is the increasing direction and segment 2 the reducing one.
    EXPECT_EQ(tab->typeTabs()->countText(1), QStringLiteral("3"));
    EXPECT_EQ(tab->filterBar()->clearButton(), nullptr);

    // The balance after each row, oldest first from the opening balance.
    // Same-date rows apply bottom up, so the upper of the two carries the later balance.
    EXPECT_DOUBLE_EQ(table->rowAt(4).balance, -100);
    // From an opening balance of 0, the credit e2 gives -100 and the debit e1 adds 300 for 200.
    // Then e3 makes it 290, e4 makes it 310, and the payment of 60 leaves the 250 on the top row.
    EXPECT_DOUBLE_EQ(table->rowAt(3).balance, 200);
    EXPECT_DOUBLE_EQ(table->rowAt(0).balance, 250);

    // A direction with no rows: the empty state clears the other filters and keeps the direction.
    tab->searchField()->editor()->setFocus();
    // "rice" matches the first line of the note on e1 and no other row.
    QTest::keyClicks(tab->searchField()->editor(), QStringLiteral("rice"));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("1 of 5 entries"));
    ASSERT_NE(tab->filterBar()->clearButton(), nullptr);
    // e1 is a debit, so the reducing direction and the text together leave nothing to show.
    tab->typeTabs()->segmentWidget(2)->activate();
    EXPECT_TRUE(table->rows().isEmpty());
    EXPECT_EQ(table->emptyState()->titleLabel()->text(), QStringLiteral("No transactions match these filters"));
    auto* action = table->findChild<AppButton*>(QStringLiteral("entryEmptyAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->label(), QStringLiteral("Clear filters"));
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(tab->filters().increases, std::optional<bool>(false));
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    // With the text gone and the direction kept, the payment and e2 are shown again.
    EXPECT_EQ(table->rows().size(), 2);
    // The bar offers no clear button here, as the direction that remains is not counted as a
    // filter.
    EXPECT_EQ(tab->filterBar()->clearButton(), nullptr);

    // The filters survive the store's reloads.
    runSync(store->refresh());
    EXPECT_EQ(tab->filters().increases, std::optional<bool>(false));
    EXPECT_EQ(table->rows().size(), 2);
}

TEST_F(TransactionsTab, ANewPartyOffersTheFirstEntry)
{
    // This party has no entries at all, so the table offers to record the first one, not to clear
    // filters.
    PartyTransactionsSection* tab = open("c6");
    EXPECT_TRUE(tab->table()->rows().isEmpty());
    EXPECT_EQ(tab->table()->emptyState()->titleLabel()->text(), QStringLiteral("No transactions yet"));
    EXPECT_EQ(tab->table()->emptyState()->messageLabel()->text(),
              QStringLiteral("Record the first entry for New Party."));
    auto* action = tab->table()->findChild<AppButton*>(QStringLiteral("entryEmptyAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->label(), QStringLiteral("Add transaction"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topRoute() && topRoute()->findChild<EntryBody*>(); }));
    // The first entry starts in the increasing direction.
    EXPECT_TRUE(topRoute()->findChild<EntryBody*>()->increases());
}

TEST_F(TransactionsTab, RowsOpenThroughTheirPaymentOrTheirEntry)
{
    // The openers write down what they were asked to open, so both the order and the target of
    // each call can be compared in one list.
    QStringList opened;
    PartyOpeners openers;
    openers.entryDetail = [&opened](QWidget*, std::shared_ptr<DemoStore>, EntryPtr entry) -> QCoro::Task<> {
        opened.append("detail " + entry->id);
        co_return;
    };
    openers.editEntry = [&opened](QWidget*, std::shared_ptr<DemoStore>, EntryPtr entry) -> QCoro::Task<> {
        opened.append("form " + entry->id);
        co_return;
    };
    openers.paymentReceipt = [&opened](QWidget*, std::shared_ptr<DemoStore>, PaymentPtr payment) -> QCoro::Task<> {
        opened.append("receipt " + payment->id);
        co_return;
    };
    PartyTransactionsSection* tab = open("c1", openers);
    // Rows are newest first, so row 0 is the payment p9 and row 1 is the stored entry e4.
    const EntryRow payment = tab->table()->rowAt(0);
    const EntryRow stored = tab->table()->rowAt(1);
    // A payment row leads to its receipt for both open and edit, under the payment's own id
    // without the "payment:" prefix. A stored entry has a detail view and a separate form.
    tab->open(payment);
    tab->edit(payment);
    tab->open(stored);
    tab->edit(stored);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList({"receipt p9", "receipt p9", "detail e4", "form e4"}));

    // Without the openers a tap does nothing.
    PartyTransactionsSection* bare = open("c1");
    // The rows come from the first section and are used on one that has no openers, so the list
    // must stay at its four calls.
    bare->open(payment);
    bare->edit(payment);
    bare->open(stored);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 4);
}

// The entry the service made for a payment goes only with its payment: its row offers no Delete.
TEST_F(TransactionsTab, AnEntryAPaymentMadeOffersNoDelete)
{
    // Serving the list again puts p8 in place of p9. Its "transaction" field names e2, and that
    // link is what takes Delete away from the row of e2.
    serveList("/payments", "payments",
              {QJsonArray{
                  obj(R"({"_id": "p8", "party": {"partyId": "c1"}, "amount": 100, "type": "received",
                "status": "completed", "paidAt": "2026-03-01T09:00:00", "transaction": "e2"})"),
              }});
    // SetUp has already loaded the earlier payments, so the store has to refresh before the tab is
    // opened.
    runSync(store->refresh());
    PartyTransactionsSection* tab = open("c1");
    auto* table = tab->table();
    // Delete is taken to be the last of the table's actions, so an action added after it would
    // make this index point at the wrong one.
    const int deleteAction = int(table->actionSpecs().size()) - 1;
    QStringList offered;
    for (int i = 0; i < table->rows().size(); ++i) {
        if (table->actionOfferedAt(deleteAction, i))
            offered.append(table->rowAt(i).entry->id);
    }
    // Sorted because only the set of rows matters here, not their order in the table.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"e1", "e3", "e4"}));
}

TEST_F(TransactionsTab, DeletingAPaymentRowDeletesItsPayment)
{
    serve("DELETE", "/payments/p9", FakeResponse::ok());
    PartyTransactionsSection* tab = open("c1");
    const EntryRow payment = tab->table()->rowAt(0);
    // The task cannot finish before the dialog is answered, so it is started with connect and the
    // test stays free to press the button.
    QCoro::connect(tab->delete_(payment), tab, [] {});
    ASSERT_TRUE(spinUntil([&] { return topRoute() != nullptr; }));
    // Collects the texts of all labels in the dialog, so the check does not depend on where the
    // message stands. The date, 4 March, is shown with the day first.
    const QStringList texts = [&] {
        QStringList out;
        for (Tr* label : topRoute()->findChildren<Tr*>())
            out.append(label->text());
        return out;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("₹60 on 04/03/2026 will be removed from Asha Stores's ledger and the "
                                              "balance will update.")))
        << texts.join(" | ").toStdString();
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete")));
    ASSERT_TRUE(spinUntil([&] { return count("DELETE", "/payments/p9") == 1; }));
    ASSERT_TRUE(spinUntil([&] { return !testing_support::toastMessages(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(testing_support::toastMessages(ToastTone::success), QStringList{"Transaction deleted"});
    // The row's id is not a transaction id, so the delete must go to the payment alone. This is
    // checked after the success toast, when the deletion has finished.
    EXPECT_EQ(count("DELETE", "/transactions/payment:p9"), 0);
}

}  // namespace
}  // namespace parties_test
