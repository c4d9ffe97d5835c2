// The full-window page route: it covers the window, closes only by itself, and later overlays
// lie above it.
#include "support/gtest_printers.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/dialog.h"
#include "ui/overlay_layer.h"
#include "ui/page_route.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::spinUntil;

namespace {

TEST(PageRoute, CoversTheWindowAndClosesOnlyByItself)
{
    MainWindow w;
    auto* page = new QWidget;
    auto* edit = new QLineEdit(page);
    new QVBoxLayout(page);
    page->layout()->addWidget(edit);
    std::optional<int> result;
    bool done = false;
    // The callback runs when the page's task finishes, and `done` tells a finish without a value
    // apart from no finish at all, since `result` is empty in both cases.
    QCoro::connect(showPage<int>(&w.widget, page), &w.widget, [&](std::optional<int> value) {
        result = value;
        done = true;
    });
    ASSERT_EQ(w.layer->openRoutes().size(), 1);
    OverlayRoute* route = w.layer->openRoutes().first();
    ASSERT_TRUE(spinUntil([&] { return route->progress() >= 1.0; }));
    EXPECT_EQ(page->geometry(), w.widget.rect());

    QTest::keyClick(route, Qt::Key_Escape);
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, w.widget.height() - 5));
    EXPECT_FALSE(route->isClosing()) << "no barrier to click away, no Esc";
    // A completion may be delivered through the event loop, so pending events run first; checking
    // `done` straight after the input could pass too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);

    w.widget.resize(1000, 700);
    EXPECT_EQ(page->geometry(), w.widget.rect()) << "it follows the window";

    // A dialog opened from the page lies above it.
    auto outcome = openAppDialog(edit, new QWidget, u"Above", 300, {});
    ASSERT_TRUE(outcome);
    ASSERT_EQ(w.layer->openRoutes().size(), 2);
    OverlayRoute* dialog = w.layer->openRoutes().last();
    // Qt paints later siblings over earlier ones, so a higher index among the window's children
    // means the dialog is stacked above the page.
    EXPECT_GT(w.widget.children().indexOf(dialog), w.widget.children().indexOf(route));
    dialog->close();

    // `edit` sits inside the page, so the value 7 reaches the page's task and not the dialog's.
    // Both routes may still be animating out when `done` is set, hence the separate wait for an
    // empty list.
    closeOverlay(edit, 7);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
}

}  // namespace
