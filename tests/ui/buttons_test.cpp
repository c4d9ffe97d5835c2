/*
 * Checks how buttons react to keys, pointer and focus, and which colours they show. Interactive
 * carries the shared behaviour: with no action set it shows no hover or press and takes no focus,
 * and AppButton, which derives from it, acts the same while loading. Behaviour is tested with
 * events sent to controls in a shown Host window. AppButton's colours are mostly tested through
 * lookFor(), which turns a variant and a set of state flags into a look without a widget.
 */
#include "ui/app_button.h"
#include "support/shown_window.h"
#include "ui/app_icon_button.h"
#include "ui/count_badge.h"
#include "ui/interactive.h"
#include "ui/tokens/app_colors.h"

#include <gtest/gtest.h>

namespace {

// One key press and whether it must run the button's action.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool activates;
};

}  // namespace

TEST(Interactive, EnterAndSpaceActivateOnlyWithoutModifiers)
{
    // Qt marks keys of the number pad with KeypadModifier, so the pad's Enter arrives with it and
    // must still activate. It does not excuse other modifiers: together with Control the key is
    // ignored.
    const KeyCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Space, Qt::ShiftModifier, false},
        {Qt::Key_Space, Qt::AltModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const KeyCase& c : cases) {
        // A new window and button for each case, so that neither focus nor the tap count carries
        // over.
        Host host;
        int taps = 0;
        auto* button = host.add(new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md));
        button->setOnPressed([&] { ++taps; });
        host.show();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_EQ(taps, c.activates ? 1 : 0) << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
}

TEST(Interactive, WithoutAnActionHandsNoStateAndTakesNoFocus)
{
    Host host;
    auto* plain = host.add(new Interactive);
    // A bare Interactive has no content to take a size from, and the pointer needs an area to hit.
    plain->setFixedSize(40, 40);
    host.show();
    hover(plain);
    // Pressed and not yet released, so that pressed() is read while the mouse button is down. The
    // release below ends the gesture before the real click.
    QTest::mousePress(plain, Qt::LeftButton);
    EXPECT_FALSE(plain->hovered());
    EXPECT_FALSE(plain->pressed());
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(plain->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(plain, Qt::LeftButton);

    // Stored hover comes back only once an action is given.
    int taps = 0;
    plain->setOnTap([&] { ++taps; });
    // No second hover() is sent: the pointer was noted while there was no action, and setting one
    // makes it count.
    EXPECT_TRUE(plain->hovered());
    EXPECT_EQ(plain->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(Interactive, AClickDoesNotFocusButTabDoes)
{
    Host host;
    auto* first = host.add(new AppButton(u"First", AppButtonVariant::secondary, AppButtonSize::md));
    auto* second = host.add(new AppButton(u"Second", AppButtonVariant::secondary, AppButtonSize::md));
    int taps = 0;
    first->setOnPressed([&] { ++taps; });
    second->setOnPressed([&] { ++taps; });
    host.show();

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Two separate things: hasFocus() is Qt's keyboard focus, focused() is whether the control
    // shows the focus look. A click gives neither.
    EXPECT_FALSE(second->hasFocus());
    EXPECT_FALSE(second->focused());
    EXPECT_EQ(second->look().borderWidth, 1);

    QTest::keyClick(&host.window, Qt::Key_Tab);
    // The Tab is sent to the window, and either button may be the one to receive focus, so the
    // test goes on with the one that did. The assertion stops it if neither has focus.
    Interactive* withFocus = first->hasFocus() ? static_cast<Interactive*>(first) : second;
    ASSERT_TRUE(withFocus->hasFocus());
    EXPECT_TRUE(withFocus->focused());
    auto* focusedButton = static_cast<AppButton*>(withFocus);
    EXPECT_EQ(focusedButton->look().border, AppColors::brand);
    EXPECT_EQ(focusedButton->look().borderWidth, 2);

    // Pointer use hides the focus look again.
    QTest::mouseClick(focusedButton, Qt::LeftButton);
    // This is about the look alone; whether the button still has keyboard focus is not checked.
    EXPECT_FALSE(focusedButton->focused());
}

TEST(AppButton, DisabledAndLoadingButtonsIgnoreActivation)
{
    Host host;
    int taps = 0;
    // Never given an action, which is what disables it. The other button has one, so its silence
    // below comes from loading.
    auto* disabled = host.add(new AppButton(u"Delete", AppButtonVariant::danger, AppButtonSize::md));
    auto* loading = host.add(new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md));
    loading->setOnPressed([&] { ++taps; });
    loading->setLoading(true);
    host.show();
    for (AppButton* b : {disabled, loading}) {
        QTest::mouseClick(b, Qt::LeftButton);
        // QTest sends the keys straight to the button, so they arrive even though its NoFocus
        // policy keeps it out of the Tab order.
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Return);
        QTest::keyClick(b, Qt::Key_Space);
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(b->focused());
        hover(b);
        EXPECT_FALSE(b->hovered());
    }
    EXPECT_EQ(taps, 0);

    // The action set before loading works again without being set anew. A total of exactly 1 also
    // shows that the clicks and keys ignored earlier were not saved up.
    loading->setLoading(false);
    QTest::mouseClick(loading, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(AppButton, ColoursWhenNotEnabled)
{
    struct Case {
        AppButtonVariant variant;
        bool hasAction;
        bool loading;
        QColor fill;
        QColor content;
    };
    // A filled button greys out when it has no action, but loading comes first: with both, it
    // keeps its colours. Secondary and ghost look the same in either case.
    const Case cases[] = {
        // Disabled filled buttons grey out.
        {AppButtonVariant::primary, false, false, AppColors::border, AppColors::faint},
        {AppButtonVariant::danger, false, false, AppColors::border, AppColors::faint},
        // Loading filled buttons keep their colours, even without an action.
        {AppButtonVariant::primary, true, true, AppColors::brand, AppColors::white},
        {AppButtonVariant::danger, true, true, AppColors::danger, AppColors::white},
        {AppButtonVariant::primary, false, true, AppColors::brand, AppColors::white},
        // Secondary and ghost keep their fill and draw faint content.
        {AppButtonVariant::secondary, false, false, AppColors::surface, AppColors::faint},
        {AppButtonVariant::secondary, true, true, AppColors::surface, AppColors::faint},
        {AppButtonVariant::ghost, false, false, QColor(Qt::transparent), AppColors::faint},
        {AppButtonVariant::ghost, true, true, QColor(Qt::transparent), AppColors::faint},
    };
    for (const Case& c : cases) {
        // Hover and press are ignored while not enabled.
        const auto look = AppButton::lookFor(c.variant, {c.hasAction, c.loading, true, true, true});
        EXPECT_EQ(look.fill, c.fill) << int(c.variant) << c.hasAction << c.loading;
        EXPECT_EQ(look.content, c.content) << int(c.variant) << c.hasAction << c.loading;
        // The interaction flags are all on, yet the border stays 1 pixel wide, not the 2 of a
        // focused button.
        EXPECT_EQ(look.borderWidth, 1);
    }
    // A disabled secondary button keeps its border.
    EXPECT_EQ(AppButton::lookFor(AppButtonVariant::secondary, {false}).border, AppColors::border);
}

TEST(AppButton, ColoursFollowHoverAndPress)
{
    using V = AppButtonVariant;
    // The flags in braces are, in order: has an action, is loading, is hovered, is pressed.
    EXPECT_EQ(AppButton::lookFor(V::primary, {true, false, true, false}).fill, AppColors::brandHover);
    // Hovered and pressed at once, as under a real click: the pressed colour wins.
    EXPECT_EQ(AppButton::lookFor(V::primary, {true, false, true, true}).fill, AppColors::brandPressed);
    // Secondary answers the pointer with a stronger border, ghost with a fill.
    EXPECT_EQ(AppButton::lookFor(V::secondary, {true, false, true, false}).border, AppColors::borderStrong);
    EXPECT_EQ(AppButton::lookFor(V::ghost, {true, false, true, false}).fill, AppColors::brandSoft);
    // Pressed without being hovered still gives the pressed colour.
    EXPECT_EQ(AppButton::lookFor(V::danger, {true, false, false, true}).fill, AppColors::dangerPressed);
}

TEST(AppButton, LoadingPrimaryIsPaintedBrandGreen)
{
    Host host;
    auto* button = host.add(new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md));
    button->setOnPressed([] {});
    button->setLoading(true);
    host.show();
    // Reads the painted widget, where the tests above ask lookFor(). The point is 4 pixels in from
    // the right edge, to hit the fill and not the border.
    EXPECT_EQ(pixelAt(button, QPoint(button->width() - 4, button->height() / 2)), AppColors::brand);
}

TEST(AppButton, SizesSetTheHeight)
{
    // sizeHint() needs no window, so a temporary button will do.
    EXPECT_EQ(AppButton(u"A", AppButtonVariant::primary, AppButtonSize::sm).sizeHint().height(), 28);
    EXPECT_EQ(AppButton(u"A", AppButtonVariant::primary, AppButtonSize::md).sizeHint().height(), 34);
    EXPECT_EQ(AppButton(u"A", AppButtonVariant::primary, AppButtonSize::lg).sizeHint().height(), 42);
}

TEST(AppIconButton, BadgeShowsTheCountUpToNine)
{
    // 9 is the last count written out; from 10 on the text stays "9+", however large the number.
    EXPECT_EQ(CountBadge::textFor(0), "");
    EXPECT_EQ(CountBadge::textFor(1), "1");
    EXPECT_EQ(CountBadge::textFor(9), "9");
    EXPECT_EQ(CountBadge::textFor(10), "9+");
    EXPECT_EQ(CountBadge::textFor(250), "9+");

    Host host;
    auto* button = host.add(new AppIconButton(AppIcon("notifications"), 36));
    button->setOnPressed([] {});
    host.show();
    // The badge exists from the start and is merely hidden, so the count switches its visibility.
    ASSERT_NE(button->badge(), nullptr);
    EXPECT_FALSE(button->badge()->isVisible());
    button->setBadgeCount(12);
    EXPECT_TRUE(button->badge()->isVisible());
    EXPECT_EQ(button->badge()->text(), "9+");
    // Over the corner, 2 pixels beyond the square's top and right edges.
    EXPECT_EQ(button->badge()->geometry().top(), button->geometry().top() - 2);
    // geometry() is relative to the parent, so comparing the two directly relies on badge and
    // button having the same one. A child of the button would be clipped at the button's edges and
    // lose these 2 pixels. QRect's right() is one less than left plus width, but on both sides, so
    // the difference is exact.
    EXPECT_EQ(button->badge()->geometry().right(), button->geometry().right() + 2);
    // Zero hides the badge again instead of showing an empty one.
    button->setBadgeCount(0);
    EXPECT_FALSE(button->badge()->isVisible());
}

TEST(AppIconButton, WithoutAnActionIsFaintWithTheArrow)
{
    Host host;
    auto* button = host.add(new AppIconButton(AppIcon("edit"), 32));
    // The colour is kept but not shown while there is no action: the glyph is faint until
    // setOnPressed() below. Then the danger colour and the hover fill appear without being set or
    // hovered again.
    button->setColor(AppColors::danger);
    host.show();
    hover(button);
    EXPECT_EQ(button->glyphColor(), AppColors::faint);
    EXPECT_EQ(button->fillColor(), QColor(Qt::transparent));
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    button->setOnPressed([] {});
    EXPECT_EQ(button->glyphColor(), AppColors::danger);
    EXPECT_EQ(button->fillColor(), AppColors::hover);
}
