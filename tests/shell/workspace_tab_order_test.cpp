// Every control of a page that acts is reached with Tab, in the order the page shows it (the
// kind switch, the search, the filters, the table), and a focused segment, chip or row acts on
// Space and Enter.
#include "workspace_fixture.h"

#include "shell/app_sidebar.h"
#include "shell/app_top_bar.h"
#include "support/focus_look.h"
#include "support/overlay_walk.h"
#include "ui/breadcrumbs.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/segmented_tabs.h"
#include "ui/toast.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <functional>

using namespace workspace_test;

namespace {

class PageTabOrder : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        const QJsonObject asha{{"_id", remoteId(1)}, {"name", "Asha Verma"}, {"phone", "9876543210"}};
        lists["/customers"] = QJsonArray{asha};
        lists["/suppliers"] =
            QJsonArray{QJsonObject{{"_id", remoteId(2)}, {"name", "Mill Co"}, {"phone", "9555500000"}}};
        lists["/bills"] = QJsonArray{QJsonObject{{"_id", remoteId(3)},
                                                 {"billNumber", "MN-1"},
                                                 {"customer", remoteId(1)},
                                                 {"status", "sent"},
                                                 {"billDate", "2026-08-01T10:00:00Z"}}};
        lists["/products"] =
            QJsonArray{QJsonObject{{"_id", remoteId(4)}, {"name", "Rice"}, {"price", 50}, {"stock", 10}}};
        listTheFirstCustomersSideRecords();
    }

    // A table is two stops in one widget: its sortable headings, then its rows.
    // The Tab stops of the page, from its first one (the page focused, as a click in the sidebar
    // leaves it), until Tab leaves the page.
    QStringList pageStops(Workspace& ws, QList<QWidget*>* widgets = nullptr)
    {
        QStringList names;
        QWidget* view = ws.sectionView();
        QWidget* focus = QApplication::focusWidget();
        for (int i = 0; i < 60 && focus; ++i) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            if (!focus || !view->isAncestorOf(focus))
                break;
            const QString name = testing_support::describeStop(focus);
            if (names.contains(name) && names.indexOf(name) == 0)
                break;
            names.append(name);
            if (widgets && !widgets->contains(focus))
                widgets->append(focus);
        }
        return names;
    }
};

}  // namespace

TEST_F(PageTabOrder, EachPageIsReachedInTheOrderItShowsItsControls)
{
    Workspace& ws = openShown(Section::dashboard);
    const struct {
        const char* tile;
        Section section;
        QStringList stops;
    } pages[] = {
        {"navTile.ledger",
         Section::ledger,
         {"partyImport", "partyAdd", "partyKpiPositive", "partyKpiNegative", "partyKpiSettled",
          "Interactive in partyKindTabs", "Interactive in partyKindTabs", "QLineEdit in partySearch",
          "Interactive in partyFilterTabs", "Interactive in partyFilterTabs", "Interactive in partyFilterTabs",
          "Interactive in partyFilterTabs", "Interactive in partyFilterTabs", "partySort", "TableView in partyTable",
          "TableView in partyTable"}},
        {"navTile.bills",
         Section::bills,
         {"documentsSwitch", "documentsCreate", "QLineEdit in documentsSearch", "Interactive in documentsStatus",
          "Interactive in documentsStatus", "Interactive in documentsStatus", "Interactive in documentsStatus",
          "Interactive in documentsStatus", "FieldBox in documentsFrom", "FieldBox in documentsTo",
          "TableView in documentsTable", "TableView in documentsTable"}},
        {"navTile.products",
         Section::products,
         {"productsScan", "productsAdd", "productsTotal", "productsLow", "productsOut", "QLineEdit in productsSearch",
          "productsCategory", "productsStockLevel", "Interactive in productsLayout", "Interactive in productsLayout",
          "TableView in productsTable", "TableView in productsTable"}},
        {"navTile.payments",
         Section::payments,
         {"paymentsSchedule", "paymentsRecord", "paymentsCollect", "paymentsScheduled", "QLineEdit in paymentsSearch",
          "Interactive in paymentsDirection", "Interactive in paymentsDirection", "Interactive in paymentsDirection",
          "paymentsStatus", "paymentsMethod", "TableView in paymentsTable", "TableView in paymentsTable"}},
        {"navTile.reminders",
         Section::reminders,
         {"remindersRequest", "remindersBulk", "remindersSchedule", "remindersNew", "remindersDueSoon",
          "remindersScheduled", "remindersSent", "remindersFailed", "Interactive in remindersTabs",
          "Interactive in remindersTabs", "Interactive in remindersTypes", "Interactive in remindersTypes",
          "Interactive in remindersTypes", "Interactive in remindersTypes", "QLineEdit in remindersSearch",
          "TableView in remindersTable", "TableView in remindersTable"}},
        {"navTile.defaulters",
         Section::defaulters,
         {"defaultersDeclare", "Interactive in defaultersTabs", "Interactive in defaultersTabs",
          "KpiCard in section-defaulters", "KpiCard in section-defaulters", "KpiCard in section-defaulters",
          "defaultersSeverityCritical", "defaultersSeverityHigh", "defaultersSeverityMedium", "defaultersSeverityLow",
          "QLineEdit in defaultersSearch", "Interactive in defaultersStatus", "Interactive in defaultersStatus",
          "Interactive in defaultersStatus", "Interactive in defaultersStatus", "defaultersSeverity",
          "TableView in defaultersTable", "TableView in defaultersTable"}},
        {"navTile.settings",
         Section::settings,
         {"settingsEditShop", "Interactive in settingsTabs", "Interactive in settingsTabs",
          "Interactive in settingsTabs", "shopTabEdit"}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.tile);
        auto* tile = ws.sidebar()->findChild<QWidget*>(QString::fromLatin1(page.tile));
        ASSERT_NE(tile, nullptr);
        // A click in the sidebar: the page has the focus, Tab starts in it.
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_EQ(ws.state().section(), page.section);
        const QStringList stops = pageStops(ws);
        EXPECT_EQ(stops.join(QStringLiteral(" | ")).toStdString(),
                  page.stops.join(QStringLiteral(" | ")).toStdString());
    }
}

// A settings tab made while the page shows (another tab chosen) is reached right after the tabs,
// before Tab leaves the page.
TEST_F(PageTabOrder, ASettingsTabChosenLaterComesRightAfterTheTabs)
{
    Workspace& ws = openShown(Section::settings);
    auto* tabs = ws.sectionView()->findChild<SegmentedTabsBase*>(QStringLiteral("settingsTabs"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->segmentWidget(1), Qt::LeftButton);
    QApplication::processEvents();  // the new tab shows
    ws.focusPage();
    const QStringList stops = pageStops(ws);
    EXPECT_EQ(stops.join(QStringLiteral(" | ")).toStdString(),
              "settingsEditShop | Interactive in settingsTabs | Interactive in settingsTabs | Interactive in "
              "settingsTabs | AppSwitch in prefPaymentReminders | AppSwitch in prefDefaulterAlerts | AppSwitch in "
              "prefWeeklyReport | settingsChangeLanguage | AppSwitch in prefCompactWorkspace");
}

// Every Tab stop of each page looks different while it has the focus: key figures, switches,
// filters, fields and table rows included.
TEST_F(PageTabOrder, EveryStopOfEachPageShowsItsFocus)
{
    Workspace& ws = openShown(Section::dashboard);
    for (const char* tile : {"navTile.dashboard", "navTile.ledger", "navTile.bills", "navTile.products",
                             "navTile.payments", "navTile.reminders", "navTile.defaulters", "navTile.transactions",
                             "navTile.insights", "navTile.settings", "navTile.help"}) {
        SCOPED_TRACE(tile);
        QTest::mouseClick(ws.sidebar()->findChild<QWidget*>(QString::fromLatin1(tile)), Qt::LeftButton);
        QList<QWidget*> stops;
        pageStops(ws, &stops);
        EXPECT_FALSE(stops.isEmpty());
        QWidget* outside = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.dashboard"));
        EXPECT_EQ(testing_support::stopsWithoutFocusLook(stops, outside).join(", ").toStdString(), "");
    }
}

// A party's page, on past its balance card's buttons (Statement last), and Help & support on past
// its questions: every stop shows its focus; a container or a scroll area that would stop Tab and
// show nothing is no stop at all.
TEST_F(PageTabOrder, EveryStopOfAPartysPageAndOfHelpShowsItsFocus)
{
    serve("GET", "/faq",
          FakeResponse::ok(
              QJsonObject{{"faqs",
                           QJsonArray{QJsonObject{{"question", "How do I add a customer?"}, {"answer", "Tap Add."}},
                                      QJsonObject{{"question", "Is my data safe?"}, {"answer", "Yes."}}}}}));
    Workspace& ws = openShown(Section::dashboard);
    QWidget* outside = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.dashboard"));
    const struct {
        const char* name;
        std::function<void()> open;
        const char* after;  // the stop past which the page once had stops with no look
        const char* inOrder;  // stops that follow one another as the page shows them
    } pages[] = {
        {"party page",
         [&] {
             ws.go(Section::customers);
             ws.state().selectParty(remoteId(1));
         },
         "balanceStatement",
         "ledgerBack | ledgerCall | ledgerGave | ledgerGot | ledgerMore | balanceReminder | balanceWhatsApp | "
         "balanceCall | balanceStatement | ledgerDetailsEdit | Interactive in ledgerTabs"},
        // The questions, which come after the rest of the page is built, right under their search.
        {"help", [&] { ws.go(Section::help); }, "faqHeader",
         "QLineEdit in faqSearch | faqHeader | faqHeader | stillRaiseTicket"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        page.open();
        QWidget* after = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            after = ws.sectionView()->findChild<QWidget*>(QString::fromLatin1(page.after));
            return after && after->isVisible();
        }));
        ws.focusPage();
        QList<QWidget*> stops;
        const QStringList names = pageStops(ws, &stops);
        QWidget* past = QApplication::focusWidget();  // where Tab went from the page's last stop
        const qsizetype at = stops.indexOf(after);
        ASSERT_GE(at, 0) << names.join(QStringLiteral(" | ")).toStdString();
        const std::string joined = names.join(QStringLiteral(" | ")).toStdString();
        EXPECT_NE(joined.find(page.inOrder), std::string::npos) << joined;
        // Past the page's last stop Tab goes straight on to the sidebar: nothing in between that
        // shows nothing.
        ASSERT_NE(past, nullptr);
        EXPECT_EQ(testing_support::describeStop(past).toStdString(), "sidebarCollapse")
            << names.join(QStringLiteral(" | ")).toStdString();
        for (QWidget* stop : stops)
            EXPECT_FALSE(qobject_cast<QScrollArea*>(stop)) << testing_support::describeStop(stop).toStdString();
        EXPECT_EQ(testing_support::stopsWithoutFocusLook(stops, outside).join(", ").toStdString(), "");
    }

    // A search makes the questions anew: the one it leaves is still reached right after it.
    auto* search = ws.sectionView()->findChild<QWidget*>(QStringLiteral("faqSearch"))->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("safe"));
    QApplication::processEvents();  // the new tile shows, as before a person's next key
    QTest::keyClick(search, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(testing_support::describeStop(QApplication::focusWidget()).toStdString(), "faqHeader");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(testing_support::describeStop(QApplication::focusWidget()).toStdString(), "stillRaiseTicket");
}

// The top bar's stops, the breadcrumb links first, are reached with Tab from the sidebar and each
// shows its focus; a toast on screen is no stop and shifts none.
TEST_F(PageTabOrder, TheTopBarsStopsShowTheirFocusAndAToastChangesNoWalk)
{
    Workspace& ws = openShown(Section::bills);
    QWidget* first = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.dashboard"));
    ASSERT_NE(first, nullptr);
    const QList<QWidget*> walk = testing_support::tabWalk(first, 120);
    QList<QWidget*> topStops;
    for (QWidget* stop : walk) {
        if (ws.topBar()->isAncestorOf(stop))
            topStops.append(stop);
    }
    auto* crumbs = ws.topBar()->findChild<Breadcrumbs*>(QStringLiteral("topBarCrumbs"));
    ASSERT_NE(crumbs, nullptr);
    ASSERT_EQ(crumbs->itemCount(), 3);
    ASSERT_GE(topStops.size(), 2) << testing_support::describeStops(walk).toStdString();
    EXPECT_EQ(topStops.at(0), crumbs->pressableItem(0)) << testing_support::describeStops(topStops).toStdString();
    EXPECT_EQ(topStops.at(1), crumbs->pressableItem(1)) << "the section's group";
    EXPECT_EQ(testing_support::stopsWithoutFocusLook(topStops, first).join(", ").toStdString(), "");

    // The same walk with toasts coming up on the way: none of theirs is reached, none is skipped.
    QList<QWidget*> withToasts;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < walk.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        withToasts.append(focus);
        if (i % 5 == 0) {
            AppToast::success(&ws, UiText::asIs(QStringLiteral("Saved %1").arg(i)));
            if (AppToast::items().size() > 2)
                AppToast::dismiss(AppToast::items().first().id);
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(testing_support::describeStops(withToasts).toStdString(),
              testing_support::describeStops(walk).toStdString());
    for (const ToastData& toast : AppToast::items())
        AppToast::dismiss(toast.id);
}

// Reached with Tab alone, a segment acts on Space and Enter and a table's row opens on Enter.
TEST_F(PageTabOrder, SpaceOrEnterOnAFocusedSegmentOrRowActs)
{
    Workspace& ws = openShown(Section::dashboard);
    const auto tabTo = [&](const std::function<bool(QWidget*)>& target) {
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                return false;
            if (target(focus))
                return true;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return false;
    };
    QTest::mouseClick(ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.ledger")), Qt::LeftButton);
    auto* kinds = ws.sectionView()->findChild<SegmentedTabsBase*>(QStringLiteral("partyKindTabs"));
    ASSERT_NE(kinds, nullptr);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == kinds->segmentWidget(1); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(kinds->chosenIndex(), 1) << "Space on the Suppliers segment shows the suppliers";

    QTest::mouseClick(ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.bills")), Qt::LeftButton);
    auto* status = ws.sectionView()->findChild<SegmentedTabsBase*>(QStringLiteral("documentsStatus"));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return w == status->segmentWidget(1); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(status->chosenIndex(), 1) << "Enter on the Unpaid filter";
    auto* table = ws.sectionView()->findChild<QWidget*>(QStringLiteral("documentsTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(tabTo([&](QWidget* w) { return table->isAncestorOf(w); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // from the headings to the rows
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    OverlayLayer* layer = OverlayLayer::of(&ws);
    ASSERT_TRUE(spinUntil([&] { return !layer->openRoutes().isEmpty(); })) << "Enter on the row opens its bill";
    EXPECT_NE(layer->openRoutes().last()->findChild<QWidget*>(QStringLiteral("billDetail")), nullptr);
    closeOverlay(layer->openRoutes().last());
    spinUntil([&] { return layer->openRoutes().isEmpty(); });
}
