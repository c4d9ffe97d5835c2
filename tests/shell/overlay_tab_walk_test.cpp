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

    // Again with toasts coming and going on the way: none is a stop and none shifts one. The
    // walk without them, first, as the overlay is now (a step the walk confirmed may be
    // pressable now).
    const QList<QWidget*> now = testing_support::controlsInReadingOrder(route);
    now.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> withToasts = testing_support::tabCycle(route, 80, [route](int i) {
        if (i % 3 == 0)
            AppToast::success(route, UiText::asIs(QStringLiteral("Saved %1").arg(i)));
        if (i % 3 == 2 && !AppToast::items().isEmpty())
            AppToast::dismiss(AppToast::items().first().id);
    });
    if (const qsizetype first = withToasts.indexOf(now.first()); first > 0)
        withToasts = withToasts.mid(first) + withToasts.mid(0, first);
    EXPECT_EQ(testing_support::describeStops(withToasts).toStdString(),
              testing_support::describeStops(now).toStdString());
}

INSTANTIATE_TEST_SUITE_P(EverydayFlows, OverlayTabWalk, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

namespace {

class OverlayFocusReturn : public OverlayShopTest {};

}  // namespace

// A reload while the bill's sheet is open (a payment recorded, a notice's reload, each with its
// toast) rebuilds its body: the focused button keeps the focus and Tab keeps the reading order.
// The rebuilt buttons once came last in the chain, after the footer, so that six Tabs from Record
// payment reached Duplicate instead of Download PDF.
TEST_F(OverlayFocusReturn, AReloadUnderTheBillSheetKeepsItsFocusAndTabOrder)
{
    openShown(Section::dashboard);
    ws().go(Section::bills);
    ASSERT_TRUE(openFirstRow("documentsTable") && opened(0));
    OverlayRoute* route = top();
    // Names only: the reload replaces the widgets.
    const std::string before =
        testing_support::describeStops(testing_support::controlsInReadingOrder(route)).toStdString();
    ASSERT_TRUE(tabTo(QStringLiteral("detailDownloadPdf")));
    runSync(ws().store()->refresh());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), "detailDownloadPdf");
    EXPECT_TRUE(route->isAncestorOf(focus) && focus->isVisible());

    const QList<QWidget*> expected = testing_support::controlsInReadingOrder(route);
    EXPECT_EQ(testing_support::describeStops(expected).toStdString(), before);
    QList<QWidget*> cycle = testing_support::tabCycle(route);
    if (const qsizetype first = cycle.indexOf(expected.first()); first > 0)
        cycle = cycle.mid(first) + cycle.mid(0, first);
    EXPECT_EQ(testing_support::describeStops(cycle).toStdString(),
              testing_support::describeStops(expected).toStdString());
}

// Saved, the stock dialog hands the focus back to the button that opened it, as Esc does, though
// the save's reload rebuilt the product's sheet and that button with it.
TEST_F(OverlayFocusReturn, TheStockDialogGivesTheFocusBackToItsOpenerAfterSaveAsAfterEsc)
{
    serve("PATCH", "/products/" + remoteId(4) + "/stock", FakeResponse::ok(QJsonObject()));
    openShown(Section::dashboard);
    ws().go(Section::search);
    ASSERT_TRUE(openResult("products", 4));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "Esc");
        ASSERT_TRUE(press("productDetailStockIn") && opened(1));
        if (save) {
            // The service's stock after the movement, which the reload brings.
            QJsonObject rice = lists["/products"].at(0).toObject();
            rice["stock"] = 12;
            lists["/products"] = QJsonArray{rice};
            key(Qt::Key_2);
            key(Qt::Key_Return);
        } else {
            key(Qt::Key_Escape);
        }
        ASSERT_TRUE(spinUntil([&] { return layer()->openRoutes().size() == 1; }));
        // Once the save's reload, if it comes after the close, has rebuilt the sheet.
        spinUntil([] {
            return QApplication::focusWidget() &&
                QApplication::focusWidget()->objectName() == QLatin1String("productDetailStockIn");
        });
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the focus is on nothing";
        EXPECT_EQ(testing_support::describeStop(focus).toStdString(), "productDetailStockIn");
        EXPECT_TRUE(focus->isVisible());
        EXPECT_TRUE(top()->isAncestorOf(focus));
    }
    EXPECT_EQ(ws().store()->productFor(remoteId(4))->stock, 12) << "the save reached the service";
}
