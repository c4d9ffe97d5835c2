// The payments section: figures over every payment, filters, the scheduled rows' buttons and the
// row actions against a small shop on the scripted service.
#include "payments_fixture.h"

#include "features/payments/payments_page.h"
#include "features/payments/payments_table.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLineEdit>

namespace payments_test {
namespace {

using payments::PaymentsPage;

// Checks the payments page on a shop of one customer, one supplier and four payments, each in a
// different state. SetUp fills the fixture's lists, reloads the store and only then builds the
// page, and a test that changes the lists must call reload before the page can show it. The
// helpers type, click and read through the real widgets, while the scripted service records the
// requests that the row actions send. Expected figures and row orders follow from the four
// payments, so changing one of them affects several tests.
constexpr int kButtonsColumn = 6;
// Both constants are positions, one among the table's columns and one among a row's actions.
// Adding a column or an action ahead of them means changing the number here.
constexpr int kDeleteAction = 2;

// Payment 1 is 500 received, 2 is 1500 scheduled, 3 is 3000 paid and 4 is 250 cancelled.
class PaymentsPageTest : public PaymentsFixture {
protected:
    void SetUp() override
    {
        // The base set-up makes the store and the scripted answers, so it has to run before the
        // lists are filled and reloaded.
        PaymentsFixture::SetUp();
        customers = QJsonArray{customer("c1", "City Mart")};
        suppliers = QJsonArray{supplier("s1", "Metro Supplies")};
        QJsonObject scheduled =
            payment(remoteId(2), "c1", 1500, "received", "pending", "cash", "2026-03-03T05:00:00.000Z");
        // The service's status stays "pending"; together with this date the store shows the
        // payment as "Scheduled".
        scheduled.insert("scheduledAt", "2026-03-20T00:00:00.000Z");
        QJsonObject bank =
            payment(remoteId(3), "s1", 3000, "paid", "completed", "bank_transfer", "2026-03-02T05:00:00.000Z");
        bank.insert("referenceNo", "UTR88213");
        // The array is in id order, while the dates put the rows at 2, 3, 1, 4, so a page that
        // kept the service's order would fail. The scheduled payment is at index 1, which a later
        // test relies on.
        payments = QJsonArray{
            payment(remoteId(1), "c1", 500, "received", "completed", "upi", "2026-03-01T05:00:00.000Z"), scheduled,
            bank, payment(remoteId(4), "s1", 250, "paid", "cancelled", "cash", "2026-02-01T05:00:00.000Z")};
        reload();
        // The opener only records the requested section in `opened`, so tests can check it without
        // any other section being built.
        page = new PaymentsPage(
            store, [this](const QString& slug) { opened.append(slug); }, &w.widget);
        page->setGeometry(0, 0, 1200, 800);
        page->show();
    }

    // Keeps the table's order, so comparing the result with a list checks the sorting as well as
    // the filtering.
    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < page->table()->rows().size(); ++i)
            ids.append(page->table()->rowAt(i)->id);
        return ids;
    }

    // Gives -1 for a payment that the filters hide, so callers pass only ids that are showing.
    int displayRowOf(const QString& id) const { return int(rowIds().indexOf(id)); }

    // Replaces the current text rather than adding to it; an empty string just clears the box.
    void type(const QString& text)
    {
        page->searchField()->editor()->clear();
        QTest::keyClicks(page->searchField()->editor(), text);
    }

    // Paints the rows, then clicks where a scheduled row's button was drawn.
    void clickButton(const QString& id, bool complete)
    {
        QWidget* viewport = page->table()->view()->viewport();
        // Grabbing renders the viewport at once, so the button rectangles belong to the current
        // rows without waiting for a paint event.
        viewport->grab();
        const QRect rect = complete ? page->table()->completeRect(id) : page->table()->cancelRect(id);
        // An empty rectangle means the button was not drawn, and a click at its centre would hit
        // something else.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    }

    // Finds the action by the row's position, and only opens the confirmation; the test still has
    // to answer it.
    void clickDelete(const QString& id)
    {
        const QRect rect = page->table()->actionRect(displayRowOf(id), kDeleteAction);
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The English message of the confirmation on top.
    bool confirmationSays(const QString& message) const
    {
        OverlayRoute* route = topRoute();
        if (!route)
            return false;
        // Compares the English source, so the result does not depend on the display language.
        // Having no route counts as false, which lets callers poll this while the dialog opens.
        for (Tr* label : route->findChildren<Tr*>()) {
            if (label->english() == message)
                return true;
        }
        return false;
    }

    static QString value(KpiCard* card) { return card->valueLabel()->text(); }
    static QString caption(KpiCard* card) { return card->captionLabel()->text(); }

    PaymentsPage* page = nullptr;
    QStringList opened;
};

// Only completed payments count as money moved: 500 received less 3000 paid gives -2500. The
// scheduled 1500 has its own card, and the cancelled 250 appears in none of the sums.
TEST_F(PaymentsPageTest, FiguresCountEveryPaymentWhateverTheFilters)
{
    EXPECT_EQ(value(page->receivedCard()), "₹500");
    EXPECT_EQ(caption(page->receivedCard()), "1 completed payment");
    EXPECT_EQ(value(page->paidCard()), "₹3,000");
    EXPECT_EQ(caption(page->paidCard()), "1 completed payment");
    EXPECT_EQ(value(page->scheduledCard()), "1");
    EXPECT_EQ(caption(page->scheduledCard()), "₹1,500 planned");
    EXPECT_EQ(value(page->netFlowCard()), "-₹2,500");
    EXPECT_TRUE(page->netFlowNegative()) << "more paid than received shows red";

    // The search matches the party's name, which leaves the supplier's two payments, while the
    // cards keep the sums of all four.
    type(QStringLiteral("metro"));
    EXPECT_EQ(rowIds().size(), 2);
    EXPECT_EQ(value(page->receivedCard()), "₹500");
    EXPECT_EQ(value(page->netFlowCard()), "-₹2,500");

    // Equal sums: zero, in the dark green.
    payments = QJsonArray{payment(remoteId(5), "c1", 100, "received", "completed", "cash", "2026-03-01T05:00:00.000Z"),
                          payment(remoteId(6), "s1", 100, "paid", "completed", "cash", "2026-03-01T05:00:00.000Z")};
    reload();
    EXPECT_EQ(value(page->netFlowCard()), "₹0");
    EXPECT_FALSE(page->netFlowNegative());
    // Counts the cards of this name that are not hidden within the page, so a second one left
    // showing beside the current one is caught.
    int shownNetFlows = 0;
    for (KpiCard* card : page->findChildren<KpiCard*>(QStringLiteral("paymentsNetFlow")))
        shownNetFlows += card->isVisibleTo(page) ? 1 : 0;
    EXPECT_EQ(shownNetFlows, 1) << "one net flow figure, in the colour of its sign";
    EXPECT_TRUE(page->netFlowCard()->isVisibleTo(page));
    EXPECT_EQ(page->searchField()->text(), "metro") << "the typed search survives the reload";
}

TEST_F(PaymentsPageTest, TheMethodColumnNamesEachModeAsSavedWithItsIcon)
{
    struct Case {
        const char* sent;  // as the service stores it
        const char* shown;
        const char* icon;
    };
    const std::vector<Case> cases = {{"upi", "UPI", "account_balance_wallet"},
                                     {"bank_transfer", "Bank Transfer", "account_balance"},
                                     {"cheque", "Cheque", "edit_note"},
                                     {"card", "Card", "credit_card"},
                                     {"cash", "Cash", "payments"},
                                     {"other", "Other", "more_horiz"}};
    payments = QJsonArray();
    // Ids and days both start at 10, so the first case is payment 10 on 10 March and the last is
    // payment 15 on 15 March. Two-digit days keep the date text valid.
    for (std::size_t i = 0; i < cases.size(); ++i)
        payments.append(payment(remoteId(int(i) + 10), "c1", 100, "received", "completed", cases[i].sent,
                                QStringLiteral("2026-03-%1T05:00:00.000Z").arg(10 + int(i))));
    reload();
    AppTable<PaymentPtr>* table = page->table();
    // The column is found by its untranslated heading, so moving it does not break the test; -1
    // means there is no such column.
    int method = -1;
    for (int c = 0; c < table->columnCount(); ++c)
        method = table->columnSpec(c).label.source() == QStringLiteral("Method") ? c : method;
    ASSERT_GE(method, 0);
    ASSERT_EQ(table->rows().size(), int(cases.size()));
    for (int row = 0; row < table->rows().size(); ++row) {
        const QString id = table->rows().at(row)->id;
        // Newest first puts the last case in the top row, so each row is matched to its case by
        // id. An unknown id leaves i at cases.size(), which the assertion stops before the array
        // is read.
        std::size_t i = 0;
        while (i < cases.size() && remoteId(int(i) + 10) != id)
            ++i;
        ASSERT_LT(i, cases.size()) << id.toStdString();
        const TableCell cell = table->cellFor(row, method);
        EXPECT_EQ(cell.text, QString::fromUtf8(cases[i].shown)) << cases[i].sent;
        EXPECT_EQ(cell.icon, AppIcon::named(QString::fromLatin1(cases[i].icon))) << cases[i].sent;
    }
}

TEST_F(PaymentsPageTest, AnEmptyShopShowsZerosAndTheCollectButton)
{
    payments = {};
    reload();
    EXPECT_EQ(value(page->receivedCard()), "₹0");
    // Zero takes the plural, unlike the "1 completed payment" of the filled shop.
    EXPECT_EQ(caption(page->receivedCard()), "0 completed payments");
    EXPECT_EQ(caption(page->paidCard()), "0 completed payments");
    EXPECT_EQ(value(page->scheduledCard()), "0");
    EXPECT_EQ(caption(page->scheduledCard()), "₹0 planned");
    EXPECT_EQ(value(page->netFlowCard()), "₹0");
    EmptyState* empty = page->table()->emptyState();
    EXPECT_EQ(empty->titleLabel()->english(), "No payments yet");
    EXPECT_EQ(empty->messageLabel()->english(), "Collect or record a payment to see it here.");
    ASSERT_NE(empty->action(), nullptr);
    EXPECT_EQ(empty->action()->label(), "Collect payment");
    QTest::mouseClick(empty->action(), Qt::LeftButton);
    // Waits for the sheet to open, so that the next line can use topRoute.
    EXPECT_NE(openBody<QWidget>(), nullptr);
    EXPECT_EQ(topRoute()->findChild<QWidget*>(QStringLiteral("collectPayment")) != nullptr, true);
}

TEST_F(PaymentsPageTest, FiltersNarrowTheRowsAndClearFiltersEmptiesTheSearchBox)
{
    EXPECT_EQ(rowIds(), (QStringList{remoteId(2), remoteId(3), remoteId(1), remoteId(4)})) << "newest first";
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr);

    type(QStringLiteral("500"));
    EXPECT_EQ(rowIds(), (QStringList{remoteId(2), remoteId(1)})) << "500 also finds 1500";

    // Blanks are text in the box, so there is something to clear, yet they do not narrow the
    // search.
    type(QStringLiteral("   "));
    EXPECT_NE(page->filterBar()->clearButton(), nullptr) << "blanks count as a filter";
    EXPECT_EQ(rowIds().size(), 4) << "but filter nothing";

    type(QString());
    choose(page->methodField(), QStringLiteral("Bank Transfer"));
    // The filter holds "Bank transfer" while the field shows "Bank Transfer", and the service's
    // own value is "bank_transfer"; the three spellings must not be mixed up.
    EXPECT_EQ(page->filters().method, QStringLiteral("Bank transfer"));
    EXPECT_EQ(page->methodField()->shownText(), "Bank Transfer");
    EXPECT_EQ(rowIds(), QStringList{remoteId(3)});

    // The scheduled payment is in cash, so a method filter left on bank transfer would hide the
    // row expected below.
    choose(page->methodField(), QStringLiteral("Any method"));
    type(QStringLiteral("city"));
    QTest::mouseClick(page->directionTabs()->segmentWidget(1), Qt::LeftButton);
    // Activating the card sets the status filter. Payment 2 alone then meets all three conditions:
    // City Mart, received and scheduled.
    page->scheduledCard()->activate();
    EXPECT_EQ(page->filters().status, QStringLiteral("Scheduled"));
    EXPECT_EQ(page->filters().query, "city") << "the figure keeps the other filters";
    EXPECT_EQ(page->filters().direction, payments::DirectionFilter::received);
    EXPECT_EQ(page->statusField()->shownText(), "Scheduled");
    EXPECT_EQ(rowIds(), QStringList{remoteId(2)});

    ASSERT_NE(page->filterBar()->clearButton(), nullptr);
    QTest::mouseClick(page->filterBar()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(page->searchField()->text(), "");
    // Clearing has to undo the direction tab and the status set by the card as well as the search
    // text.
    EXPECT_FALSE(page->filters().isFiltered());
    EXPECT_EQ(rowIds().size(), 4);
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr);

    type(QStringLiteral("nobody"));
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No payments found");
    // Only a shop without payments offers the collect button; a search that finds nothing gets a
    // different title and no action.
    EXPECT_EQ(page->table()->emptyState()->action(), nullptr);
}

TEST_F(PaymentsPageTest, OnlyScheduledRowsOfferCompleteAndCancel)
{
    // The rows must be painted before their button rectangles are read, or an empty one would
    // prove nothing.
    page->table()->view()->viewport()->grab();
    for (int row = 0; row < page->table()->rows().size(); ++row) {
        const PaymentPtr& p = page->table()->rows()[row];
        const bool scheduled = p->status == "Scheduled";
        // The cell carries a paint function just for scheduled rows; the completed and cancelled
        // ones check the opposite case.
        EXPECT_EQ(static_cast<bool>(page->table()->cellFor(row, kButtonsColumn).paint), scheduled)
            << qPrintable(p->status);
        EXPECT_EQ(!page->table()->completeRect(p->id).isEmpty(), scheduled) << qPrintable(p->status);
    }
}

TEST_F(PaymentsPageTest, CompleteAndCancelReachTheServiceWithTheirToastsOnly)
{
    const QString id = remoteId(2);
    // Both answers return the scheduled record unchanged, and the list still holds it as pending.
    // The row therefore stays scheduled after completing, and its cancel button can be clicked
    // next.
    serve("PUT", "/payments/" + id, FakeResponse::ok(QJsonObject{{"payment", payments[1]}}));
    serve("PATCH", "/payments/" + id + "/cancel", FakeResponse::ok(QJsonObject{{"payment", payments[1]}}));

    clickButton(id, true);
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::success), QStringList{"Payment marked as completed."});
    const QJsonObject body = lastBody("PUT", "/payments/" + id);
    EXPECT_EQ(body["status"], "completed");
    EXPECT_TRUE(body.contains("paidAt"));
    // Completing asks for no confirmation, so no overlay at all may be open here.
    EXPECT_TRUE(w.layer->openRoutes().isEmpty()) << "the button's click does not open the row's receipt";

    clickButton(id, false);
    ASSERT_TRUE(spinUntil(
        [&] { return confirmationSays("The payment is marked as cancelled and will not affect balances."); }));
    confirm(QStringLiteral("Cancel payment"));
    ASSERT_TRUE(spinUntil([&] { return toasts(ToastTone::success).contains("Payment cancelled."); }));
    EXPECT_EQ(count("PATCH", "/payments/" + id + "/cancel"), 1);
}

TEST_F(PaymentsPageTest, DeleteWarnsAboutTheLedgerEntryOnlyForCompletedPaymentsAndAFailureIsOnlyAnError)
{
    // Payment 1 is completed and so has a ledger entry to lose; payment 4, used below, is
    // cancelled and gets the shorter message.
    clickDelete(remoteId(1));
    ASSERT_TRUE(spinUntil([&] {
        return confirmationSays(
            "This removes the record and its linked ledger entry, so the party balance changes back.");
    }));
    confirm(QStringLiteral("Cancel"));
    // The closed dialog shows that the answer was taken, so the request count is read only after
    // that.
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(2000)));
    EXPECT_EQ(count("DELETE", "/payments/" + remoteId(1)), 0) << "declining does nothing";

    serve("DELETE", "/payments/" + remoteId(4), FakeResponse::refuse(500, QStringLiteral("Could not delete.")));
    clickDelete(remoteId(4));
    ASSERT_TRUE(spinUntil([&] { return confirmationSays("This removes the payment record from your account."); }));
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return !toasts(ToastTone::error).isEmpty(); }));
    // The toast carries the service's own message, and the row stays because nothing was deleted.
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Could not delete."});
    EXPECT_TRUE(toasts(ToastTone::success).isEmpty());
    EXPECT_EQ(rowIds().size(), 4);
}

TEST_F(PaymentsPageTest, ARowTapOpensItsReceiptAndTheHeaderOpensTheSheets)
{
    auto* view = page->table()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(displayRowOf(remoteId(3)), 0)).center());
    EXPECT_NE(openBody<QWidget>(), nullptr);
    EXPECT_NE(topRoute()->findChild<QWidget*>(QStringLiteral("paymentReceipt")), nullptr);
    topRoute()->close();
    // The receipt has to be gone before the next step, or topRoute could still return it instead
    // of the schedule sheet.
    spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, milliseconds(1500));

    QTest::mouseClick(page->scheduleButton(), Qt::LeftButton);
    ASSERT_TRUE(
        spinUntil([&] { return topRoute() && topRoute()->findChild<QWidget*>(QStringLiteral("schedulePayment")); }));
    auto* reminders = topRoute()->findChild<AppButton*>(QStringLiteral("scheduleViewReminders"));
    QTest::mouseClick(reminders, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"reminders"}) << "the section opener reaches the schedule sheet";
}

}  // namespace
}  // namespace payments_test
