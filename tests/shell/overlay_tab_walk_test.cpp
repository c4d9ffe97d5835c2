// Every sheet and dialog of the everyday flows, opened in the real workspace: Tab from the control
// that has the focus reaches every control it shows, in the order a reader sees them, and each
// looks different while it has the focus.
#include "overlay_flows.h"

#include "support/focus_look.h"
#include "support/overlay_walk.h"

using namespace workspace_test;

namespace {

class OverlayTabWalk : public OverlayShopTest, public testing::WithParamInterface<Flow> {};
}  // namespace

TEST_P(OverlayTabWalk, TabReachesEveryControlInReadingOrderWithItsFocusLook)
{
    // The section shown after the window, as a user reaches it: a part of its page shown before
    // it had a parent would take the keyboard from the window.
    openShown(Section::dashboard);
    ws().go(GetParam().section);
    ASSERT_TRUE(GetParam().open(*this)) << "the overlay did not open";
    OverlayRoute* route = top();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_TRUE(route->isAncestorOf(QApplication::focusWidget())) << "the opened overlay has the keys";

    const QList<QWidget*> expected = testing_support::controlsInReadingOrder(route);
    ASSERT_FALSE(expected.isEmpty());
    QList<QWidget*> cycle = testing_support::tabCycle(route);
    // A cycle read from the control a reader meets first.
    if (const qsizetype first = cycle.indexOf(expected.first()); first > 0)
        cycle = cycle.mid(first) + cycle.mid(0, first);
    EXPECT_EQ(testing_support::describeStops(cycle).toStdString(),
              testing_support::describeStops(expected).toStdString());
    EXPECT_EQ(cycle, expected);

    EXPECT_EQ(testing_support::stopsWithoutFocusLook(expected, route).join(", ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EverydayFlows, OverlayTabWalk, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });
