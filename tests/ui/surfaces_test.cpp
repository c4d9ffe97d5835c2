/*
 * Checks the building blocks of a screen (form grid, page header, filter bar, figure cards,
 * breadcrumbs, empty state) by their measured geometry and by which optional parts exist. Static
 * calculations and a few properties are tested on bare objects. Where real layout, hovering or
 * clicks matter, the widget is added to a `Host`, which is then shown. Several cases change a
 * widget after it is shown and read its parts again, since accessors such as those for actions,
 * breadcrumbs and the clear button return null while the part is absent. The cases share no state.
 */
#include "ui/tr.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/breadcrumbs.h"
#include "ui/empty_state.h"
#include "ui/filter_bar.h"
#include "ui/form_grid.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/tokens/app_colors.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(FormGrid, ColumnsAndWidths)
{
    // The switch to several columns comes at 420 px, whether two or three are asked for; below
    // that the child takes the whole width.
    EXPECT_EQ(FormGrid::columnsFor(419, 2), 1);
    EXPECT_EQ(FormGrid::childWidthFor(419, 2), 419);
    EXPECT_EQ(FormGrid::columnsFor(420, 2), 2);
    // The gap of 16 px between columns is taken off before dividing: (420 - 16) / 2 = 202 and (600
    // - 16) / 2 = 292. Three columns have two gaps: (500 - 32) / 3 = 156.
    EXPECT_EQ(FormGrid::childWidthFor(420, 2), 202);
    EXPECT_EQ(FormGrid::childWidthFor(600, 2), 292);
    EXPECT_EQ(FormGrid::childWidthFor(500, 3), 156);
    EXPECT_EQ(FormGrid::columnsFor(419, 3), 1);
}

TEST(FormGrid, LaysChildrenOutInRowsWithSpansOnTheirOwn)
{
    auto* a = new QLineEdit;
    auto* b = new QLineEdit;
    auto* notes = new QLineEdit;
    auto* c = new QLineEdit;
    FormGrid grid({a, b, new FormSpan(notes), c}, 2);
    // The height depends on the width, because the number of columns does, so it is asked for the
    // same width that is being set.
    grid.resize(600, grid.heightForWidth(600));
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(a->geometry().x(), 0);
    EXPECT_EQ(a->width(), 292);
    // The second column starts after the first child and one gap: 292 + 16 = 308.
    EXPECT_EQ(b->geometry().x(), 308);
    EXPECT_EQ(b->y(), a->y());
    EXPECT_EQ(notes->width(), 600);
    // `notes` lies inside its FormSpan, so its own y is relative to that wrapper. The wrapper's y
    // is the one comparable with `a`, and it lies one 16 px gap below the first row.
    EXPECT_EQ(notes->parentWidget()->y(), a->y() + a->height() + 16);
    // The child after a span starts the next line.
    EXPECT_EQ(c->x(), 0);
    EXPECT_GT(c->y(), notes->parentWidget()->y());

    // One pixel under the limit, the same grid falls back to a single column and `b` moves below
    // `a`. No child is added or removed for that.
    grid.resize(419, grid.heightForWidth(419));
    QApplication::processEvents();
    EXPECT_EQ(a->width(), 419);
    EXPECT_EQ(b->x(), 0);
    EXPECT_GT(b->y(), a->y());
}

TEST(PageHeader, WithoutActionsKeepsNoGapAndCutsTheTitle)
{
    Host host(QSize(400, 200));
    auto* header = host.add(new PageHeader(u"A very long page title that cannot fit in this narrow window at all"));
    host.show();
    EXPECT_EQ(header->actionsArea(), nullptr);
    EXPECT_EQ(header->breadcrumbs(), nullptr);
    const QStringList lines = header->titleLabel()->visibleLines();
    ASSERT_EQ(lines.size(), 1);
    // U+2026 is the ellipsis: the title is cut on its single line and doesn't wrap.
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
    // The title takes the whole width: no space is held for actions.
    EXPECT_EQ(header->titleLabel()->geometry().right(), header->contentsRect().right());

    // The actions area is created on demand, even when the header is already on screen.
    header->setActions({new AppButton(u"Export", AppButtonVariant::secondary, AppButtonSize::md)});
    ASSERT_NE(header->actionsArea(), nullptr);
    header->setBreadcrumbs({u"Parties", UiText::asIs(QStringLiteral("<Ravi>"))});
    ASSERT_NE(header->breadcrumbs(), nullptr);
    // Breadcrumbs in a header are inert.
    EXPECT_FALSE(header->breadcrumbs()->pressableItem(0)->isInteractive());
    // An empty list removes the breadcrumbs altogether, so a pointer fetched earlier must not be
    // kept across this call.
    header->setBreadcrumbs({});
    EXPECT_EQ(header->breadcrumbs(), nullptr);
}

TEST(PageHeader, ActionsStayWithinSixtyPercentOfTheWindow)
{
    Host host(QSize(500, 300));
    auto* header = host.add(new PageHeader(u"Bills"));
    QList<QWidget*> actions;
    for (int i = 0; i < 5; ++i)
        actions << new AppButton(UiText::asIs(QString("Action number %1").arg(i)), AppButtonVariant::secondary,
                                 AppButtonSize::md);
    header->setActions(actions);
    host.show();
    // 60 percent of the 500 px window is 300.
    EXPECT_LE(header->actionsArea()->width(), 300);
    // They wrap onto more lines instead.
    EXPECT_GT(actions.last()->y(), actions.first()->y());
}

TEST(FilterBar, ClearFiltersOnlyWithAClearAction)
{
    FilterBar bar({new QLineEdit});
    // The button depends on the clear action alone; having a filter in the bar isn't enough.
    EXPECT_EQ(bar.clearButton(), nullptr);

    Host host;
    int cleared = 0;
    auto* withClear = host.add(new FilterBar({new QLineEdit}));
    withClear->setOnClear([&] { ++cleared; });
    host.show();
    ASSERT_NE(withClear->clearButton(), nullptr);
    EXPECT_EQ(withClear->clearButton()->label(), "Clear filters");
    EXPECT_EQ(withClear->clearButton()->variant(), AppButtonVariant::ghost);
    QTest::mouseClick(withClear->clearButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    // Passing null takes the button away again, so it is fetched anew here and not held from
    // before.
    withClear->setOnClear(nullptr);
    EXPECT_EQ(withClear->clearButton(), nullptr);
}

TEST(KpiCard, SameHeightWithOrWithoutCaptionAndArrowOnlyWhenPressable)
{
    Host host;
    auto* plain = host.add(new KpiCard(u"Receivable", UiText::asIs(QStringLiteral("₹12,500")),
                                       AppIcon("account_balance_wallet"), AppColors::info));
    auto* captioned = host.add(
        new KpiCard(u"Payable", UiText::asIs(QStringLiteral("₹2,000")), AppIcon("payments"), AppColors::warning));
    captioned->setCaption(u"3 suppliers");
    host.show();
    // Compares the size hints, so that cards with and without a caption ask for the same height
    // when placed side by side.
    EXPECT_EQ(plain->sizeHint().height(), captioned->sizeHint().height());
    EXPECT_FALSE(plain->showsArrow());
    // Hovering must leave a card without a tap handler unchanged. Only after `setOnTapped` does
    // the same gesture bring the stronger border, together with the arrow.
    hover(plain);
    EXPECT_EQ(plain->currentBorder(), AppColors::border);

    captioned->setOnTapped([] {});
    EXPECT_TRUE(captioned->showsArrow());
    hover(captioned);
    EXPECT_EQ(captioned->currentBorder(), AppColors::borderStrong);
}

TEST(Breadcrumbs, LastItemIsPlainAndOthersReportTheirPosition)
{
    // A single item is also the last one, so it is not pressable even though a callback is given.
    Breadcrumbs single({u"Settings"}, [](int) {});
    EXPECT_EQ(single.chevronCount(), 0);
    EXPECT_EQ(single.pressableItem(0), nullptr);

    Host host;
    QList<int> taps;
    auto* crumbs = host.add(
        new Breadcrumbs({u"Home", u"Parties", UiText::asIs(QStringLiteral("Ravi"))}, [&](int i) { taps << i; }));
    host.show();
    // Chevrons stand between items: three items have two. The clicks below go to 1 and then 0, so
    // the recorded list proves both the positions and their order.
    EXPECT_EQ(crumbs->chevronCount(), 2);
    QTest::mouseClick(crumbs->pressableItem(1), Qt::LeftButton);
    QTest::mouseClick(crumbs->pressableItem(0), Qt::LeftButton);
    EXPECT_EQ(taps, (QList<int>{1, 0}));
    EXPECT_EQ(crumbs->pressableItem(2), nullptr);
}

// In a column narrower than its preferred width the state is as tall as its wrapped lines: a
// title and a message of two lines each show whole, inside the state.
TEST(EmptyState, WrappedLinesInANarrowColumnAreNotCut)
{
    Host host(QSize(260, 600));
    auto* state = host.add(new EmptyState(u"Bills and estimates you create show up here", AppIcon("receipt")));
    state->setMessage(u"Create your first bill to start tracking payments");
    // The stretch takes up the rest of the 600 px column, so the state gets the height it asks for
    // and isn't pulled tall, which could hide lines that don't fit.
    host.layout->addStretch(1);
    host.show();
    QApplication::processEvents();

    for (Tr* label : {state->titleLabel(), state->messageLabel()}) {
        // Whole lines that fit into the label, rounded down. The next check is the stricter one:
        // the label must have at least the height that its text needs at its actual width.
        const int lines = label->height() / label->fontMetrics().lineSpacing();
        EXPECT_GE(lines, 2) << label->text().toStdString();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        const QRect inState(label->mapTo(state, QPoint(0, 0)), label->size());
        EXPECT_TRUE(state->rect().contains(inState)) << label->text().toStdString();
    }
    EXPECT_LE(state->messageLabel()->width(), 360);
}

// A plain bar draws no box, so its first child starts where the bar starts and lines up with
// the field or label above it; a framed bar keeps its inset.
TEST(FilterBar, APlainBarLinesItsChildrenUpWithItsEdge)
{
    Host host(QSize(600, 200));
    auto* first = new AppButton(u"Preview list", AppButtonVariant::primary, AppButtonSize::md);
    auto* bar = host.add(new FilterBar({first, new AppButton(u"Clear", AppButtonVariant::ghost, AppButtonSize::md)}));
    host.layout->addStretch(1);
    host.show();
    EXPECT_EQ(first->mapTo(bar, QPoint(0, 0)).x(), 12);
    bar->setPlain(true);
    // The new margins take effect when the layout runs again, so pending events are handled before
    // the position is read.
    QApplication::processEvents();
    EXPECT_EQ(first->mapTo(bar, QPoint(0, 0)), QPoint(0, 0));
}

TEST(EmptyState, CompactHasLessSpaceAndTextIsPlain)
{
    EmptyState state(u"No parties yet", AppIcon("group"));
    EXPECT_EQ(state.layout()->contentsMargins().top(), 44);
    // Compact halves the vertical margins, 44 to 22, on a state that already exists.
    state.setCompact(true);
    EXPECT_EQ(state.layout()->contentsMargins().top(), 22);
    EXPECT_EQ(state.layout()->contentsMargins().bottom(), 22);
    state.setMessage(UiText::asIs(QStringLiteral("<b>Ravi</b> has no entries")));
    // QLabel's default format detects tags and would render them. Plain text shows a name
    // containing angle brackets exactly as it was typed.
    EXPECT_EQ(state.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(state.messageLabel()->text(), "<b>Ravi</b> has no entries");
}
