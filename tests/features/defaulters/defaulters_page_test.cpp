// The defaulters page: figures, severity strip, filters and table over the shop's own reports,
// and the delete flow, against a small shop on the scripted service.
#include "registry_fixture.h"

#include "features/defaulters/defaulter_search.h"
#include "features/defaulters/defaulters_model.h"
#include "features/defaulters/defaulters_page.h"
#include "features/defaulters/defaulters_table.h"
#include "ui/app_card.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QLineEdit>

namespace registry_test {
namespace {

using defaulters::DefaultersTable;
using defaulters::DefaultersWorkspaceView;
using defaulters::RegistryTab;
using defaulters::ReportFilters;

// These are the positions page->kpi() takes, so their order has to match the order of the cards on
// the page: count of active reports, amount owed, count of resolved reports, count of legal ones.
enum Kpi { activeKpi, owedKpi, resolvedKpi, legalKpi };

// Each test builds the page itself through makePage(), after SetUp has loaded the shop, so a test
// can first change the reports or pass its own openers. The service answers from the fixture's two
// lists, and a change to them reaches the store only through reload().
class DefaultersPageTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        // The base setup runs while both lists are still empty, so they are filled afterwards and
        // reload() brings them into the store.
        RegistryFixture::SetUp();
        customers =
            QJsonArray{customer("c1", "Asha Stores", "9876500001"), customer("c2", "Bala Traders", "9876500002"),
                       customer("c3", "Chetan Kirana", "9876500003")};
        // Three reports are active (12000, 3000 and 700), one is legal and one settled. Report 5
        // names a customer who is not in the list above, which gives the removed-customer case.
        // Only report 1 sets its days; the others get the default of 30.
        reports = QJsonArray{report(1, "c1", 12000, "active", "high", 1, "Bounced cheque"),
                             report(2, "c2", 3000, "active", "medium"), report(3, "c3", 5000, "legal", "critical"),
                             report(4, "c2", 800, "settled", "high"), report(5, "gone", 700, "active", "low")};
        reload();
    }

    void makePage(defaulters::RegistryOpeners openers = {})
    {
        // The page gets the window's widget as parent and is not deleted here. The ledger callback
        // only records the id, so no ledger opens.
        page = new DefaultersWorkspaceView(
            store, [this](const QString& id) { ledgers.append(id); }, std::move(openers), &w.widget);
        // Nothing lays the page out, so it needs an explicit size and show() before simulated
        // clicks can land on its cards and buttons.
        page->setGeometry(0, 0, 1300, 850);
        page->show();
    }

    // Collects the ids of the rows left by the current filters and search, so one comparison
    // checks both how many reports are listed and which ones.
    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < page->table()->rows().size(); ++i)
            ids.append(page->table()->rowAt(i)->id);
        return ids;
    }

    static QString value(KpiCard* card) { return card->valueLabel()->text(); }

    // Replaces the search text instead of adding to it, which lets a test search several times on
    // one page. The new text goes in as key presses, the way a user enters it.
    void type(const QString& text)
    {
        page->searchField()->editor()->clear();
        QTest::keyClicks(page->searchField()->editor(), text);
    }

    // Null until makePage() has run.
    DefaultersWorkspaceView* page = nullptr;
    QStringList ledgers;
};

// The amount owed is 12000 + 3000 + 700 = 15700. The legal 5000 and the settled 800 stay out of
// it, and each of those two reports is counted on its own card.
TEST_F(DefaultersPageTest, FiguresCountOnlyActiveReportsAsOwedAndLegalApart)
{
    makePage();
    EXPECT_EQ(value(page->kpi(activeKpi)), "3");
    EXPECT_EQ(value(page->kpi(owedKpi)), "₹15,700") << "active reports only";
    EXPECT_EQ(value(page->kpi(resolvedKpi)), "1");
    EXPECT_EQ(value(page->kpi(legalKpi)), "1");
    // The legal report is critical, but the strip counts active reports only.
    const QList<defaulters::SeverityFigure> strip = defaulters::severityStrip(store->defaulters());
    ASSERT_EQ(strip.size(), 4);
    EXPECT_EQ(strip[0].severity, "Critical");
    EXPECT_EQ(strip[0].count, 0);
    // Two reports are high, but report 4 is settled, so the count is 1 and the amount is the 12000
    // of report 1 alone.
    EXPECT_EQ(strip[1].severity, "High");
    EXPECT_EQ(strip[1].count, 1);
    EXPECT_DOUBLE_EQ(strip[1].owed.rupees(), 12000);
    // The last entry is the low one, holding only report 5.
    EXPECT_EQ(strip[3].count, 1);

    page->setFilters(ReportFilters{.status = QStringLiteral("Legal")});
    EXPECT_EQ(rowIds(), QStringList{remoteId(3)});
    // The tab counts do not follow the chosen status: the first tab still counts all five reports
    // while the table lists only the legal one.
    EXPECT_EQ(page->statusTabs()->countText(0), "5");
    EXPECT_EQ(page->statusTabs()->countText(3), "1");
}

TEST_F(DefaultersPageTest, SearchFindsNameNotesAndPhoneAndARemovedCustomer)
{
    makePage();
    // The cases cover, in order, the text shown in place of a missing customer, notes matched
    // without regard to case, the last digits of a phone number, and a name typed with blanks
    // around it. The expected ids are written in ascending order.
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"removed", {remoteId(5)}},
        {"BOUNCED", {remoteId(1)}},
        {"500003", {remoteId(3)}},
        {"  bala  ", {remoteId(2), remoteId(4)}},
    };
    for (const auto& c : cases) {
        type(QString::fromUtf8(c.query));
        QStringList ids = rowIds();
        // Only the set of matches matters here, so sorting keeps the table's own order out of the
        // comparison.
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.query;
    }
    // A removed customer shows as such, with no phone line.
    type(QStringLiteral("removed"));
    // cellFor() takes a row's index in the unsorted rows, so the first displayed row is looked up
    // through displayOrder().
    const TableCell cell =
        page->table()->cellFor(int(page->table()->displayOrder().first()), DefaultersTable::customerColumn);
    EXPECT_EQ(cell.text, "Removed customer");
    EXPECT_TRUE(cell.secondary.isEmpty());
}

// Blanks count as text for the clear button but not for the filter, so all five rows stay while
// the button is offered. Once the field is empty the button is gone and clearButton() returns
// null.
TEST_F(DefaultersPageTest, BlanksOnlyOfferClearingYetFilterNothing)
{
    makePage();
    type(QStringLiteral("   "));
    EXPECT_EQ(rowIds().size(), 5);
    ASSERT_NE(page->filterBar()->clearButton(), nullptr);
    QTest::mouseClick(page->filterBar()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(page->searchField()->text(), "");
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr);
}

TEST_F(DefaultersPageTest, TheHighCardTurnsAResolvedListIntoActiveHighReports)
{
    makePage();
    // This letter occurs in the customer names of reports 1 and 4, so the search hides neither of
    // the rows expected below.
    type(QStringLiteral("a"));
    QTest::mouseClick(page->kpi(resolvedKpi), Qt::LeftButton);
    EXPECT_EQ(page->filters().status, "Settled");
    EXPECT_EQ(rowIds(), QStringList{remoteId(4)});

    // The card has to change the status as well as the severity. Report 4 is also high, so with
    // the status left at settled the list would still show it instead of report 1.
    QTest::mouseClick(page->severityCard(QStringLiteral("High")), Qt::LeftButton);
    EXPECT_EQ(page->filters().status, "Active");
    EXPECT_EQ(page->filters().severity, "High");
    EXPECT_EQ(page->filters().query, "a") << "the search text stays";
    EXPECT_EQ(rowIds(), QStringList{remoteId(1)});
    // The severity dropdown has to follow the card, or it would show a different filter from the
    // one applied.
    EXPECT_EQ(page->severityField()->value(), std::optional<QString>("High"));
}

TEST_F(DefaultersPageTest, RowsShowDaysWithoutASingularAndSortByAmountFirst)
{
    makePage();
    EXPECT_EQ(rowIds().first(), remoteId(1)) << "highest amount first";
    // Rows are addressed in stored order here, not by amount: index 2 is the legal report,
    // although its 5000 places it second when sorted by amount.
    EXPECT_EQ(page->table()->cellFor(0, DefaultersTable::overdueColumn).text, "1 days");
    EXPECT_EQ(page->table()->cellFor(0, DefaultersTable::statusColumn).text, "Active");
    EXPECT_EQ(page->table()->cellFor(2, DefaultersTable::statusColumn).text, "Legal action");
    EXPECT_EQ(page->table()->cellFor(3, DefaultersTable::statusColumn).text, "Resolved");
}

TEST_F(DefaultersPageTest, AnEmptyShopShowsZerosAndTheDeclareAction)
{
    // The list is emptied and reloaded before the page is built, so the page opens on a store
    // without reports.
    reports = {};
    reload();
    QList<std::optional<QString>> declared;
    makePage({.declare = [&](QWidget*, std::shared_ptr<DemoStore>, std::optional<QString> partyId,
                             std::function<void(DefaulterPtr)>) -> QCoro::Task<> {
        declared.append(partyId);
        co_return;
    }});
    EXPECT_EQ(value(page->kpi(activeKpi)), "0");
    EXPECT_EQ(value(page->kpi(owedKpi)), "₹0");
    // A severity without reports keeps its card and shows a zero amount.
    for (const QString& severity : defaulters::reportSeverities()) {
        AppCard* card = page->severityCard(severity);
        ASSERT_NE(card, nullptr);
        QStringList texts;
        for (Tr* label : card->findChildren<Tr*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains("₹0")) << severity.toStdString();
    }
    EmptyState* empty = page->table()->emptyState();
    EXPECT_EQ(empty->titleLabel()->english(), "No defaulter reports yet");
    ASSERT_NE(empty->action(), nullptr);
    QTest::mouseClick(empty->action(), Qt::LeftButton);
    // No party is passed, so the declaration starts without a chosen customer.
    EXPECT_EQ(declared, QList<std::optional<QString>>{std::nullopt});
}

// Both openers are replaced by recorders, so the test sees which arguments the page passes without
// opening a sheet.
TEST_F(DefaultersPageTest, DeclareOpensAnEmptyDeclarationAndARowsEditOpensThatReport)
{
    QList<std::optional<QString>> declared;
    QStringList edited;
    makePage({.declare = [&](QWidget*, std::shared_ptr<DemoStore>, std::optional<QString> partyId,
                             std::function<void(DefaulterPtr)>) -> QCoro::Task<> {
                  declared.append(partyId);
                  co_return;
              },
              .edit = [&](QWidget*, std::shared_ptr<DemoStore>, DefaulterPtr report) -> QCoro::Task<> {
                  edited.append(report->id);
                  co_return;
              }});
    ASSERT_NE(page->declareButton(), nullptr);
    QTest::mouseClick(page->declareButton(), Qt::LeftButton);
    EXPECT_EQ(declared, QList<std::optional<QString>>{std::nullopt});

    QStringList tooltips;
    for (const auto& action : page->table()->actionSpecs())
        tooltips.append(action.tooltip.source());
    EXPECT_EQ(tooltips, (QStringList{"View report", "Edit", "Delete"}));
    // The action's index is found by its tooltip, here 1 in the list checked above; the second
    // argument is the row.
    page->table()->pressAction(int(tooltips.indexOf("Edit")), 0);
    EXPECT_EQ(edited, QStringList{rowIds().first()}) << "the first row's report, highest amount first";
}

// The table tells a search without matches from a shop without reports, and each case has its own
// title. The first delete empties the search result while four reports remain; the second empties
// the store.
TEST_F(DefaultersPageTest, DeletingTheLastShownAndTheLastStoredReportShowTheTwoEmptyStates)
{
    serveDelete(1);
    serveDelete(2);
    serveDelete(3);
    serveDelete(4);
    serveDelete(5);
    makePage();
    type(QStringLiteral("asha"));
    ASSERT_EQ(rowIds(), QStringList{remoteId(1)});
    // Delete is the last action of a row, hence size minus one. It only asks for confirmation, so
    // the button has to be pressed before the request goes out.
    page->table()->pressAction(int(page->table()->actionSpecs().size()) - 1, 0);
    press(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return rowIds().isEmpty(); }));
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No defaulter reports found");
    // The toast gets a wait of its own because it need not be there yet when the row disappears.
    EXPECT_TRUE(spinUntil([] { return toasts(ToastTone::success).contains("Defaulter report has been removed."); }));

    // Default filters also drop the search text, which would otherwise hide the report that is
    // left.
    page->setFilters(ReportFilters{});
    // The served delete has already taken report 1 out of the list, so the first entry is now
    // report 2, and the reload leaves it as the only one.
    reports = QJsonArray{reports.first()};
    reload();
    ASSERT_EQ(rowIds().size(), 1);
    page->table()->pressAction(int(page->table()->actionSpecs().size()) - 1, 0);
    press(QStringLiteral("Delete"));
    ASSERT_TRUE(spinUntil([&] { return store->defaulters().isEmpty(); }));
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No defaulter reports yet");
}

TEST_F(DefaultersPageTest, AFailedDeleteShowsTheErrorAndKeepsTheReport)
{
    serve("DELETE", "/defaulters/" + remoteId(2), FakeResponse::refuse(500, "The registry is busy."));
    makePage();
    // Starts the delete flow directly for report 2, the second in the store, without going through
    // a row action.
    page->remove(store->defaulters()[1]);
    press(QStringLiteral("Delete"));
    // Waiting for the refusal matters: checked earlier, the row would still be there simply
    // because no answer had come.
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::error).contains("The registry is busy."); }));
    EXPECT_TRUE(rowIds().contains(remoteId(2)));
    EXPECT_TRUE(toasts(ToastTone::success).isEmpty());
}

// Leaving the search tab drops its panel, and coming back builds a new one. The mode is set to
// phone first because a kept panel would then still show phone instead of the default, name.
TEST_F(DefaultersPageTest, TheSearchTabStartsAfreshAtEveryVisit)
{
    makePage();
    page->setTab(RegistryTab::search);
    ASSERT_NE(page->searchPanel(), nullptr);
    page->searchPanel()->setMode(defaulters::SearchMode::phone);
    page->setTab(RegistryTab::reports);
    EXPECT_EQ(page->searchPanel(), nullptr);
    page->setTab(RegistryTab::search);
    ASSERT_NE(page->searchPanel(), nullptr);
    EXPECT_EQ(page->searchPanel()->mode(), defaulters::SearchMode::name);
}

}  // namespace
}  // namespace registry_test
