// The chart kit: the short rupee text, the axis top, the bar chart's geometry as the pure layout
// gives it, and the painted gauge, bar fill and tooltip.
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/bar_chart.h"
#include "ui/chart_layout.h"
#include "ui/compact_money.h"
#include "ui/gauge_ring.h"
#include "ui/hbar.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The two-series test passes these colours in with its series and then looks for them on the
// laid-out bars.
const QColor kGot = AppColors::success;
const QColor kGave = AppColors::danger;

// Makes one group per value. The index serves as label and tooltip, so group 4 is labelled "4" and
// carries "tip 4", and a test can tell which column it has got. An empty list still gives a
// series, but no groups.
BarChartData oneSeries(QList<double> values)
{
    BarChartData data;
    data.series = {{u"Collected", AppColors::brand}};
    for (int i = 0; i < values.size(); ++i)
        data.groups.append({UiText::asIs(QString::number(i)), {values[i]}, QStringLiteral("tip %1").arg(i)});
    return data;
}

// The labels keep the order of the grid, which runs from the bottom line up, so the first is the
// zero line's.
QStringList gridLabels(const BarChartGeometry& g)
{
    QStringList labels;
    for (const auto& line : g.grid)
        labels.append(line.label);
    return labels;
}

// The animation switch belongs to the whole chart namespace and not to one chart, so it must be
// put back after each test, including one that turns it on midway. With it off, new values are
// drawn at once and pixels can be read straight after a change.
class Charts : public ::testing::Test {
protected:
    void SetUp() override { chart::setAnimationsEnabled(false); }
    void TearDown() override { chart::setAnimationsEnabled(true); }
};

}  // namespace

// The unit follows the value before rounding, so a number just under a seam keeps the smaller unit
// even when it rounds up to the next: 999.5 gives ₹1000 and not ₹1.0k, and 99999 gives ₹100k and
// not ₹1.0L. Thousands carry one decimal below ten thousand (9999 is ₹10.0k) and none from there
// on (12345 is ₹12k). A minus survives when at least a paisa is left, as for -0.4, even if the
// rupees round to 0.
TEST(CompactMoney, ShortTextsAtTheSeams)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "₹0"},
        {-0.0, "₹0"},
        {999.4, "₹999"},
        {999.5, "₹1000"},
        {1000, "₹1.0k"},
        {1250, "₹1.3k"},  // a tie on an exactly stored value rounds away from zero
        {1500, "₹1.5k"},
        {9950, "₹10.0k"},  // 9.95 thousand is an exact decimal tie: away from zero
        {1049.99, "₹1.0k"},
        {-0.004, "₹0"},  // no paise: no sign
        {9999, "₹10.0k"},
        {12345, "₹12k"},
        {99999, "₹100k"},
        {100000, "₹1.0L"},
        {9999999, "₹100.0L"},
        {25000000, "₹2.5Cr"},
        {-2500, "-₹2.5k"},
        {-0.4, "-₹0"},
        {-150000, "-₹1.5L"},
        {std::numeric_limits<double>::quiet_NaN(), "₹0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compactMoney(c.value), QString::fromUtf8(c.text)) << c.value;
}

// The top is the next 1, 2 or 5 times a power of ten, and a value already on such a step stays:
// 2000 would be a step, so 2000.5 goes on to 5000, and 5001 goes to 10000. Zero, negative and
// not-a-number inputs all give 0, which the layout treats as an axis without values.
TEST(ChartAxis, NiceMaximum)
{
    const struct {
        double in;
        double out;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {7, 10},
        {10, 10},
        {120, 200},
        {999, 1000},
        {1000, 1000},
        {1001, 2000},
        {2000.5, 5000},
        {2001, 5000},
        {5000, 5000},
        {5001, 10000},
        {12345, 20000},
        {0.3, 0.5},
        {1e-3, 1e-3},
        {1e6, 1e6},
        {1e15, 1e15},
        {100000, 100000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Steps below one, such as 1e-3, have no exact binary form, so the comparison allows the last
    // few bits to differ.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(chart::niceMax(c.in), c.out) << c.in;
}

TEST(BarChartLayout, WithoutValuesTheAxisIsZeroWithOneLabelAndNoBar)
{
    // No groups, only zeros, and nothing above zero must come out alike. The five grid lines
    // remain, but only the lowest has a text, since the quarters of an axis of 0 would all read
    // ₹0.
    for (const BarChartData& data : {oneSeries({}), oneSeries({0, 0, 0}), oneSeries({-40, 0})}) {
        const BarChartGeometry g = layoutBarChart(data, 660, 14);
        EXPECT_EQ(g.axisMax, 0);
        EXPECT_EQ(gridLabels(g), (QStringList{"₹0", "", "", "", ""}));
        for (const auto& bar : g.bars)
            EXPECT_EQ(bar.rect.height(), 0);
    }
}

// Of the 660 width the axis column takes 60, which leaves 600 for the single group. The four
// quarters of the 2000 axis are 500 apart, or 49.5 pixels of the 198 high plot.
TEST(BarChartLayout, OneGroupOf1500StandsOnAnAxisOf2000)
{
    const BarChartGeometry g = layoutBarChart(oneSeries({1500}), 660, 14);
    EXPECT_EQ(g.axisMax, 2000);
    EXPECT_EQ(g.plotHeight, 198);
    EXPECT_EQ(gridLabels(g), (QStringList{"₹0", "₹500", "₹1.0k", "₹1.5k", "₹2.0k"}));
    // Lines from the bottom edge up by quarters; labels centred on them but kept in the plot.
    EXPECT_EQ(g.grid[0].y, 198);
    EXPECT_EQ(g.grid[2].y, 99);
    EXPECT_EQ(g.grid[4].y, 0);
    EXPECT_EQ(g.grid[4].labelRect.top(), 0);
    EXPECT_EQ(g.grid[0].labelRect.bottom(), 198);
    EXPECT_EQ(g.grid[2].labelRect.center().y(), 99);
    // Labels end 8 pixels before the plot, which starts at 60.
    EXPECT_EQ(g.grid[2].labelRect.right(), 52);

    ASSERT_EQ(g.bars.size(), 1);
    const QRectF bar = g.bars[0].rect;
    // 1500 of 2000 is three quarters of the plot: 0.75 * 198 = 148.5.
    EXPECT_DOUBLE_EQ(bar.height(), 148.5);
    EXPECT_DOUBLE_EQ(bar.bottom(), 198);
    EXPECT_EQ(bar.width(), 34);  // the widest a bar gets
    EXPECT_DOUBLE_EQ(bar.center().x(), 60 + 600 / 2.0);
    EXPECT_EQ(g.bars[0].opacity, 1);
}

// 0.01 on an axis of 10000 would be about 0.0002 pixels high, so a positive value is raised to 2.
// The axis looks at the largest value and not the largest size: -20000 neither stretches it nor
// gets that minimum height.
TEST(BarChartLayout, TinyValuesStayVisibleAndNegativesDrawNothing)
{
    const BarChartGeometry g = layoutBarChart(oneSeries({0.01, 10000, -20000}), 660, 14);
    EXPECT_EQ(g.axisMax, 10000);
    EXPECT_EQ(g.bars[0].rect.height(), 2);
    EXPECT_EQ(g.bars[1].rect.height(), 198);
    EXPECT_EQ(g.bars[2].rect.height(), 0);
}

// Twenty groups still have margins of 4 and the twenty-first brings them down to 1.
TEST(BarChartLayout, ManyGroupsNarrowTheMarginsAndLabelEveryThird)
{
    QList<double> twenty(20, 5), twentyOne(21, 5);
    EXPECT_EQ(layoutBarChart(oneSeries(twenty), 900, 14).columnMargin, 4);

    BarChartData data = oneSeries(twentyOne);
    data.labelEvery = 3;
    const BarChartGeometry g = layoutBarChart(data, 480, 14);
    EXPECT_EQ(g.columnMargin, 1);
    QList<int> labelled;
    for (int i = 0; i < g.columns.size(); ++i)
        if (!g.columns[i].label.isEmpty())
            labelled.append(i);
    EXPECT_EQ(labelled, (QList<int>{0, 3, 6, 9, 12, 15, 18}));
    // Each column keeps its tooltip whether labelled or not.
    EXPECT_EQ(g.columns[4].tooltip, "tip 4");
    // Columns share the width right of the axis column equally.
    EXPECT_DOUBLE_EQ(g.columns[20].rect.right(), 480);
    // 420 pixels over 21 columns are 20 each; less a margin of 1 on both sides the bar is 18 wide,
    // well under the limit of 34.
    EXPECT_DOUBLE_EQ(g.bars[0].rect.width(), 420.0 / 21 - 2);
}

TEST(BarChartLayout, TwoSeriesShareTheColumnAndHighlightLastFadesTheRest)
{
    BarChartData data;
    data.series = {{u"You got", kGot}, {u"You gave", kGave}};
    data.groups = {{u"Mon", {100, 50}, {}}, {u"Tue", {200}, {}}, {u"Wed", {40, 80}, {}}};
    data.highlightLast = true;
    // 3 columns of 40: 32 inside the margins, two shares of 16 with 1 on each side.
    const BarChartGeometry g = layoutBarChart(data, 180, 14);
    // Bars come group by group with the series in order inside each, so a bar's index is group * 2
    // + series. A missing value still takes its place; otherwise the indexes after it would shift.
    ASSERT_EQ(g.bars.size(), 6);
    // The plot starts at 60, then come the margin of 4 and the gap of 1, so the bar starts at 65
    // and the next one a share of 16 later, at 81. The axis top is 200, so 100 is half of 198.
    EXPECT_EQ(g.bars[0].rect, QRectF(65, 198 - 99, 14, 99));
    EXPECT_EQ(g.bars[1].rect.left(), 81);
    EXPECT_EQ(g.bars[1].color, kGave);
    // "Tue" lacks its second value: 0, nothing drawn.
    EXPECT_EQ(g.bars[3].rect.height(), 0);
    // Fading goes by group and not by series: both bars of "Wed" stay solid, those of the groups
    // before it fade.
    EXPECT_EQ(g.bars[0].opacity, chart::fadedOpacity);
    EXPECT_EQ(g.bars[2].opacity, chart::fadedOpacity);
    EXPECT_EQ(g.bars[4].opacity, 1);
    EXPECT_EQ(g.bars[5].opacity, 1);

    data.highlightLast = false;
    for (const auto& bar : layoutBarChart(data, 180, 14).bars)
        EXPECT_EQ(bar.opacity, 1);
}

TEST_F(Charts, BarHeightsEaseToNewValuesUnlessAnimationsAreOff)
{
    Host host;
    auto* chart = host.add(new BarChart);
    chart->setData(oneSeries({1000}));
    host.show();
    EXPECT_EQ(chart->shownGeometry().bars[0].rect.height(), 198);

    chart::setAnimationsEnabled(true);
    // 500 fills its own axis of 500 just as 1000 filled the axis of 1000, so the height stays 198
    // and the next change starts from a known place.
    chart->setData(oneSeries({500, 0}));  // a full bar still: nothing to ease
    chart->setData(oneSeries({250, 0}));  // half of an axis of 500
    // Read before the event loop runs again, so the bar has to be still on its way from 198 down
    // to 99.
    const qreal midway = chart->shownGeometry().bars[0].rect.height();
    EXPECT_GT(midway, 99);
    EXPECT_LE(midway, 198);
    // The easing needs a running event loop to advance, and it must end on exactly 99.
    EXPECT_TRUE(testing_support::spinUntil([&] { return chart->shownGeometry().bars[0].rect.height() == 99; },
                                           std::chrono::milliseconds(2000)));

    chart::setAnimationsEnabled(false);
    chart->setData(oneSeries({100, 0}));
    EXPECT_EQ(chart->shownGeometry().bars[0].rect.height(), 198);
}

TEST_F(Charts, AColumnShowsItsTooltipSoonAfterThePointerRests)
{
    Host host(QSize(700, 300));
    auto* chart = host.add(new BarChart);
    BarChartData data = oneSeries({10, 20});
    data.groups[1].tooltip = QStringLiteral("5 Mar 2026\nCollected: <₹20>");
    chart->setData(data);
    host.show();
    const BarChartGeometry g = chart->shownGeometry();
    // The hovered column changes with the move itself, while the tooltip waits for a delay; hence
    // it must be absent right after the move and present within 600 ms.
    QTest::mouseMove(chart, g.columns[1].rect.center().toPoint());
    EXPECT_EQ(chart->hoveredColumn(), 1);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(testing_support::spinUntil([] { return QToolTip::isVisible(); }, std::chrono::milliseconds(600)));
    // Plain text: the angle brackets are shown, never read as markup.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;₹20&gt;"))) << QToolTip::text().toStdString();
    // Qt has one tooltip for the whole application, so it is taken down before another test looks
    // for one.
    QToolTip::hideText();
}

TEST_F(Charts, GaugeRingHoldsItsArcBetweenEmptyAndFull)
{
    Host host;
    // Only the arc is limited to the range 0 to 1; the figure in the middle keeps the text it was
    // given, even "-8%" or "170%".
    auto* empty = host.add(new GaugeRing(-0.2, UiText::asIs("-8%"), u"margin", 132, AppColors::danger));
    auto* full = host.add(new GaugeRing(1.7, UiText::asIs("170%"), u"margin", 132, AppColors::success));
    host.show();
    EXPECT_EQ(empty->shownFraction(), 0);
    EXPECT_EQ(full->shownFraction(), 1);
    EXPECT_EQ(empty->centerLabel()->text(), "-8%");
    EXPECT_EQ(full->centerLabel()->text(), "170%");
    // The ring's right edge, a quarter of the way round from the top.
    const QPoint right(132 - 6, 66);
    EXPECT_EQ(pixelAt(empty, right).rgb(), AppColors::surfaceMuted.rgb());
    EXPECT_EQ(pixelAt(full, right).rgb(), AppColors::success.rgb());

    // The arc runs clockwise from the top and reaches the right edge at 0.25. The extra 0.05
    // carries it clearly past the sampled pixel.
    empty->setValue(0.25 + 0.05);
    EXPECT_EQ(pixelAt(empty, right).rgb(), AppColors::danger.rgb());
    // The left half stays track up to three quarters.
    EXPECT_EQ(pixelAt(empty, QPoint(6, 66)).rgb(), AppColors::surfaceMuted.rgb());
}

// The fill is the value over the maximum, held between 0 and 1: 900 of 600 would be 1.5 and gives
// 1. A maximum of 0 gives an empty bar, whatever the value.
TEST_F(Charts, HBarFillsItsShareOfTheTrack)
{
    Host host;
    auto* none = host.add(new HBar(UiText::asIs("Ravi"), 500, 0, "₹500", AppColors::success));
    auto* over = host.add(new HBar(UiText::asIs("Sita"), 900, 600, "₹900", AppColors::warning));
    auto* half = host.add(new HBar(UiText::asIs("Asha"), 300, 600, "₹300", AppColors::warning));
    host.show();
    EXPECT_EQ(none->fillFraction(), 0);
    EXPECT_EQ(over->fillFraction(), 1);
    EXPECT_EQ(half->fillFraction(), 0.5);
    // Turns a share of the track's width into a pixel at mid-height. The half-full bar is sampled
    // at 0.25 and 0.75, well away from the edge of its fill at 0.5.
    const auto at = [](HBar* bar, qreal share) {
        const QRectF track = bar->trackRect();
        return QPoint(int(track.left() + track.width() * share), int(track.center().y()));
    };
    EXPECT_EQ(pixelAt(none, at(none, 0.1)).rgb(), AppColors::surfaceMuted.rgb());
    EXPECT_EQ(pixelAt(over, at(over, 0.95)).rgb(), AppColors::warning.rgb());
    EXPECT_EQ(pixelAt(half, at(half, 0.25)).rgb(), AppColors::warning.rgb());
    EXPECT_EQ(pixelAt(half, at(half, 0.75)).rgb(), AppColors::surfaceMuted.rgb());
}
