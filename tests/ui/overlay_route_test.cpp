// The overlay stack's own mechanics, independent of what a sheet or dialog draws.
#include "support/gtest_printers.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"

#include <QCoroTask>
#include <QBackingStore>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// A route with a fixed 200 x 100 box in the middle holding one line edit.
class BoxRoute final : public OverlayRoute {
public:
    explicit BoxRoute(OverlayLayer* layer)
        : OverlayRoute(
              layer,
              {QColor(0x10, 0x16, 0x14, 0x66), "Dismiss", std::chrono::milliseconds(60), QEasingCurve::OutCubic}),
          box(new QWidget(this)),
          edit(new QLineEdit(box))
    {
        edit->setGeometry(10, 10, 100, 24);
    }
    // Must stay declared before edit: members are initialised in declaration order, and edit takes
    // box as its parent.
    QWidget* box;
    QLineEdit* edit;

protected:
    // The argument is ignored, so the box stands in its final place during the animations too.
    void layoutContent(qreal) override { box->setGeometry(contentRect()); }
    // In the 800 x 600 window this is x 300, y 250, 200 wide and 100 high, so clicks at (5, 5) and
    // (3, 3) land on the barrier.
    QRect contentRect() const override { return QRect(width() / 2 - 100, height() / 2 - 50, 200, 100); }
    QWidget* initialFocus() override { return edit; }
};

// The outcome is taken by value, so the coroutine shares ownership of it and can still finish
// after the route has been deleted. The result is empty when the overlay closed without a value.
QCoro::Task<std::optional<int>> awaitInt(std::shared_ptr<OverlayOutcome> outcome)
{
    co_return overlayValue<int>(co_await waitFor(outcome));
}

// A block of the page in one colour that counts its paints.
struct Swatch : QWidget {
    using QWidget::QWidget;
    QColor colour = Qt::red;
    int paints = 0;
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// What the window shows, as its backing store holds it.
QColor shownAt(QWidget* window, QPoint at)
{
    // Only a backing store that paints into a QImage can be read this way; otherwise the colour
    // returned is invalid. Reading it paints nothing, whereas grab() would render the widgets and
    // upset the paint counts.
    const auto* shown = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
    return shown ? shown->pixelColor(at * shown->devicePixelRatio()) : QColor();
}

// The main window with a line edit of the page under its overlay layer.
struct Window : MainWindow {
    Window() : MainWindow(QSize(800, 600))
    {
        page = new QLineEdit(&widget);
        page->setGeometry(10, 10, 100, 24);
        page->show();
    }
    QLineEdit* page;
};

}  // namespace

// Sends the three ways out through the same checks. On dismissal the route counts as closing and
// the focus moves back at once, while the owned objects and the route itself remain until the exit
// has ended.
TEST(OverlayRoute, EveryDismissalCompletesWithoutValueAndReleasesOwnedOnceAfterExit)
{
    enum class Way { barrier, escape, closeWithoutValue };
    for (Way way : {Way::barrier, Way::escape, Way::closeWithoutValue}) {
        Window w;
        w.page->setFocus();
        auto* route = new BoxRoute(w.layer);
        int released = 0;
        auto* owned1 = new QObject;
        auto* owned2 = new QObject;
        QStringList order;
        QObject::connect(owned1, &QObject::destroyed, [&] {
            ++released;
            order << "first";
        });
        QObject::connect(owned2, &QObject::destroyed, [&] {
            ++released;
            order << "second";
        });
        route->setOwned({owned1, owned2});
        route->open();
        // The route deletes itself after its exit, so the raw pointer must not be used from then
        // on. This one turns null and shows when that happens.
        QPointer<BoxRoute> alive(route);
        auto task = awaitInt(route->outcome());
        ASSERT_TRUE(spinUntil([&] { return route->progress() >= 1.0; }));
        EXPECT_TRUE(route->edit->hasFocus());

        if (way == Way::barrier)
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        else if (way == Way::escape)
            QTest::keyClick(route->edit, Qt::Key_Escape);
        else
            closeOverlay(route->edit);

        EXPECT_EQ(released, 0) << "released before the exit animation";
        EXPECT_TRUE(route->isClosing());
        EXPECT_TRUE(w.page->hasFocus()) << "focus goes back to the page";
        EXPECT_EQ(runSync(std::move(task)), std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return alive.isNull(); }));
        EXPECT_EQ(released, 2);
        EXPECT_EQ(order, (QStringList{"first", "second"}));
        EXPECT_FALSE(w.layer->hasOpenRoute());
    }
}

TEST(OverlayRoute, FirstCloseWinsAndClicksInsideTheContentDoNotDismiss)
{
    Window w;
    auto* route = new BoxRoute(w.layer);
    route->open();
    auto task = awaitInt(route->outcome());
    QTest::mouseClick(route, Qt::LeftButton, {}, route->box->geometry().center());
    EXPECT_FALSE(route->isClosing());
    // A press on the content dragged out onto the barrier is not a barrier click either.
    QTest::mousePress(route, Qt::LeftButton, {}, route->box->geometry().center());
    QTest::mouseRelease(route, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(route->isClosing());

    // The first close stores 42 and returns true. The second is refused and its 7 dropped, and the
    // Esc after it changes nothing, so the task still yields 42.
    EXPECT_TRUE(closeOverlay(route->edit, 42));
    EXPECT_FALSE(closeOverlay(route->edit, 7));
    QTest::keyClick(route->edit, Qt::Key_Escape);
    EXPECT_EQ(runSync(std::move(task)), 42);
}

TEST(OverlayRoute, AwaitingTaskResumesWhenTheWindowGoesAwayAndOwnedAreReleasedOnce)
{
    auto w = std::make_unique<Window>();
    auto* route = new BoxRoute(w->layer);
    int released = 0;
    auto* owned = new QObject;
    QObject::connect(owned, &QObject::destroyed, [&] { ++released; });
    route->setOwned({owned});
    route->open();
    auto task = awaitInt(route->outcome());
    // Destroys the window with the route open and the task waiting. The waiting coroutine must end
    // without a value instead of hanging, and the owned object must be deleted exactly once.
    w.reset();
    EXPECT_EQ(runSync(std::move(task)), std::nullopt);
    EXPECT_EQ(released, 1);
}

TEST(OverlayRoute, OwnedObjectDeletedEarlierIsSkipped)
{
    Window w;
    auto* route = new BoxRoute(w.layer);
    auto* owned = new QObject;
    route->setOwned({owned});
    // The route was already told to own this object. If it kept a bare pointer, it would delete
    // the object a second time when it goes.
    delete owned;
    route->open();
    QPointer<BoxRoute> alive(route);
    route->close();
    EXPECT_TRUE(spinUntil([&] { return alive.isNull(); }));
}

TEST(OverlayRoute, TabStaysInsideTheTopRouteAndRoutesStackInOpeningOrder)
{
    Window w;
    auto* lower = new BoxRoute(w.layer);
    lower->open();
    auto* upper = new BoxRoute(w.layer);
    // Gives the upper route a second stop after its edit, so Tab goes edit, second, edit, and
    // Backtab from edit goes round to second.
    auto* second = new QLineEdit(upper->box);
    second->setGeometry(10, 50, 100, 24);
    upper->open();
    EXPECT_EQ(w.layer->openRoutes(), (QList<OverlayRoute*>{lower, upper}));
    EXPECT_TRUE(upper->edit->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(upper->edit->hasFocus()) << "wraps around instead of reaching the page";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(second->hasFocus());

    // Widgets that the page adds later stay under the overlays.
    auto* late = new QWidget(&w.widget);
    late->show();
    QCoreApplication::processEvents();  // the layer hears of the new child
    // Qt keeps sibling widgets in stacking order in this list, the topmost last, so a lower index
    // means further down.
    const auto children = w.widget.children();
    EXPECT_LT(children.indexOf(late), children.indexOf(lower));
    EXPECT_LT(children.indexOf(lower), children.indexOf(upper));

    upper->close();
    EXPECT_TRUE(lower->edit->hasFocus()) << "focus returns to the route below";
    lower->close();
    EXPECT_TRUE(spinUntil([&] { return w.widget.findChildren<BoxRoute*>().isEmpty(); }));
}

TEST(OverlayRoute, RoutesFollowTheWindowSize)
{
    Window w;
    auto* route = new BoxRoute(w.layer);
    route->open();
    w.widget.resize(1000, 700);
    // Checked without processing events: the route must have its new size when resize() returns.
    EXPECT_EQ(route->geometry(), QRect(0, 0, 1000, 700));
    route->close();
}

TEST(OverlayRoute, TheEntranceRepaintsTheRouteAloneAndThePageShowsItsChangesOnceItIsIn)
{
    Window w;
    auto* swatch = new Swatch(&w.widget);
    swatch->setGeometry(200, 100, 80, 80);
    swatch->show();
    // The first paint has to be over before the count is noted, or it would pass for a repaint
    // during the entrance.
    ASSERT_TRUE(spinUntil([&] { return swatch->paints > 0; }));
    // The centre of the swatch: 200 + 40 and 100 + 40. It lies outside the route's box, so only
    // the barrier covers it.
    const QPoint middle(240, 140);
    const int paintsBefore = swatch->paints;

    auto* route = new BoxRoute(w.layer);
    route->open();
    // Frames of the entrance, and a change of the page meanwhile: the page is not painted again.
    swatch->colour = Qt::blue;
    swatch->update();
    // Stops early if the entrance ends, because from then on the page may be painted again and the
    // count may rise.
    for (int frame = 0; frame < 3 && route->progress() < 1; ++frame) {
        route->repaint();
        EXPECT_EQ(swatch->paints, paintsBefore) << "frame " << frame;
        const QColor seen = shownAt(&w.widget, middle);
        // The barrier tints what is behind it, so the channels are compared instead of an exact
        // colour. At its full 0x66 alpha, red comes out near 159 in the red channel and 8 in the
        // blue.
        EXPECT_GT(seen.red(), seen.blue()) << "the page as it stood shows through the barrier, frame " << frame;
    }

    ASSERT_TRUE(spinUntil([&] { return route->progress() >= 1.0 && swatch->paints > paintsBefore; }));
    ASSERT_TRUE(spinUntil([&] {
        const QColor seen = shownAt(&w.widget, middle);
        return seen.blue() > seen.red();
    })) << "the change made during the entrance shows once the route is in";
    route->close();
}
