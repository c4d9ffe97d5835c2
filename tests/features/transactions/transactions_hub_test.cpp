// The transactions hub on screen: its figures and counts, the filters and their "Clear filters",
// the custom range picker's fallbacks, the clock it reads, and the rows' open, share and delete.
#include "transactions_shop_fixture.h"

#include "support/detached_tasks.h"
#include "support/held_workers.h"

#include "core/large_shop.h"

#include "features/transactions/receipt_share.h"
#include "features/transactions/transaction_detail.h"
#include "features/transactions/transactions.h"
#include "features/transactions/transactions_hub.h"
#include "features/transactions/transactions_hub_table.h"
#include "ui/dropdown_menu.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/tr.h"

#include <QCalendarWidget>
#include <QLineEdit>

#include <any>

namespace transactions_test {
namespace {

using namespace transactions;

class Hub : public ShopScreenTest {
protected:
    void SetUp() override
    {
        ShopScreenTest::SetUp();
        entries = QJsonArray{
            entryJson("e4", "c1", "credit", 500, "2026-03-10T23:59:00", {{"paymentMode", "upi"}}),
            entryJson("e3", "c2", "debit", 200, "2026-03-04T00:00:00"),
            entryJson("e2", "s1", "credit", 300, "2026-03-03T12:00:00"),
            entryJson("e1", "s1", "debit", 1000, "2026-02-01T12:00:00"),
        };
        reload();
    }

    void TearDown() override
    {
        delete view;
        ShopScreenTest::TearDown();
    }

    TransactionsHub* build(TransactionFormOpeners forms = {})
    {
        view = new TransactionsWorkspaceView(
            store, [this](const QString& slug) { sections.append(slug); },
            [this](const QString& id) { parties.append(id); }, std::move(forms), &w.widget);
        view->resize(1300, 800);
        view->show();
        return view->hub();
    }

    QStringList rowIds(TransactionsHub* hub) const
    {
        QStringList ids;
        for (int i = 0; i < hub->table()->rows().size(); ++i)
            ids.append(hub->table()->rowAt(i)->id);
        return ids;
    }

    QStringList figures(TransactionsHub* hub) const
    {
        QStringList texts;
        for (KpiCard* card : {hub->entriesCard(), hub->gotCard(), hub->gaveCard()})
            texts << card->valueLabel()->text() << card->captionLabel()->text();
        for (int i = 0; i < hub->directionTabs()->segmentCount(); ++i)
            texts << hub->directionTabs()->countText(i);
        return texts;
    }

    // Chooses the drop-down's item at `index` as its menu would.
    void choose(DropdownField* field, int index)
    {
        field->open();
        ASSERT_TRUE(spinUntil([&] { return topRoute() && topRoute()->findChild<ChoiceList*>(); }));
        topRoute()->close(std::any(index));
        ASSERT_TRUE(spinUntil([&] { return !field->isOpen(); }));
    }

    DateRangePickerPanel* picker() const
    {
        DateRangePickerPanel* found = nullptr;
        spinUntil([&] { return (found = topRoute() ? topRoute()->findChild<DateRangePickerPanel*>() : nullptr); });
        return found;
    }

    static int presetIndex(DatePreset preset) { return int(datePresets().indexOf(preset)); }

    TransactionsWorkspaceView* view = nullptr;
    QStringList sections;
    QStringList parties;
};

TEST_F(Hub, AnEmptyShop)
{
    entries = QJsonArray();
    reload();
    TransactionsHub* hub = build();
    EXPECT_EQ(hub->header()->subtitleLabel()->text(), "0 entries in your ledger");
    EXPECT_EQ(figures(hub), (QStringList{"0", "All time", "₹0", "0 entries", "₹0", "0 entries", "0", "0", "0"}));
    EXPECT_EQ(hub->table()->emptyState()->titleLabel()->english(), "No transactions");
    // No transaction form handed in: nothing offers to add.
    EXPECT_EQ(hub->table()->emptyState()->action(), nullptr);
    EXPECT_EQ(hub->addButton(), nullptr);
    EXPECT_FALSE(hub->addOptions()->isVisibleTo(hub));
}

// A large shop's entries are indexed off the window's thread, and so are the changes to them:
// the hub shows them once the index comes, says "No transactions" at no point meanwhile, takes a
// new entry in its place with the figures, and an index overtaken by a newer change never
// replaces the newer one.
TEST_F(Hub, ALargeShopIsIndexedAsideAndKeepsUpWithEveryChange)
{
    for (int i = 0; i < 6000; ++i)
        entries.append(entryJson(QStringLiteral("b%1").arg(i), "c1", "debit", 1, "2026-01-01T10:00:00"));
    reload();
    TransactionsHub* hub = build();
    EXPECT_FALSE(hub->table()->emptyState()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 6004; }));
    EXPECT_EQ(rowIds(hub).mid(0, 4), (QStringList{"e4", "e3", "e2", "e1"}));
    EXPECT_EQ(hub->entriesCard()->valueLabel()->text(), "6004");

    entries.append(entryJson("e5", "c2", "credit", 700, "2026-03-11T09:00:00"));
    reload();
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 6005; }));
    EXPECT_EQ(rowIds(hub).mid(0, 2), (QStringList{"e5", "e4"}));
    EXPECT_EQ(hub->entriesCard()->valueLabel()->text(), "6005");
    EXPECT_EQ(hub->gotCard()->valueLabel()->text(), "₹1,500");  // e4's 500, e2's 300 and e5's 700
    removeEntry("e5");

    {
        // Both changes come before either index is built: the first one's index is overtaken.
        // The window paints nothing meanwhile, as painting converts its images on the same workers.
        testing_support::HeldWorkers held;
        w.widget.setUpdatesEnabled(false);
        removeEntry("e4");
        reload();
        removeEntry("e3");
        reload();
        held.release();
        w.widget.setUpdatesEnabled(true);
    }
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 6002; }));
    // Both index tasks have ended: the overtaken one was dropped or taken in by now.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_EQ(hub->table()->rows().size(), 6002);
    EXPECT_EQ(rowIds(hub).mid(0, 2), (QStringList{"e2", "e1"}));
}

// A large shop's rows are the store's own order of its entries, made by its reload: the hub reads
// them on a worker, and its next visit reads the same order, with nothing ordered anew.
TEST_F(Hub, ALargeShopsRowsAreTheStoresOrderOfItsEntries)
{
    for (int i = 0; i < 6000; ++i)
        entries.append(entryJson(QStringLiteral("b%1").arg(i), "c1", "debit", 1, "2026-01-01T10:00:00"));
    reload();
    const std::shared_ptr<const EntryOrder> made = store->entryOrderIfMade();
    ASSERT_NE(made, nullptr);
    TransactionsHub* hub = build();
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 6004; }));
    EXPECT_EQ(hub->table()->source()->orderShared(), made);
    delete std::exchange(view, nullptr);

    hub = build();
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 6004; }));
    EXPECT_EQ(hub->table()->source()->orderShared(), made);
    EXPECT_EQ(rowIds(hub).mid(0, 2), (QStringList{"e4", "e3"}));
    EXPECT_EQ(hub->entriesCard()->valueLabel()->text(), "6004");
    EXPECT_EQ(hub->gotCard()->valueLabel()->text(), "₹800");  // e4's 500 and e2's 300
}

// A filter's pass over a large shop's rows runs on a worker: the rows shown stay until its view
// comes, the last filter asked for is the one shown, and a view overtaken by clearing the filters
// (shown at once, without a pass) never replaces the rows shown since.
TEST_F(Hub, ALargeShopsFilterIsPassedOverAsideAndTheLastAskIsShown)
{
    const large_shop::ReadsAsideFrom everyShop(0);
    TransactionsHub* hub = build();
    ASSERT_TRUE(spinUntil([&] { return hub->table()->rows().size() == 4; }));
    const QStringList unfiltered = figures(hub);
    ASSERT_EQ(unfiltered, (QStringList{"4", "All time", "₹800", "2 entries", "₹1,200", "2 entries", "4", "2", "2"}));
    HubFilters nothing;
    nothing.query = QStringLiteral("zzz");
    HubFilters got;
    got.direction = DirFilter::got;
    {
        testing_support::HeldWorkers held;
        w.widget.setUpdatesEnabled(false);
        hub->setFilters(nothing);
        EXPECT_EQ(rowIds(hub).size(), 4) << "the pass waits for its worker";
        hub->setFilters(got);
        held.release();
        w.widget.setUpdatesEnabled(true);
    }
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e2"}));
    EXPECT_EQ(hub->entriesCard()->captionLabel()->english(), "Matching filters");

    {
        testing_support::HeldWorkers held;
        w.widget.setUpdatesEnabled(false);
        hub->setFilters(nothing);
        hub->clearFilters();
        EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e3", "e2", "e1"}));
        held.release();
        w.widget.setUpdatesEnabled(true);
    }
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e3", "e2", "e1"}));
    EXPECT_EQ(figures(hub), unfiltered);
}

TEST_F(Hub, AddOptionsOpenTheFormOfTheirKind)
{
    QList<std::optional<TxCategory>> opened;
    TransactionFormOpeners forms;
    forms.newEntry = [&opened](QWidget*, std::shared_ptr<DemoStore>,
                               std::optional<TxCategory> category) -> QCoro::Task<> {
        opened.append(category);
        co_return;
    };
    TransactionsHub* hub = build(forms);
    ASSERT_TRUE(hub->addOptions()->isVisibleTo(hub));
    for (const char* name : {"transactionsAdd-simple", "transactionsAdd-gst", "transactionsAdd-itemized"}) {
        auto* option = hub->findChild<Interactive*>(QString::fromLatin1(name));
        ASSERT_NE(option, nullptr) << name;
        option->setFocus(Qt::TabFocusReason);
        QTest::keyClick(option, Qt::Key_Return);
    }
    QTest::mouseClick(hub->addButton(), Qt::LeftButton);
    EXPECT_EQ(opened,
              (QList<std::optional<TxCategory>>{std::nullopt, TxCategory::gst, TxCategory::itemized, std::nullopt}));
}

TEST_F(Hub, ADirectionLeavesFiguresAndCountsAlone)
{
    TransactionsHub* hub = build();
    EXPECT_EQ(hub->header()->subtitleLabel()->text(), "4 entries in your ledger");
    const QStringList before = figures(hub);
    EXPECT_EQ(before, (QStringList{"4", "All time", "₹800", "2 entries", "₹1,200", "2 entries", "4", "2", "2"}));

    hub->directionTabs()->segmentWidget(1)->activate();
    EXPECT_EQ(hub->filters().direction, DirFilter::got);
    QStringList after = before;
    after[1] = "Matching filters";
    EXPECT_EQ(figures(hub), after);
    // The supplier's payment is got.
    EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e2"}));
}

TEST_F(Hub, BlanksInTheSearchStillOfferClearFilters)
{
    TransactionsHub* hub = build();
    EXPECT_EQ(hub->filterBar()->clearButton(), nullptr);
    QTest::keyClicks(hub->searchField()->editor(), "   ");
    EXPECT_EQ(rowIds(hub).size(), 4);
    ASSERT_NE(hub->filterBar()->clearButton(), nullptr);

    QTest::keyClicks(hub->searchField()->editor(), "zzz");
    EXPECT_TRUE(rowIds(hub).isEmpty());
    EXPECT_EQ(hub->table()->emptyState()->titleLabel()->english(), "No transactions match your filters");
    ASSERT_NE(hub->table()->emptyState()->action(), nullptr);
    QTest::mouseClick(hub->table()->emptyState()->action(), Qt::LeftButton);
    EXPECT_EQ(hub->searchField()->text(), "");
    EXPECT_EQ(rowIds(hub).size(), 4);
    EXPECT_EQ(hub->filterBar()->clearButton(), nullptr);
}

TEST_F(Hub, TheCustomRangeFallsBackOnlyUntilOneIsPicked)
{
    TransactionsHub* hub = build();
    choose(hub->dateField(), presetIndex(DatePreset::today));
    EXPECT_EQ(rowIds(hub), (QStringList{"e4"}));

    // Never picked: dismissing returns to "All time"; while asking, the field keeps "Today".
    choose(hub->dateField(), presetIndex(DatePreset::customRange));
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(hub->dateField()->shownText(), "Today");
    static_cast<AppButton*>(picker()->cancelButton())->activate();
    ASSERT_TRUE(spinUntil([&] { return hub->filters().preset == DatePreset::allTime; }));
    EXPECT_EQ(hub->dateField()->shownText(), "All time");
    EXPECT_FALSE(hub->rangeButton()->isVisibleTo(hub));

    choose(hub->dateField(), presetIndex(DatePreset::customRange));
    ASSERT_NE(picker(), nullptr);
    picker()->startCalendar()->setSelectedDate(QDate(2026, 3, 1));
    picker()->endCalendar()->setSelectedDate(QDate(2026, 3, 5));
    static_cast<AppButton*>(picker()->confirmButton())->activate();
    ASSERT_TRUE(spinUntil([&] { return hub->filters().preset == DatePreset::customRange; }));
    EXPECT_EQ(rowIds(hub), (QStringList{"e3", "e2"}));
    ASSERT_TRUE(hub->rangeButton()->isVisibleTo(hub));
    EXPECT_EQ(hub->rangeButton()->label(), "01/03/2026 – 05/03/2026");

    // Once picked, a dismissal keeps whatever preset is chosen.
    choose(hub->dateField(), presetIndex(DatePreset::today));
    choose(hub->dateField(), presetIndex(DatePreset::customRange));
    ASSERT_NE(picker(), nullptr);
    static_cast<AppButton*>(picker()->cancelButton())->activate();
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));
    EXPECT_EQ(hub->filters().preset, DatePreset::today);
    EXPECT_EQ(hub->filters().customRange, (DateRange{QDate(2026, 3, 1), QDate(2026, 3, 5)}));
}

TEST_F(Hub, PresetsFollowTheClockAtEveryRebuild)
{
    TransactionsHub* hub = build();
    choose(hub->dateField(), presetIndex(DatePreset::last7Days));
    // 10 March: 4 to 10 March.
    EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e3"}));
    doubles.clock->set(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    reload();
    EXPECT_EQ(rowIds(hub), (QStringList{"e3", "e2"}));
}

TEST_F(Hub, RowsOpenShareAndDelete)
{
    serveDelete("e3");
    TransactionsHub* hub = build();
    ASSERT_EQ(rowIds(hub), (QStringList{"e4", "e3", "e2", "e1"}));

    // Open: the detail, with the hub's party opener behind "View customer".
    hub->table()->rowPressed(0);
    auto* detail = openBody<TransactionDetailBody>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->viewPartyButton(), nullptr);
    QTest::mouseClick(detail->viewPartyButton(), Qt::LeftButton);
    EXPECT_EQ(parties, (QStringList{"c1"}));
    ASSERT_TRUE(spinUntil([&] { return topRoute() == nullptr; }));

    // Without an edit opener the actions are share and delete.
    ASSERT_EQ(hub->table()->actionSpecs().size(), 2);
    hub->table()->pressAction(0, 1);
    auto* share = openBody<ReceiptShareBody>();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->messageLabel()->text(), "Credit given to Ravi Kumar: ₹200");
    closeAllOverlays(w);

    hub->table()->pressAction(1, 1);
    ASSERT_TRUE(press("Delete"));
    ASSERT_TRUE(spinUntil([&] { return rowIds(hub).size() == 3; }, milliseconds(3000)));
    EXPECT_EQ(rowIds(hub), (QStringList{"e4", "e2", "e1"}));
    EXPECT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"Transaction removed"}));
}

TEST_F(Hub, ThePartyHeadingSortsNamesWhateverTheirCase)
{
    customers = QJsonArray{obj(R"({"_id": "c1", "name": "bala stores", "phone": "9876543210"})"),
                           obj(R"({"_id": "c2", "name": "Chetan Kirana", "phone": "9876543211"})")};
    suppliers = QJsonArray{obj(R"({"_id": "s1", "name": "Asha Traders", "phone": "9123456780"})")};
    entries = QJsonArray{entryJson("e1", "c1", "credit", 100, "2026-03-01T10:00:00"),
                         entryJson("e2", "c2", "credit", 200, "2026-03-02T10:00:00"),
                         entryJson("e3", "s1", "debit", 300, "2026-03-03T10:00:00")};
    reload();
    TransactionsHub* hub = build();
    hub->table()->pressHeading(TransactionsHubTable::partyColumn);
    EXPECT_EQ(rowIds(hub), (QStringList{"e3", "e1", "e2"})) << "Asha, bala, Chetan: a small letter does not sort last";
}

TEST_F(Hub, HeaderButtonsOpenBills)
{
    TransactionsHub* hub = build();
    for (const char* name : {"transactionsBills", "transactionsEstimates"})
        QTest::mouseClick(hub->findChild<AppButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    EXPECT_EQ(sections, (QStringList{"bills", "bills"}));
}

}  // namespace
}  // namespace transactions_test
