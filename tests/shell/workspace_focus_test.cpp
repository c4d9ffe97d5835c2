// The keyboard focus in the real workspace: a section shortcut or a search result hands the page
// the focus (the keys stay alive), a sheet hands it back when it closes, the pointer works at once
// after a toast and Esc, Download PDF's send dialog takes the keys only while its sheet is shown,
// and every Tab stop of the frame shows that it has the focus.
#include "workspace_fixture.h"

#include "features/search/search_recents.h"
#include "features/search/search_results.h"
#include "shell/app_sidebar.h"
#include "shell/nav_items.h"
#include "support/focus_look.h"
#include "support/held_animations.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

using namespace workspace_test;

namespace {

class WorkspaceFocus : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SearchRecents::setInstance(&recents);
    }

    void TearDown() override
    {
        WorkspaceTest::TearDown();
        SearchRecents::setInstance(nullptr);
    }

    static bool focusInPage(Workspace& ws)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* view = ws.sectionView();
        return focus && view && (focus == view || view->isAncestorOf(focus));
    }

    static QLineEdit* searchEntry(Workspace& ws)
    {
        QWidget* box = ws.sectionView() ? ws.sectionView()->findChild<QWidget*>("searchBox") : nullptr;
        return box ? box->findChild<QLineEdit*>() : nullptr;
    }

    // Every widget that takes the focus while it lives.
    class FocusTrail : public QObject {
    public:
        FocusTrail() { qApp->installEventFilter(this); }
        ~FocusTrail() override { qApp->removeEventFilter(this); }
        QList<QPointer<QWidget>> widgets;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn && watched->isWidgetType())
                widgets.append(static_cast<QWidget*>(watched));
            return false;
        }
    };

    // A click of the window system's pointer at the middle of `w`.
    static void clickAt(QWidget* w)
    {
        QWindow* window = w->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = w->mapTo(w->window(), w->rect().center());
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }

    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the focus: the keys go nowhere";
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    SearchRecents recents;
};

}  // namespace

TEST_F(WorkspaceFocus, AShortcutOrASearchResultHandsTheOpenedPageTheFocus)
{
    lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}};
    serve("GET", "/search",
          FakeResponse::ok(QJsonObject{
              {"results",
               QJsonObject{{"customers", QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}}}}}}));
    Workspace& ws = openShown(Section::dashboard);
    // The keyboard is on the sidebar.
    auto* tile = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.ledger"));
    ASSERT_NE(tile, nullptr);
    tile->setFocus(Qt::TabFocusReason);

    key(Qt::Key_4, Qt::ControlModifier);
    ASSERT_EQ(ws.state().section(), Section::bills);
    EXPECT_TRUE(focusInPage(ws));
    key(Qt::Key_Tab);
    EXPECT_TRUE(focusInPage(ws)) << "the first Tab reaches the page's first control";

    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(ws.state().section(), Section::search);
    ASSERT_TRUE(spinUntil([&] { return searchEntry(ws) && searchEntry(ws)->hasFocus(); }));
    QTest::keyClicks(searchEntry(ws), "ravi");
    ASSERT_TRUE(spinUntil(
        [&] {
            auto* list = ws.sectionView()->findChild<search::ResultList*>();
            return list && list->isVisible() && list->hitCount() == 1;
        },
        3s));
    {
        FocusTrail trail;
        key(Qt::Key_Return);
        ASSERT_EQ(ws.state().section(), Section::ledger);
        EXPECT_TRUE(spinUntil([&] { return focusInPage(ws); })) << "the opened ledger takes the focus";
        // Straight from the result to the ledger: no control of the frame is passed on the way.
        for (const QPointer<QWidget>& widget : trail.widgets) {
            if (widget)
                EXPECT_TRUE(ws.sectionView()->isAncestorOf(widget) || widget == ws.sectionView())
                    << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
    // The keys work at once: Ctrl+K opens the search again.
    key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::search);
}

TEST_F(WorkspaceFocus, ASheetClosedByEscHandsTheFocusBackAndTheFirstClickAfterAToastCounts)
{
    Workspace& ws = openShown(Section::dashboard);
    QWindow* window = ws.windowHandle();
    ASSERT_NE(window, nullptr);
    // A sheet whose button shows a toast, as a bill's sheet does after an action.
    auto* opener = new AppButton(u"Open", AppButtonVariant::secondary, AppButtonSize::md, ws.sectionView());
    opener->setOnPressed([] {});
    opener->show();
    opener->setFocus(Qt::TabFocusReason);
    AppButton* action = nullptr;
    openSideSheet(opener,
                  [&](QWidget* sheet) {
                      action = new AppButton(u"Mark paid", AppButtonVariant::secondary, AppButtonSize::md);
                      action->setOnPressed([sheet] { AppToast::success(sheet, u"Marked paid"); });
                      return action;
                  },
                  u"Bill", 620, {});
    OverlayLayer* layer = OverlayLayer::of(&ws);
    ASSERT_TRUE(spinUntil([&] { return layer->openRoutes().value(0) && layer->openRoutes()[0]->progress() >= 1.0; }));

    const auto clickAt = [window](QWidget* w) {
        const QPoint at = w->mapTo(w->window(), w->rect().center());
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    };
    clickAt(action);
    ASSERT_EQ(AppToast::items().size(), 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(opener->hasFocus()) << "back to the button that opened the sheet";
    ASSERT_TRUE(spinUntil([&] { return ws.findChildren<OverlayRoute*>().isEmpty(); }));

    auto* tile = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.customers"));
    ASSERT_NE(tile, nullptr);
    clickAt(tile);
    EXPECT_EQ(ws.state().section(), Section::customers) << "the first click after the toast and Esc";
    AppToast::dismiss(AppToast::items().value(0).id);
}

// Each section shown after the window, as the sidebar shows it, keeps the keyboard in the window:
// no part of its page is shown as a window of its own before it is in the page (the window
// system would hand that window the keyboard, and the main window's keys would go nowhere).
TEST_F(WorkspaceFocus, NoSectionShowsAWindowOfItsOwn)
{
    struct WindowsShown : QObject {
        QStringList names;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                names << testing_support::describeStop(static_cast<QWidget*>(o));
            return false;
        }
    };
    Workspace& ws = openShown(Section::dashboard);
    for (const NavItem& item : kNavItems) {
        SCOPED_TRACE(item.label);
        WindowsShown shown;
        qApp->installEventFilter(&shown);
        ws.go(item.section);
        QCoreApplication::processEvents();  // what the new page posted (shows a layout queues)
        qApp->removeEventFilter(&shown);
        EXPECT_EQ(shown.names.join(", ").toStdString(), "");
        EXPECT_EQ(QApplication::activeWindow(), &ws);
    }
}

TEST_F(WorkspaceFocus, EveryTabStopOfTheFrameShowsItsFocus)
{
    Workspace& ws = openShown(Section::dashboard);
    QList<QWidget*> frame;
    for (QWidget* stop :
         testing_support::tabWalk(ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.dashboard")))) {
        if (!ws.sectionView()->isAncestorOf(stop))
            frame.append(stop);
    }
    ASSERT_GE(frame.size(), 19);
    EXPECT_EQ(testing_support::stopsWithoutFocusLook(frame, &ws).join(", ").toStdString(), "");
}

// Download PDF in a bill's sheet, pressed with the keys: the PDF is saved, then the send dialog
// opens over the sheet. Esc closes it and the keys are back in the sheet, a second Esc closes the
// sheet, and the next click on a sidebar entry opens that section.
TEST_F(WorkspaceFocus, DownloadPdfOpensTheSendDialogEscEscClosesBothAndTheNextClickCounts)
{
    realSheets = true;
    lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}};
    lists["/bills"] = QJsonArray{
        QJsonObject{{"_id", remoteId(2)}, {"billNumber", "INV-1"}, {"customer", remoteId(1)}, {"status", "sent"}}};
    serve("GET", "/bills/" + remoteId(2) + "/pdf", FakeResponse::raw(200, "%PDF-1.4 bill", "application/pdf"));
    Workspace& ws = openShown(Section::bills);
    OverlayLayer* layer = OverlayLayer::of(&ws);
    ws.showBill(ws.store()->bills().value(0));
    ASSERT_TRUE(spinUntil([&] { return layer->openRoutes().value(0) && layer->openRoutes()[0]->progress() >= 1.0; }));
    OverlayRoute* sheet = layer->openRoutes()[0];
    auto* download = sheet->findChild<QWidget*>(QStringLiteral("detailDownloadPdf"));
    ASSERT_NE(download, nullptr);
    download->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);

    ASSERT_TRUE(spinUntil(
        [&] {
            return layer->openRoutes().size() == 2 &&
                layer->openRoutes()[1]->findChild<QWidget*>(QStringLiteral("shareDownload"));
        },
        3s))
        << "the send dialog opens once the PDF is saved";
    EXPECT_EQ(count("GET", "/bills/" + remoteId(2) + "/pdf"), 1);
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(AppToast::items()[0].message.shown(), QStringLiteral("PDF downloaded. Open the file to print."));
    EXPECT_TRUE(AppToast::items()[0].actionLabel.isEmpty());
    EXPECT_TRUE(layer->openRoutes()[1]->isAncestorOf(QApplication::focusWidget())) << "the dialog has the keys";

    key(Qt::Key_Escape);
    ASSERT_EQ(layer->openRoutes().size(), 1) << "Esc closes the send dialog";
    EXPECT_EQ(QApplication::focusWidget(), download) << "back to Download PDF in the sheet";
    key(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return ws.findChildren<OverlayRoute*>().isEmpty(); }))
        << "a second Esc closes the sheet";

    auto* tile = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.customers"));
    ASSERT_NE(tile, nullptr);
    clickAt(tile);
    EXPECT_EQ(ws.state().section(), Section::customers) << "the first click after the dialog and the sheet";
}

// Esc pressed while the PDF is still coming closes the sheet: when the PDF has come, no send
// dialog opens over the page, and a click made meanwhile has opened its section.
TEST_F(WorkspaceFocus, ASheetClosedDuringDownloadPdfOpensNoDialogAndAClickMeanwhileCounts)
{
    realSheets = true;
    lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi Kumar"}}};
    lists["/bills"] = QJsonArray{
        QJsonObject{{"_id", remoteId(2)}, {"billNumber", "INV-1"}, {"customer", remoteId(1)}, {"status", "sent"}}};
    const QString pdf = "/bills/" + remoteId(2) + "/pdf";
    serve("GET", pdf, FakeResponse::raw(200, "%PDF-1.4 bill", "application/pdf"));
    const auto pdfHeld = holdAnswers("GET", pdf);
    Workspace& ws = openShown(Section::bills);
    OverlayLayer* layer = OverlayLayer::of(&ws);
    ws.showBill(ws.store()->bills().value(0));
    ASSERT_TRUE(spinUntil([&] { return layer->openRoutes().value(0) && layer->openRoutes()[0]->progress() >= 1.0; }));
    auto* download = layer->openRoutes()[0]->findChild<QWidget*>(QStringLiteral("detailDownloadPdf"));
    ASSERT_NE(download, nullptr);
    download->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return count("GET", pdf) == 1; }));

    {
        // The closing sheet stays on the screen until the PDF has come.
        testing_support::HeldAnimations held;
        key(Qt::Key_Escape);
        EXPECT_TRUE(layer->openRoutes().isEmpty()) << "Esc closes the sheet while the PDF comes";
        auto* tile = ws.sidebar()->findChild<QWidget*>(QStringLiteral("navTile.customers"));
        ASSERT_NE(tile, nullptr);
        clickAt(tile);
        EXPECT_EQ(ws.state().section(), Section::customers) << "the click made while the PDF comes";

        pdfHeld->release();
        // The send dialog would open in the same turn as the download's toast.
        ASSERT_TRUE(spinUntil([&] { return !testing_support::toastMessages(ToastTone::success).isEmpty(); }, 3s))
            << "the download ends while its sheet is still on the screen";
        EXPECT_EQ(testing_support::toastMessages(ToastTone::success),
                  QStringList{"PDF downloaded. Open the file to print."});
        EXPECT_TRUE(layer->openRoutes().isEmpty()) << "no send dialog over the page";
    }
    EXPECT_TRUE(spinUntil([&] { return ws.findChildren<OverlayRoute*>().isEmpty(); }));
    EXPECT_EQ(ws.state().section(), Section::customers);
}
