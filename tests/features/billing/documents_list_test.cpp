// The bills and estimates sections as the user sees them: figures, segments, the filters and the
// row actions that refuse, ask or tell.
#include "documents_fixture.h"

#include "features/billing/documents_list_view.h"
#include "features/billing/documents_table.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/scoped_language.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/segmented_tabs.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace billing_test {
namespace {

using billing::DocumentsListView;
using testing_support::spinUntil;
using testing_support::toastMessages;
using namespace std::chrono_literals;

// Puts a DocumentsListView over the fixture shop inside a real window, so a test can type, press
// keys and call the row actions, then read what the widgets show. Refusals and confirmations
// appear on the window's overlay layer or as toasts, so many checks look there and not at the view
// itself.
class DocumentsList : public DocumentsTest {
protected:
    void SetUp() override
    {
        // The base loads the store first, so a view built by a test finds the bills and estimates
        // already there.
        DocumentsTest::SetUp();
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        // Overlays are closed while their window still exists. The window then takes its child
        // views with it, and they hold the store, so this happens before the base class tears down
        // its own part.
        closeAllOverlays(*window);
        window.reset();
        DocumentsTest::TearDown();
    }
    // The view belongs to the window's widget, so tests never delete it. It is in no layout and is
    // added after the window was made, hence the explicit resize and show.
    DocumentsListView* show(bool estimates)
    {
        auto* view = new DocumentsListView(
            store, estimates, [this] { ++switches; }, &window->widget);
        view->resize(window->widget.size());
        view->show();
        return view;
    }
    // The numbers come back in row order, so comparing with a list checks the sorting as well as
    // the content.
    static QStringList shown(DocumentsListView* view)
    {
        QStringList numbers;
        for (const billing::DocumentRow& row : view->table()->rows())
            numbers.append(row.document->number);
        return numbers;
    }

    std::unique_ptr<MainWindow> window;
    int switches = 0;
};

// The bills' "Total paid" is what customers paid the shop: Marathi says money received, not the
// words of the shop's money out that a payment receipt's "Total paid" uses.
TEST_F(DocumentsList, TotalPaidSaysMoneyReceivedInMarathi)
{
    testing_support::ScopedLanguage marathi(QStringLiteral("mr"));
    DocumentsListView* view = show(false);
    Tr* label = nullptr;
    // The card holds several texts, so the label is picked by its English source, which stays the
    // same while Marathi is shown.
    for (Tr* text : view->kpi(1)->findChildren<Tr*>()) {
        if (text->english() == QLatin1String("Total paid"))
            label = text;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QStringLiteral("मिळाल"))) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(trText(QStringLiteral("Total paid [money out]"))))
        << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(QStringLiteral("दिले"))) << label->text().toStdString();
}

TEST_F(DocumentsList, FiguresAndCountsStayWhileTheSearchNarrowsTheRows)
{
    DocumentsListView* view = show(false);
    // 600 left of MN-2026-001 (1,000 less 400) plus the 200 of MN-2026-005 (2 at 100).
    EXPECT_EQ(view->kpi(0)->valueLabel()->text(), QStringLiteral("₹800"));
    EXPECT_EQ(view->kpi(0)->captionLabel()->text(), QStringLiteral("2 bills"));
    // Equal to the unpaid figure only by the fixture's numbers: 400 + 100 + 300 received.
    EXPECT_EQ(view->kpi(1)->valueLabel()->text(), QStringLiteral("₹800"));
    EXPECT_EQ(view->kpi(1)->captionLabel()->text(), QStringLiteral("1 paid in full"));
    // Only MN-2026-001 is past its due date on 15 January; MN-2026-005 is due on the 20th.
    EXPECT_EQ(view->kpi(2)->valueLabel()->text(), QStringLiteral("₹600"));
    EXPECT_EQ(view->kpi(3)->valueLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(view->statusTabs()->countText(1), QStringLiteral("2"));  // Unpaid

    // The keys go to the inner line edit, as a user's would. The rows are read straight after, so
    // the filter has to apply without a delay.
    QTest::keyClicks(view->searchField()->findChild<QLineEdit*>(), QStringLiteral("zzz"));
    EXPECT_TRUE(shown(view).isEmpty());
    // The shop does have bills, so the empty table blames the filters and does not say "No bills
    // yet".
    EXPECT_EQ(view->table()->emptyState()->titleLabel()->english(), QStringLiteral("No invoices in this category"));
    EXPECT_EQ(view->kpi(0)->valueLabel()->text(), QStringLiteral("₹800"));
    EXPECT_EQ(view->statusTabs()->countText(1), QStringLiteral("2"));
    ASSERT_NE(view->filterBar()->clearButton(), nullptr);

    // A reload keeps what was typed.
    load();
    EXPECT_EQ(view->filters().search, QStringLiteral("zzz"));
    view->filterBar()->clearButton()->activate();
    // All five bills return, because the segment was never moved from the one that lists
    // everything.
    EXPECT_EQ(shown(view).size(), 5);
    EXPECT_EQ(view->searchField()->text(), QString());
}

TEST_F(DocumentsList, RowActionsRefuseWhatCannotBeDone)
{
    DocumentsListView* bills = show(false);
    // The balance is 500 less 100, so the refusal must come from the cancelled status and not from
    // a zero amount.
    bills->recordPayment(doc("MN-2026-002"));  // cancelled, with a balance
    DocumentsListView* estimates = show(true);
    estimates->convert(doc("EST-2026-003"));
    EXPECT_EQ(
        toastMessages(ToastTone::info),
        (QStringList{"MN-2026-002 has nothing left to collect.", "EST-2026-003 is already converted to a bill."}));
    // A refusal is only a toast: neither the payment dialog nor a question may have opened.
    EXPECT_TRUE(window->layer->openRoutes().isEmpty());
}

TEST_F(DocumentsList, DeletingAsksThenTellsOnTheList)
{
    // The handler also takes the record out of the served list, so a later fetch of the estimates
    // agrees with the deletion.
    serve("DELETE", "/estimates/" + estimateId(4), [this](const FakeRequest&) {
        dropRecord(*estimateRecords, estimateId(4));
        return FakeResponse::ok();
    });
    DocumentsListView* view = show(true);
    view->remove(doc("EST-2026-004"));
    AppButton* confirm = nullptr;
    // The dialog opens some time after the call, so the button is looked for again on each turn
    // until it exists.
    ASSERT_TRUE(spinUntil([&] { return (confirm = topOverlayButton(window->layer, "Delete")) != nullptr; }));
    confirm->activate();
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"EST-2026-004 removed"});
    // Newest first by estimate date: 9, 8 and 2 January.
    EXPECT_EQ(shown(view), (QStringList{"EST-2026-003", "EST-2026-002", "EST-2026-001"}));
}

TEST_F(DocumentsList, AShopWithoutDocumentsOffersToCreateOne)
{
    *billRecords = QJsonArray();
    // SetUp has already loaded five bills, so the emptied list must be loaded again. The four
    // estimates stay, which shows that the bills list judges by bills alone.
    load();
    DocumentsListView* view = show(false);
    EXPECT_EQ(view->table()->emptyState()->titleLabel()->english(), QStringLiteral("No bills yet"));
    ASSERT_NE(view->table()->emptyState()->action(), nullptr);
    EXPECT_EQ(view->table()->emptyState()->action()->objectName(), QStringLiteral("documentsEmptyCreate"));
}

TEST_F(DocumentsList, TheRowsTakeTheFocusAfterTheFiltersAndEnterOrSpaceOpensTheBill)
{
    DocumentsListView* view = show(false);
    auto* rows = static_cast<TableView*>(view->table()->view());
    QWidget* list = view->table()->parentWidget();  // the card of the filters and the table
    // Looks only at the topmost overlay and answers false while there is none, so it can be polled
    // until the sheet has opened and filled its labels.
    const auto sheetShows = [&](const QString& number) {
        const auto routes = window->layer->openRoutes();
        if (routes.isEmpty() || !routes.last()->findChild<QWidget*>(QStringLiteral("billDetail")))
            return false;
        for (const QLabel* label : routes.last()->findChildren<QLabel*>())
            if (label->text().contains(number))
                return true;
        return false;
    };

    // From the search: the other filters, the headings, then the rows.
    view->searchField()->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    int presses = 0;
    // A heading index below zero means the focus is on a row and not on a column heading. The
    // limit of nine ends the loop if Tab never reaches the rows.
    while (!(rows->hasFocus() && rows->focusedHeading() < 0) && presses < 9) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++presses;
        ASSERT_TRUE(list->isAncestorOf(QApplication::focusWidget())) << "Tab left the list at press " << presses;
    }
    ASSERT_TRUE(rows->hasFocus() && rows->focusedHeading() < 0) << "no row after " << presses << " presses";
    EXPECT_TRUE(rows->showsFocusBar(0));

    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return sheetShows(view->table()->rowAt(0).document->number); }));
    // The first sheet must be gone, or the second check could be looking at the wrong overlay.
    closeAllOverlays(*window);
    rows->setFocus(Qt::BacktabFocusReason);
    // One step down from the first row, so Space must open the second bill, MN-2026-004, and not
    // the first again.
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return sheetShows(view->table()->rowAt(1).document->number); }));
}

}  // namespace
}  // namespace billing_test
