// One party's ledger page: its menu, its cards, its bills and reminders tabs, and its flows.
#include "features/parties/action_menu.h"

#include "support/detached_tasks.h"
#include "features/parties/ledger_cards.h"
#include "features/parties/ledger_page_model.h"
#include "features/parties/parties.h"
#include "features/parties/party_bills_section.h"
#include "features/parties/party_ledger_page.h"
#include "features/parties/party_reminders_section.h"

#include "screen_fixture.h"

#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/empty_state.h"
#include "ui/inline_banner.h"
#include "ui/money_text.h"
#include "ui/status_badge.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLabel>
#include <QVBoxLayout>

namespace parties_test {
namespace {

using namespace parties;

// Every opener, each doing nothing but note that it ran.
PartyOpeners allOpeners(QStringList* opened)
{
    PartyOpeners openers;
    // Makes an opener that notes its own name and the party's id, so the opener named "declare"
    // run for c5 would leave "declare c5" in the list. The name is held as a bare pointer, which
    // works because the calls below pass string literals.
    const auto sheet = [opened](const char* name) {
        return [opened, name](QWidget*, std::shared_ptr<DemoStore>, PartyPtr party) -> QCoro::Task<> {
            opened->append(QLatin1String(name) + QLatin1Char(' ') + party->id);
            co_return;
        };
    };
    openers.importContacts = [] {};
    openers.openBills = [opened] { opened->append(QStringLiteral("bills")); };
    openers.showBill = [opened](BillPtr bill) { opened->append(QStringLiteral("bill ") + bill->id); };
    // Notes nothing, but it is still set: leaving an opener empty means that its screen is not
    // connected.
    openers.entrySheet = [](QWidget*, std::shared_ptr<DemoStore>, PartyPtr, std::optional<bool>) -> QCoro::Task<> {
        co_return;
    };
    openers.sendReminder = sheet("remind");
    openers.scheduleReminder = sheet("schedule");
    openers.whatsApp = sheet("whatsapp");
    openers.statement = sheet("statement");
    openers.declareDefaulter = sheet("declare");
    // Notes the report's id rather than the party's, so a test can tell editing a report ("edit
    // report d1") from declaring a new one ("declare c5").
    openers.editDefaulter = [opened](QWidget*, std::shared_ptr<DemoStore>, DefaulterPtr report) -> QCoro::Task<> {
        opened->append(QStringLiteral("edit report ") + report->id);
        co_return;
    };
    openers.call = [](QWidget*, PartyPtr) -> QCoro::Task<> { co_return; };
    // Set although it notes nothing, because a menu built without any openers loses its "itemized"
    // entry.
    openers.itemizedEntry = [](QWidget*, std::shared_ptr<DemoStore>, QString) -> QCoro::Task<> { co_return; };
    openers.billForm = [opened](QWidget*, std::shared_ptr<DemoStore>) -> QCoro::Task<> {
        opened->append(QStringLiteral("new bill"));
        co_return;
    };
    return openers;
}

// Reduces a menu to its entries' keys in order, so that one comparison checks presence, absence
// and position together.
QStringList values(const QList<LedgerMenuEntry>& entries)
{
    QStringList out;
    for (const LedgerMenuEntry& entry : entries)
        out.append(entry.value);
    return out;
}

// Puts ledger pages for parties of the scripted shop into the fixture's window. Pages are added
// below one another and stay there, so a test can open several, and `backs` counts the calls of
// the callback they were given for going back.
class LedgerPage : public ScreenTest {
protected:
    PartyLedgerPage* open(const char* id, PartyOpeners openers = {})
    {
        // Starts the count afresh for the new page. The delete test relies on this: its first page
        // goes back once, and the second must then be seen to stay at 0.
        backs = 0;
        // There is no layout before the first page is opened. Later calls must reuse it, because a
        // widget takes just one layout. The cast holds as long as a layout set on this widget is a
        // vertical box.
        auto* layout = static_cast<QVBoxLayout*>(w.widget.layout());
        if (!layout)
            layout = new QVBoxLayout(&w.widget);
        auto* page = new PartyLedgerPage(
            store, QString::fromLatin1(id), [this] { ++backs; }, std::move(openers));
        layout->addWidget(page);
        // Handles the events posted by adding the page, such as the layout request. Tests that
        // click a control still wait until it has a size.
        QCoreApplication::processEvents();
        return page;
    }

    int backs = 0;
};

TEST_F(LedgerPage, TheMenuByKindDefaulterStateAndConnectedScreens)
{
    QStringList opened;
    const PartyOpeners all = allOpeners(&opened);
    // "undefault" joins the customer's menu only when the flag for an active report is true. A
    // supplier gets neither defaulter entry, even with that flag set.
    EXPECT_EQ(values(ledgerMenu(PartyKind::customer, false, all)),
              QStringList({"edit", "itemized", "bill", "schedule", "statement", "defaulter", "delete"}));
    EXPECT_EQ(values(ledgerMenu(PartyKind::customer, true, all)),
              QStringList({"edit", "itemized", "bill", "schedule", "statement", "defaulter", "undefault", "delete"}));
    EXPECT_EQ(values(ledgerMenu(PartyKind::supplier, true, all)),
              QStringList({"edit", "itemized", "bill", "schedule", "statement", "delete"}));
    // Index 5 is "defaulter" in both customer menus. Its key stays the same while its label
    // follows the state: update when there is a report, declare when there is none.
    const QList<LedgerMenuEntry> customer = ledgerMenu(PartyKind::customer, true, all);
    EXPECT_EQ(customer[5].label, QStringLiteral("Update defaulter record"));
    EXPECT_TRUE(customer[5].danger);
    EXPECT_EQ(ledgerMenu(PartyKind::customer, false, all)[5].label, QStringLiteral("Declare as defaulter"));
    // Index 2 is the "bill" entry, which for a supplier leads to the list of bills.
    EXPECT_EQ(ledgerMenu(PartyKind::supplier, false, all)[2].label, QStringLiteral("View all bills"));
    EXPECT_TRUE(customer.last().dividerBefore && customer.last().danger);

    // Without other screens connected only what this area does itself is offered.
    EXPECT_EQ(values(ledgerMenu(PartyKind::customer, true, {})), QStringList({"edit", "undefault", "delete"}));
    // With just the list of bills connected, the same opener adds an entry for a supplier and none
    // for a customer.
    PartyOpeners billsOnly;
    billsOnly.openBills = [] {};
    EXPECT_EQ(values(ledgerMenu(PartyKind::customer, false, billsOnly)), QStringList({"edit", "delete"}))
        << "a customer's bill entry makes a new bill, not the list";
    EXPECT_EQ(values(ledgerMenu(PartyKind::supplier, false, billsOnly)), QStringList({"edit", "bill", "delete"}));

    // The page offers the same, and the menu shows them.
    PartyLedgerPage* page = open("c5", all);
    EXPECT_EQ(page->menuValues(), values(ledgerMenu(PartyKind::customer, true, all)));
    // A test click goes to the centre of the widget, so the button needs its size from the layout
    // first.
    ASSERT_TRUE(spinUntil([&] { return !page->moreButton()->size().isEmpty(); }));
    QTest::mouseClick(page->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topRoute() != nullptr; }));
    auto* panel = topRoute()->findChild<ActionMenuPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->values(), page->menuValues());
    // c5 has the active report d1, so the entry must hand that report to the edit opener instead
    // of starting a second declaration.
    QTest::mouseClick(panel->entry(QStringLiteral("defaulter")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList({"edit report d1"}));
}

TEST_F(LedgerPage, RemovingTheDefaulterFlagAsksAndDeletesTheReport)
{
    serve("DELETE", "/defaulters/d1", FakeResponse::ok());
    PartyLedgerPage* page = open("c5");
    // isVisibleTo leaves the window's own state out of the answer: it tells whether the notice
    // would show if the page did.
    ASSERT_TRUE(page->detailsCard()->notice()->isVisibleTo(page));
    // The text is put together from report d1: severity high, 500 due and 45 days overdue.
    EXPECT_EQ(page->detailsCard()->notice()->messageLabel()->text(),
              QString::fromUtf8("Declared defaulter (High): ₹500 overdue 45 days"));
    // Runs the action by its key, without opening the popup menu.
    page->runMenu(QStringLiteral("undefault"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Remove")));
    ASSERT_TRUE(spinUntil([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts(), QStringList({"Defaulter flag removed"}));
    EXPECT_EQ(count("DELETE", "/defaulters/d1"), 1);
}

TEST_F(LedgerPage, RemovingAFlagThatIsAlreadyGoneDoesNothing)
{
    PartyLedgerPage* page = open("c5");
    // Makes sure that the entry was there to begin with; without it the checks below would prove
    // nothing.
    ASSERT_TRUE(page->menuValues().contains(QStringLiteral("undefault")));
    // The report was settled elsewhere; the page has not rebuilt its menu yet.
    serveList("/defaulters", "defaulters", {});
    // Cuts the page off from the store's change signal, so the refresh empties the store's reports
    // while the page keeps its old menu with "undefault" in it.
    QObject::disconnect(store.get(), &DemoStore::changed, page, nullptr);
    runSync(store->refresh());
    // The action runs detached and gives the test nothing to wait on. Seeing the number of running
    // tasks return to this value shows that it has ended; otherwise "no question" could pass just
    // because the check came too early.
    const int running = detachedTasksRunning();
    page->runMenu(QStringLiteral("undefault"));
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));  // the menu's action has ended
    EXPECT_EQ(topRoute(), nullptr) << "no question";
    EXPECT_EQ(count("DELETE", "/defaulters/d1"), 0);
}

TEST_F(LedgerPage, DeletingFromTheMenuGoesBackAfterTheToast)
{
    serve("DELETE", "/customers/c6", FakeResponse::ok());
    PartyLedgerPage* page = open("c6");
    page->runMenu(QStringLiteral("delete"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete")));
    // Waits for the way back, not for the toast. The toast is then checked without a further wait,
    // so it must already have been there when the page went back.
    ASSERT_TRUE(spinUntil([&] { return backs == 1; }));
    EXPECT_EQ(toasts(), QStringList({"Deleted: New Party removed"}));

    // A refused delete keeps the page.
    serve("DELETE", "/customers/c5", FakeResponse::refuse(409, "Customer has open bills"));
    PartyLedgerPage* other = open("c5");
    // Removes the toast of the first delete, which would otherwise end the wait below before the
    // refusal arrives.
    clearToasts();
    other->runMenu(QStringLiteral("delete"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete")));
    ASSERT_TRUE(spinUntil([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts(), QStringList({"Customer has open bills"}));
    EXPECT_EQ(backs, 0);
}

TEST_F(LedgerPage, AnIdOfNoPartyShowsAccountNotFound)
{
    // The store has no party of this id, so the page must still open and offer a way back.
    PartyLedgerPage* page = open("nobody");
    EXPECT_TRUE(page->notFoundView()->isVisible());
    auto* back = page->notFoundView()->findChild<QWidget*>(QStringLiteral("ledgerNotFoundBack"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !back->size().isEmpty(); }));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

TEST_F(LedgerPage, DetailsShowMaskedAadhaarTheMobileAlwaysAndKindRows)
{
    struct Mask {
        const char* stored;
        const char* shown;
    };
    // Twelve digits in a row keep just their last four. Eleven digits, a number with spaces and an
    // empty text come back as they were stored.
    for (const Mask& m : {Mask{"123456789012", "XXXX XXXX 9012"}, Mask{"12345678901", "12345678901"},
                          Mask{"1234 5678 9012", "1234 5678 9012"}, Mask{"", ""}})
        EXPECT_EQ(maskedAadhaar(QString::fromUtf8(m.stored)), QString::fromUtf8(m.shown)) << m.stored;

    using Rows = QList<QPair<QString, QString>>;
    // The phone is stored as "98120 00000" and gets its prefix here. The creation date 2025-12-01
    // is shown with the day first.
    EXPECT_EQ(open("c5")->detailsCard()->rows(),
              Rows({{"Mobile", "+91 98120 00000"}, {"Aadhaar", "XXXX XXXX 9012"}, {"Added on", "01/12/2025"}}));
    // c6 has no Aadhaar, so that row is left out, unlike the mobile row.
    EXPECT_EQ(open("c6")->detailsCard()->rows(), Rows({{"Mobile", "+91 "}, {"Added on", "01/03/2026"}}))
        << "an empty phone still shows the row";
    // A supplier with payment terms gets a row for them between the mobile and the date.
    PartyLedgerPage* supplier = open("s1");
    EXPECT_EQ(supplier->detailsCard()->rows(),
              Rows({{"Mobile", "+91 98765 43210"}, {"Payment terms", "Net 45 days"}, {"Added on", "10/01/2026"}}));
    EXPECT_EQ(supplier->detailsCard()->panel()->titleLabel()->english(), QStringLiteral("Supplier details"));
    EXPECT_FALSE(supplier->detailsCard()->notice()->isVisibleTo(supplier));
}

TEST_F(LedgerPage, TheBalanceCardsFiguresAndItsUnpaidBillsLine)
{
    using Lines = QList<QPair<QString, QString>>;
    // c1 has no ledger entries, so the headline figure is the 1200 that the service sent as its
    // balance.
    PartyLedgerPage* c1 = open("c1");
    BalanceCard* card = c1->balanceCard();
    EXPECT_EQ(card->headline()->english(), QStringLiteral("Total outstanding balance"));
    EXPECT_EQ(card->amount()->text(), QString::fromUtf8("₹1,200.00"));
    EXPECT_EQ(card->badge()->shownText(), QStringLiteral("To receive"));
    // The overdue bill's 150 is due; the paid one and the estimate are not.
    EXPECT_EQ(card->lines(),
              Lines({{"Opening balance", "None"},
                     {"Total you gave", QString::fromUtf8("₹0")},
                     {"Total you got", QString::fromUtf8("₹0")},
                     {"Unpaid bills", QString::fromUtf8("₹150")}}));

    PartyLedgerPage* c3 = open("c3");
    // c3 gave 100 and got 100, which leaves zero and the settled wording and colour.
    EXPECT_EQ(c3->balanceCard()->headline()->english(), QStringLiteral("Settled up"));
    EXPECT_EQ(c3->balanceCard()->amount()->text(), QString::fromUtf8("₹0.00"));
    EXPECT_EQ(c3->balanceCard()->amount()->options().color, AppColors::success);
    EXPECT_EQ(c3->balanceCard()->badge()->shownText(), QStringLiteral("Settled"));
    EXPECT_EQ(c3->balanceCard()->lines().size(), 3) << "nothing due, no unpaid line";

    // An advance of a paisa, and a derived payment entry among the totals and in the balance.
    PartyLedgerPage* c2 = open("c2");
    // The opening paisa and the payment of 50 make -50.01. The card shows the amount without its
    // sign and lets the headline tell the direction.
    EXPECT_EQ(c2->balanceCard()->headline()->english(), QStringLiteral("You owe this customer"));
    EXPECT_EQ(c2->balanceCard()->amount()->text(), QString::fromUtf8("₹50.01"));
    // Row 0 is the opening balance, whose type "debit" reads as "You got". Row 2 is the total got,
    // which holds the 50 of payment p1.
    EXPECT_EQ(c2->balanceCard()->lines()[0].second, QString::fromUtf8("₹0.01 (You got)"));
    EXPECT_EQ(c2->balanceCard()->lines()[2].second, QString::fromUtf8("₹50"));
}

TEST_F(LedgerPage, TheOpeningRowNamesItsAmountAndDirection)
{
    Party party(PartyKind::supplier);
    // A zero opening reads "None" even though a direction is set; with 1500 the type decides
    // between gave and got.
    party.opening = 0;
    party.openingType = QStringLiteral("credit");
    EXPECT_EQ(openingValue(party), QStringLiteral("None"));
    party.opening = 1500;
    EXPECT_EQ(openingValue(party), QString::fromUtf8("₹1,500 (You gave)"));
    party.openingType = QStringLiteral("debit");
    EXPECT_EQ(openingValue(party), QString::fromUtf8("₹1,500 (You got)"));
}

TEST_F(LedgerPage, TheBillsTabShowsStoredStatusesNewestFirst)
{
    struct Tone {
        const char* status;
        BadgeTone tone;
    };
    // Of these statuses, Paid and Draft have tones of their own and the other three share the
    // warning tone.
    for (const Tone& t :
         {Tone{"Paid", BadgeTone::success}, Tone{"Draft", BadgeTone::neutral}, Tone{"Overdue", BadgeTone::warning},
          Tone{"Sent", BadgeTone::warning}, Tone{"Converted", BadgeTone::warning}})
        EXPECT_EQ(ledgerBillTone(QString::fromLatin1(t.status)), t.tone) << t.status;

    QStringList opened;
    PartyLedgerPage* page = open("c1", allOpeners(&opened));
    EXPECT_EQ(page->offeredTabs(),
              QList<PartyLedgerPage::Tab>({PartyLedgerPage::Tab::bills, PartyLedgerPage::Tab::reminders}))
        << "no Transactions tab until its body is connected";
    EXPECT_EQ(page->tab(), PartyLedgerPage::Tab::bills);
    // Two bills and one estimate make 3, as both kinds of document share this tab.
    EXPECT_EQ(page->tabs()->countText(0), QStringLiteral("3"));
    // Both reminders count, the pending one and the one already sent.
    EXPECT_EQ(page->tabs()->countText(1), QStringLiteral("2"));

    AppTable<BillPtr>* table = page->billsSection()->table();
    ASSERT_EQ(table->rows().size(), 3);
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        const TableCell type = table->cellFor(row, 2);
        const TableCell status = table->cellFor(row, 3);
        // Joins the id, type and status of a row, so the comparison below checks the order and
        // both cells at once. By date the order is 1 March, 1 February, 15 January, while the
        // service lists b1 before b2.
        shown.append(table->rows()[row]->id + QLatin1Char(' ') + type.text + QLatin1Char(' ') + status.text);
    }
    EXPECT_EQ(shown, QStringList({"b2 Bill Overdue", "b1 Bill Paid", "e1 Estimate Converted"}));
    EXPECT_EQ(table->cellFor(0, 3).badgeTone, BadgeTone::warning);
    // The cell shows the whole bill of 200, not the 150 still due. The bill has no stored total,
    // so the figure comes from its line items.
    EXPECT_EQ(table->cellFor(0, 4).text, QString::fromUtf8("₹200"));

    TableView* view = table->view();
    // Items of a view take their clicks through its viewport, so the point is the centre of a cell
    // there. Row 1 is b1 in the order checked above.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(opened, QStringList({"bill b1"}));

    PartyLedgerPage* empty = open("c6", allOpeners(&opened));
    EXPECT_EQ(empty->billsSection()->table()->emptyState()->messageLabel()->text(),
              QStringLiteral("Bills and estimates for New Party appear here."));
}

TEST_F(LedgerPage, AReminderGoesOnTheFirstClickAndAFailureIsAToast)
{
    serve("DELETE", "/reminders/r1", FakeResponse::refuse(500, "Could not delete the reminder"));
    PartyLedgerPage* page = open("c1");
    page->chooseTab(PartyLedgerPage::Tab::reminders);
    AppTable<ReminderPtr>* table = page->remindersSection()->table();
    // The table needs to be shown and laid out before the rectangle of its action can be clicked.
    ASSERT_TRUE(spinUntil([&] { return table->isVisible() && !table->size().isEmpty(); }));
    ASSERT_EQ(table->rows().size(), 2);
    // The service lists r2 of 10 April first, so finding r1 of 1 April on top shows that the
    // section sorts them.
    EXPECT_EQ(table->rowAt(0)->id, QStringLiteral("r1")) << "earliest first";
    EXPECT_EQ(table->cellFor(0, 3).text, QStringLiteral("Pending"));
    EXPECT_EQ(table->cellFor(1, 3).text, QStringLiteral("Done"));

    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->actionRect(0, 0).center());
    // Once the request has arrived, a missing dialog means that none was asked, not that it is
    // still to come.
    ASSERT_TRUE(spinUntil([&] { return count("DELETE", "/reminders/r1") == 1; }));
    EXPECT_EQ(topRoute(), nullptr) << "no question first";
    ASSERT_TRUE(spinUntil([&] { return !toasts().isEmpty(); }));
    EXPECT_EQ(toasts(), QStringList({"Could not delete the reminder"}));
    // The refused reminder stays in the list.
    EXPECT_EQ(table->rows().size(), 2);
}

TEST_F(LedgerPage, TheCardsStandSideBySideFromAPageWidthOf900)
{
    PartyLedgerPage* page = open("c1");
    // The widths lie on both sides of the limit: 950 gives cards side by side and 899 does not.
    // They are read straight after the resize, before another layout pass could size the page
    // again.
    page->resize(950, 800);
    EXPECT_TRUE(page->cardsSideBySide());
    page->resize(899, 800);
    EXPECT_FALSE(page->cardsSideBySide());
}

}  // namespace
}  // namespace parties_test
