// Where the keyboard focus goes as sheets, dialogs and pages open and close, and that nothing
// behind a modal overlay takes it.
#include "support/focus_look.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"

#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/focus_rule.h"
#include "ui/overlay_route.h"
#include "ui/page_route.h"
#include "ui/side_sheet.h"
#include "ui/tokens/app_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using testing_support::runSync;
using testing_support::spin;
using testing_support::spinUntil;
using namespace std::chrono_literals;

namespace {

// The name becomes both the label and the object name, which is what focusName() is compared with
// later. The default action is a lambda that does nothing, not an empty std::function: a test
// below calls setOnPressed({}) to take a button's action away, and that is a different state.
AppButton* button(
    const QString& name, AppButtonVariant variant, std::function<void()> action = [] {})
{
    auto* b = new AppButton(UiText::asIs(name), variant, AppButtonSize::md);
    b->setObjectName(name);
    b->setOnPressed(std::move(action));
    return b;
}

// A body with a label above one text field named "field".
QWidget* formBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new QLabel(QStringLiteral("Name")));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("field"));
    column->addWidget(field);
    return body;
}

// The builder runs after this function has returned, so it holds its own copy of the list. It
// makes new buttons at each call, in the order given.
SideSheetOptions footer(QList<std::pair<QString, AppButtonVariant>> buttons)
{
    SideSheetOptions options;
    options.actionsBuilder = [buttons](QWidget*) {
        QList<QWidget*> made;
        for (const auto& [name, variant] : buttons)
            made << button(name, variant);
        return made;
    };
    return options;
}

// Routes are listed in opening order, so the last one is on top. Gives null when nothing is open.
OverlayRoute* topRoute(const MainWindow& w)
{
    const auto open = w.layer->openRoutes();
    return open.isEmpty() ? nullptr : open.last();
}

// The placeholder keeps "nothing has the focus" apart from a focused widget that has no object
// name, which gives an empty string.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// Looks through the widget tree instead of asking the layer, because a closed route remains a
// child of the window until its exit has ended and it is deleted.
bool routesGone(const MainWindow& w)
{
    return w.widget.findChildren<OverlayRoute*>().isEmpty();
}

// The main window with a button of the page that opens things and holds the focus.
struct Page : MainWindow {
    Page()
    {
        opener = button(QStringLiteral("opener"), AppButtonVariant::secondary);
        opener->setParent(&widget);
        opener->setGeometry(20, 20, 120, 34);
        // A widget is hidden after setParent(), and a hidden widget cannot take the focus at once,
        // so showing it has to come before setFocus().
        opener->show();
        opener->setFocus(Qt::TabFocusReason);
    }
    // A child of the window's widget, which deletes it. A test that deletes it sooner must not use
    // this pointer afterwards.
    AppButton* opener;
};

}  // namespace

// Runs every kind of overlay through the same steps in a window of its own: open from the focused
// opener, check who got the focus, close, check that the opener has it back. The last check is
// made twice, right after close() and again when the route object is gone, so neither the exit
// animation nor the deletion may move the focus.
TEST(FocusRule, AnOpenedOverlayFocusesItsFirstFieldElseItsPrimaryActionAndHandsTheFocusBackOnClose)
{
    struct Case {
        const char* kind;
        std::function<void(QWidget* context)> open;
        // Object name of the widget that should get the focus. Empty marks the confirmation, whose
        // button is not built here and has no name to compare, so the test knows it by its label.
        QString focused;
    };
    const Case cases[] = {
        {"sheet with a field",
         [](QWidget* c) {
             openSideSheet(
                 c, [](QWidget*) { return formBody(); }, u"Sheet", 480,
                 footer({{"cancel", AppButtonVariant::secondary}, {"save", AppButtonVariant::primary}}));
         },
         "field"},
        {"sheet without a field",
         [](QWidget* c) {
             // A label takes no focus, so the rule has to fall back on the footer. "cancel" stands
             // before "save" there, so a rule that took the first button instead of the primary
             // one would fail.
             openSideSheet(
                 c, [](QWidget*) { return new QLabel("Saved"); }, u"Sheet", 480,
                 footer({{"cancel", AppButtonVariant::secondary}, {"save", AppButtonVariant::primary}}));
         },
         "save"},
        {"dialog with a field",
         [](QWidget* c) {
             AppDialogOptions options;
             options.actions = {button("ok", AppButtonVariant::primary)};
             openAppDialog(c, formBody(), u"Dialog", 420, options);
         },
         "field"},
        {"confirmation (its confirming button)",
         [](QWidget* c) {
             (void)showConfirmDialog(c, {u"Delete?", u"Gone for good.", u"Delete", true});
         },
         ""},
        {"page", [](QWidget* c) { openPageRoute(c, formBody()); }, "field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Page w;
        // If the opener did not have the focus now, the checks that it comes back would prove
        // nothing.
        ASSERT_TRUE(w.opener->hasFocus());
        c.open(w.opener);
        OverlayRoute* route = topRoute(w);
        ASSERT_NE(route, nullptr);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The name alone is not enough: the focus must also lie within the route that was just
        // opened.
        EXPECT_TRUE(route->isAncestorOf(focus));
        if (c.focused.isEmpty()) {
            auto* confirm = qobject_cast<AppButton*>(focus);
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->label(), "Delete");
        } else {
            EXPECT_EQ(focusName(), c.focused);
        }
        route->close();
        EXPECT_TRUE(w.opener->hasFocus()) << "back to what opened it, at once";
        ASSERT_TRUE(spinUntil([&] { return routesGone(w); }));
        EXPECT_TRUE(w.opener->hasFocus());
    }
}

// Both rounds share one window, with the key round first, so the second also shows that a click
// switches the ring off again after a key had switched it on.
TEST(FocusRule, AButtonFocusedByTheRuleShowsItsRingOnlyAfterAKey)
{
    Page w;
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "after a key" : "after a click");
        if (key)
            QTest::keyClick(w.opener, Qt::Key_Shift);
        else
            QTest::mouseClick(w.opener, Qt::LeftButton);
        openSideSheet(
            w.opener, [](QWidget*) { return new QLabel("Saved"); }, u"Sheet", 480,
            footer({{"done", AppButtonVariant::primary}}));
        auto* done = qobject_cast<AppButton*>(QApplication::focusWidget());
        ASSERT_NE(done, nullptr);
        // focused() tells whether the ring shows, not who has the keyboard focus: "done" is the
        // focus widget in both rounds, yet the value is true only in the first.
        EXPECT_EQ(done->focused(), key);
        topRoute(w)->close();
        ASSERT_TRUE(spinUntil([&] { return routesGone(w); }));
    }
}

// Takes away the widget the focus would return to, once on each level. The dialog then falls back
// on the sheet below it, and the sheet, with no overlay left underneath, on the home widget set on
// the layer.
TEST(FocusRule, WhenTheOpenerIsGoneTheFocusGoesToTheOverlayUnderneathElseToThePageContent)
{
    Page w;
    auto* home = new QLineEdit(&w.widget);
    home->setObjectName(QStringLiteral("home"));
    home->setGeometry(20, 80, 200, 24);
    home->show();
    // This is the last resort for the focus, used at the end when the opener has been deleted and
    // no route is left open.
    w.layer->setHome(home);

    openSideSheet(w.opener, [](QWidget*) { return formBody(); }, u"Lower", 480, {});
    OverlayRoute* lower = topRoute(w);
    // A dialog opened from a button of the sheet that then goes away.
    auto* inner = button(QStringLiteral("inner"), AppButtonVariant::secondary);
    inner->setParent(lower->findChild<SideSheet*>()->body());
    inner->show();
    inner->setFocus();
    openAppDialog(inner, formBody(), u"Upper", 420, {});
    ASSERT_EQ(w.layer->openRoutes().size(), 2);
    // Deleted before the dialog closes, so that at close() the widget which opened it no longer
    // exists.
    delete inner;
    topRoute(w)->close();
    EXPECT_EQ(focusName(), "field");
    // Sheet and dialog each contain a field named "field", so the name check above would also pass
    // for the closing dialog. Only the ancestor check tells the two apart.
    EXPECT_TRUE(lower->isAncestorOf(QApplication::focusWidget())) << "the sheet's own first field";

    delete w.opener;
    lower->close();
    EXPECT_EQ(focusName(), "home");
}

TEST(FocusRule, NothingBehindAModalSheetTakesTheFocus)
{
    Page w;
    AppButton* save = nullptr;
    SideSheetOptions options;
    // The builder stores the button in the test's variable, which is how the test can reach it
    // once the sheet has been built.
    options.actionsBuilder = [&save](QWidget*) {
        save = button(QStringLiteral("save"), AppButtonVariant::primary);
        return QList<QWidget*>{save};
    };
    bool closed = false;
    // Closing with Esc gives no value, so the handler ignores its argument and only notes that the
    // task has ended.
    QCoro::connect(showSideSheet<int>(
                       w.opener, [](QWidget*) { return formBody(); }, u"Sheet", 480, options),
                   &w.widget, [&](auto) { closed = true; });
    OverlayRoute* sheet = topRoute(w);
    // Seven presses go well past the one field and one button supplied here, to try the
    // wrap-around as well as the first steps.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << "Tab " << i + 1;
    }
    // The focused button loses its action while it saves (it drops the focus): the focus comes
    // back into the sheet, never to the page, and Esc still closes the sheet.
    save->setFocus(Qt::TabFocusReason);
    save->setOnPressed({});
    // There may be no focus widget for a moment after the button drops the focus, and the Esc
    // below needs one to be sent to.
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(focusName(), "field");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return closed; }));
}

// The form page holds the field and the second page only a label, so after the swap the rule must
// turn from fields to buttons. Both primary buttons exist from the start, and being visible
// decides which one counts.
TEST(FocusRule, ASheetThatSwapsToItsSavedPanelFocusesThePanelsPrimaryButton)
{
    Page w;
    QStackedWidget* pages = nullptr;
    AppButton* save = nullptr;
    AppButton* done = nullptr;
    SideSheetOptions options;
    options.actionsBuilder = [&](QWidget*) {
        save = button(QStringLiteral("save"), AppButtonVariant::primary);
        done = button(QStringLiteral("done"), AppButtonVariant::primary);
        done->hide();
        // The secondary button comes first, so taking the first button of the footer would give
        // "another" and fail the test.
        return QList<QWidget*>{button(QStringLiteral("another"), AppButtonVariant::secondary), save, done};
    };
    bool closed = false;
    QCoro::connect(showSideSheet<int>(
                       w.opener,
                       [&](QWidget*) {
                           pages = new QStackedWidget;
                           pages->addWidget(formBody());
                           pages->addWidget(new QLabel(QStringLiteral("Saved")));
                           return pages;
                       },
                       u"Sheet", 480, options),
                   &w.widget, [&](auto) { closed = true; });
    save->setFocus(Qt::TabFocusReason);
    // Saved: the form gives way to the panel, "Save" to "Done".
    pages->setCurrentIndex(1);
    // Called while "save" is still visible and "done" still hidden. A choice made on the spot
    // could not be "done", so the test lets the swap finish and then waits for the focus to
    // settle.
    refocusOverlay(pages);
    save->hide();
    done->show();
    EXPECT_TRUE(spinUntil([&] { return done->hasFocus(); })) << focusName().toStdString();
    QTest::keyClick(done, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return closed; }));
}

// The field wins over whatever buttons remain, as it does on opening. There is no wait before the
// check: the focus must have moved by the time hide() returns.
TEST(FocusRule, AFocusedControlThatIsHiddenHandsTheFocusOnByTheRuleNotToTheCloseButton)
{
    Page w;
    openSideSheet(
        w.opener, [](QWidget*) { return formBody(); }, u"Sheet", 480,
        footer({{"another", AppButtonVariant::secondary}}));
    auto* another = topRoute(w)->findChild<AppButton*>(QStringLiteral("another"));
    another->setFocus(Qt::TabFocusReason);
    another->hide();
    EXPECT_EQ(focusName(), "field");
}

// A key meant for what the program just closed or opened does not act on the control it moved
// the focus to: Enter and Space wait for the grace, on the program's clock; typing does not.
class ActivationGrace : public ::testing::Test {
protected:
    // Each test gets a new fixture and so installs its own doubles. From here on the clock moves
    // only when a test calls step().
    void SetUp() override { doubles = testing_support::installPlatformDoubles(); }
    // Moves relative to the clock's present time, so steps add up, and a negative step sets it
    // back.
    void step(std::chrono::milliseconds by) { doubles.clock->set(doubles.clock->now().addMSecs(by.count())); }
    testing_support::PlatformDoubles doubles;
};

// Elapsed time is counted from each give(). The press counter goes 0 through the held keys, 1 with
// the click, 2 at the end of the grace, 3 after the clock is set back and 4 after the user's own
// refocus.
TEST_F(ActivationGrace, EnterAndSpaceWaitOnTheControlTheProgramFocusedUntilTheGraceHasPassed)
{
    Page w;
    int presses = 0;
    AppButton* target = button(QStringLiteral("target"), AppButtonVariant::primary, [&] { ++presses; });
    target->setParent(&w.widget);
    target->setGeometry(20, 80, 120, 34);
    target->show();

    focus_rule::give(target);
    ASSERT_TRUE(target->hasFocus());
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Space);
    // The keypad's Enter has a key code of its own, apart from Return, and must be held as well.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    step(focus_rule::kActivationGrace - 1ms);
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(presses, 0) << "held for the grace";
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(presses, 1) << "a click is never held";
    // The two steps now add up to the grace exactly: all but 1 ms, then 1 ms. The next key acts,
    // so the hold ends when the elapsed time equals the grace, not after it.
    step(1ms);
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(presses, 2) << "the grace has passed";

    // A clock set back holds nothing.
    focus_rule::give(target);
    // The clock now reads one second before give(). A bare "elapsed is less than the grace" would
    // take -1 s for held and could block the key until the clock caught up.
    step(-1s);
    QTest::keyClick(target, Qt::Key_Space);
    EXPECT_EQ(presses, 3);

    // The user moving the focus away and back has chosen it.
    focus_rule::give(target);
    QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_FALSE(target->hasFocus());
    target->setFocus(Qt::TabFocusReason);
    // The clock has not moved since give(), so the key gets through only because the user's own
    // focus change ended the hold.
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(presses, 4);
}

// The clock stands still throughout, so every key arrives within the grace. The text contains a
// space on purpose: the same key that is held on a button must be typed into a field.
TEST_F(ActivationGrace, AFieldTheProgramFocusedTakesTypingAndEnterAtOnce)
{
    Page w;
    auto* field = new QLineEdit(&w.widget);
    field->setGeometry(20, 80, 200, 30);
    field->show();
    int submitted = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++submitted; });
    focus_rule::give(field);
    QTest::keyClicks(field, QStringLiteral("12 kg"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("12 kg"));
    EXPECT_EQ(submitted, 1);
}

// The opener that takes the focus back from a closing sheet waits; a confirmation the user's own
// press asks for confirms on Enter at once, and one that opens by itself waits like anything else.
TEST_F(ActivationGrace, TheOpenerWaitsAfterItsSheetClosesAndAConfirmationAskedByAPressAnswersAtOnce)
{
    Page w;
    // No task exists until the opener is pressed. It is kept out here because it outlives the
    // press handler, and runSync() later takes it over.
    std::optional<QCoro::Task<bool>> asking;
    int asked = 0;
    w.opener->setOnPressed([&] {
        ++asked;
        asking.emplace(showConfirmDialog(w.opener, {u"Delete?", u"Gone for good.", u"Delete", true}));
    });
    openSideSheet(
        w.opener, [](QWidget*) { return new QLabel("Saved"); }, u"Sheet", 480,
        footer({{"done", AppButtonVariant::primary}}));
    topRoute(w)->close();
    ASSERT_TRUE(w.opener->hasFocus());
    QTest::keyClick(w.opener, Qt::Key_Return);
    EXPECT_EQ(asked, 0) << "the key was meant for the sheet";
    // Counted from the moment the closing sheet gave the focus back to the opener.
    step(focus_rule::kActivationGrace);
    QTest::keyClick(w.opener, Qt::Key_Return);
    ASSERT_EQ(asked, 1);
    QWidget* confirm = QApplication::focusWidget();
    ASSERT_TRUE(topRoute(w) && topRoute(w)->isAncestorOf(confirm));
    // No time has passed since the dialog opened. The key acts at once because the dialog was
    // asked for from inside the opener's press handler.
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_TRUE(runSync(std::move(*asking))) << "confirmed at once";
    EXPECT_TRUE(w.opener->hasFocus());
    // The confirmation has closed and returned the focus to the opener with the clock unmoved, so
    // this key falls into a new grace. Without the hold it would open a second confirmation.
    QTest::keyClick(w.opener, Qt::Key_Return);
    EXPECT_EQ(asked, 1) << "the confirmation's key does not ask again";

    ASSERT_TRUE(spinUntil([&] { return routesGone(w); }));
    // The same call as in the handler, but made from the test body with no press under way. The
    // opener serves only as its context.
    auto byItself = showConfirmDialog(w.opener, {u"Delete?", u"Gone for good.", u"Delete", true});
    confirm = QApplication::focusWidget();
    ASSERT_TRUE(topRoute(w) && topRoute(w)->isAncestorOf(confirm));
    QTest::keyClick(confirm, Qt::Key_Return);
    // Had the key been accepted, the dialog would have closed and no route would be open.
    EXPECT_NE(topRoute(w), nullptr) << "opened by the program, it waits";
    step(focus_rule::kActivationGrace);
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_TRUE(runSync(std::move(byItself)));
}

TEST(AppButton, APrimaryButtonsFocusOutlineShowsAgainstItsFill)
{
    Host host;
    auto* other = host.add(button(QStringLiteral("other"), AppButtonVariant::secondary));
    auto* primary = host.add(button(QStringLiteral("Save"), AppButtonVariant::primary));
    host.show();
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing_support::focusLookSettled(other));
    const QImage rest = primary->grab().toImage();
    // Moving by Tab matters: the focus has to arrive by key for the ring to be shown.
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(primary->focused());
    ASSERT_TRUE(testing_support::focusLookSettled(primary));  // the 90 ms change has ended
    const QImage ring = primary->grab().toImage();
    const int y = rest.height() / 2;
    const qreal dpr = ring.devicePixelRatio();
    const auto at = [&](const QImage& image, int x) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // At rest the edge is the fill; focused, the 2 px outline is brand, then a surface ring parts
    // it from the brand fill.
    EXPECT_EQ(at(rest, 1), AppColors::brand);
    EXPECT_EQ(at(rest, 3), AppColors::brand);
    EXPECT_EQ(at(ring, 1), AppColors::brand);
    // This is the column that tells the two states apart. Columns 1 and 6 are brand coloured in
    // the focused image too, so they would match a button without any ring.
    EXPECT_EQ(at(ring, 3), AppColors::surface);
    EXPECT_EQ(at(ring, 6), AppColors::brand);
}
