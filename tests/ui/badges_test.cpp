/*
 * Checks the kit's small display and choice controls: avatars, badges, chips, segmented tabs and
 * the stepper. Rules that are plain functions are tested on values alone. Where events, focus or
 * painting matter, the control is put in a Host window, shown, driven through QTest and read back
 * through its accessors or its pixels. The tabs and the stepper report a tap to a callback, and
 * the tabs move their choice when their owner sets the value, so several tests look at the report
 * and the state separately.
 */
#include "support/fake_image_loader.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "ui/app_chip.h"
#include "ui/app_stepper.h"
#include "ui/avatar_initials.h"
#include "ui/choice_chips.h"
#include "ui/focus_rule.h"
#include "ui/plain_text.h"
#include "ui/segmented_tabs.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(AvatarInitials, InitialsOfNames)
{
    // The rule is the first character of the first word and of the last, in upper case: " New
    // Bharat General Store " gives N and S, and the words between are dropped. A single word gives
    // one character and a blank name gives "?". Tabs and line breaks part words as spaces do.
    // Punctuation counts as a character, so "<Ravi>" gives "<". In the Devanagari case the vowel
    // sign after the second word's first letter is left out.
    const struct {
        QString name;
        QString initials;
    } cases[] = {
        {"", "?"},
        {"   ", "?"},
        {"kirana", "K"},
        {"kirana  mart", "KM"},
        {" New Bharat General Store ", "NS"},
        {"ravi\tkumar\nshah", "RS"},
        // A word that starts outside the basic plane keeps its whole first character.
        {QString::fromUtf8("\xF0\x9D\x92\x9C"
                           "bc def"),
         QString::fromUtf8("\xF0\x9D\x92\x9C"
                           "D")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80")},
        {QString::fromUtf8("रवि कुमार"), QString::fromUtf8("रक")},
        {"<Ravi> shop", "<S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvatarInitials::initialsFor(c.name), c.initials) << c.name.toStdString();
}

TEST(AvatarInitials, TintIsTheUnitSumModuloSix)
{
    // No characters sum to 0, and 0 % 6 picks the same tint as 66 does for "B".
    EXPECT_EQ(AvatarInitials::tintFor(""), AppColors::brand);
    EXPECT_EQ(AvatarInitials::tintFor("A"), AppColors::teal);  // 65 % 6 = 5
    EXPECT_EQ(AvatarInitials::tintFor("B"), AppColors::brand);  // 66 % 6 = 0
    // A sum ignores order: both are 65 + 66 = 131, and 131 % 6 = 5.
    EXPECT_EQ(AvatarInitials::tintFor("AB"), AvatarInitials::tintFor("BA"));
    EXPECT_EQ(AvatarInitials::tintFor(" A"), AppColors::info);  // spaces count: 97 % 6 = 1
    // Units, not code points: U+1D49C is D835 DC9C, 55349 + 56476 = 111825, % 6 = 3.
    EXPECT_EQ(AvatarInitials::tintFor(QString::fromUtf8("\xF0\x9D\x92\x9C")), AppColors::success);

    AvatarInitials avatar("Kirana", 32);
    // A colour set by hand replaces the one worked out from the name.
    avatar.setColor(AppColors::violet);
    EXPECT_EQ(avatar.tint(), AppColors::violet);
}

TEST(AvatarInitials, APictureThatFailsFallsBackToInitials)
{
    auto loader = testing_support::installFakeImageLoader();
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Just this address has a picture; missing.png is left out so that its request fails.
    loader->images.insert(QUrl("https://cdn.example.com/ok.png"), red);

    Host host;
    auto* ok = host.add(new AvatarInitials("Ravi Shah", 40));
    auto* broken = host.add(new AvatarInitials("Ravi Shah", 40));
    host.show();
    ok->setImageUrl("https://cdn.example.com/ok.png");
    broken->setImageUrl("https://cdn.example.com/missing.png");
    // `answered` counts failures as well as pictures, so 2 means both requests are settled.
    // Without the wait, the check that `broken` shows no picture could pass merely because nothing
    // had arrived yet.
    ASSERT_TRUE(testing_support::spinUntil([&] { return loader->answered == 2; }));
    EXPECT_TRUE(ok->showsPicture());
    EXPECT_FALSE(broken->showsPicture());
    EXPECT_EQ(broken->initials(), "RS");
    // The centre of a 40 pixel avatar. Reading the pixel shows that the picture was painted, not
    // just recorded as loaded.
    EXPECT_EQ(pixelAt(ok, QPoint(20, 20)), QColor(Qt::red));
    EXPECT_NE(pixelAt(broken, QPoint(20, 20)), QColor(Qt::red));

    // A later address wins over an answer still on its way.
    ok->setImageUrl("https://cdn.example.com/missing.png");
    // Checked before and after the third answer: the old picture goes as soon as the address
    // changes, and the failure that follows does not bring it back.
    EXPECT_FALSE(ok->showsPicture());
    EXPECT_TRUE(testing_support::spinUntil([&] { return loader->answered == 3; }));
    EXPECT_FALSE(ok->showsPicture());
    // Clears the loader installed at the top, so that it does not stay set for the tests that run
    // after this one.
    platform::setImageLoader(nullptr);
}

TEST(StatusBadge, IconWinsOverDot)
{
    StatusBadge badge(u"Paid", BadgeTone::success);
    badge.setDot(true);
    EXPECT_TRUE(badge.showsDot());
    // The dot is still switched on at this point; setting an icon is enough to hide it, with no
    // setDot(false).
    badge.setIcon(AppIcon("check_circle"));
    EXPECT_TRUE(badge.showsIcon());
    EXPECT_FALSE(badge.showsDot());
    EXPECT_EQ(badge.shownText(), "Paid");
}

// A long Marathi label shows whole at the badge's own width; squeezed into a narrower column it
// is cut with an ellipsis and the whole text is its tooltip, which goes once it fits again.
TEST(StatusBadge, ALongMarathiLabelIsWholeOrElidedWithItsTooltip)
{
    const QString label = QStringLiteral("आंशिक पेमेंट मिळाले, बाकी थकीत");
    StatusBadge badge(UiText(label), BadgeTone::warning);
    badge.setDot(true);
    // This badge is never shown in a window, so nothing would lay it out or paint it by itself.
    // Each grab() forces that work, and the tooltip is read after it.
    badge.resize(badge.sizeHint());
    (void)badge.grab();
    EXPECT_EQ(badge.toolTip(), "") << "the whole label fits";

    // Half the hinted width cannot hold the label. The height stays as hinted, so the lack of
    // width alone causes the cut.
    badge.resize(badge.sizeHint().width() / 2, badge.sizeHint().height());
    (void)badge.grab();
    EXPECT_EQ(badge.toolTip(), kit::plainToolTip(label));

    badge.resize(badge.sizeHint());
    (void)badge.grab();
    EXPECT_EQ(badge.toolTip(), "");
}

TEST(AppChip, TheCrossRunsOnlyTheRemoveAction)
{
    Host host;
    int taps = 0, removes = 0;
    auto* chip = host.add(new AppChip(u"Overdue"));
    chip->setOnTapped([&] { ++taps; });
    chip->setOnRemove([&] { ++removes; });
    host.show();
    // Qt passes a mouse event that a child ignores on to its parent. Zero taps here show that the
    // cross keeps its click from the chip underneath.
    QTest::mouseClick(chip->removeCross(), Qt::LeftButton);
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(taps, 0);
    // Aimed near the left edge, at the chip itself; `removes` must stay at 1 from the click
    // before.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(12, chip->height() / 2));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(removes, 1);
}

TEST(AppChip, SelectedKeepsItsFillUnderThePointerAndFocusDrawsTheBrandBorder)
{
    Host host;
    auto* chip = host.add(new AppChip(u"Today"));
    chip->setOnTapped([] {});
    chip->setSelected(true);
    host.show();
    hover(chip);
    EXPECT_EQ(chip->fillColor(), AppColors::brandSoft);
    // rgb() leaves out the alpha, so this compares the colour alone and the next check its
    // opacity. Under the pointer the border is a faint brand colour; with focus, below, it must
    // equal the brand colour with alpha included.
    EXPECT_EQ(chip->borderColor().rgb(), AppColors::brand.rgb());
    EXPECT_LT(chip->borderColor().alphaF(), 0.5);
    // Qt does nothing when setFocus() is called on the widget that already has focus. Clearing
    // first makes sure that a focus event with the Tab reason arrives.
    chip->clearFocus();
    chip->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chip->borderColor(), AppColors::brand);
}

TEST(AppChip, AChipNeverSelectedOrTappedPaintsItsPlainColours)
{
    Host host;
    auto* chip = host.add(new AppChip(UiText::asIs(QStringLiteral("receipt.png"))));
    // Neither setSelected() nor setOnTapped() is called, so the colours have to be right from
    // construction on.
    chip->setOnRemove([] {});
    host.show();
    // Left of the caption, inside the pill: the surface, not an unset (black) fill.
    EXPECT_EQ(pixelAt(chip, QPoint(6, chip->height() / 2)).rgb(), AppColors::surface.rgb());
    EXPECT_EQ(chip->fillColor(), AppColors::surface);
}

TEST(SegmentedTabs, ChoosesByValueAndReportsEveryTap)
{
    enum class Kind { all, customers, suppliers };
    QList<Kind> reported;
    Host host;
    auto* tabs = host.add(new SegmentedTabs<Kind>({{Kind::all, u"All", std::nullopt, 0},
                                                   {Kind::customers, u"Customers", AppIcon("person"), 12},
                                                   {Kind::suppliers, u"Suppliers"}},
                                                  Kind::customers, [&](Kind k) { reported << k; }));
    host.show();
    EXPECT_EQ(tabs->chosenIndex(), 1);
    // A count of 0 is a count and shows as "0"; a segment with no count, as Suppliers, shows an
    // empty text.
    EXPECT_EQ(tabs->countText(0), "0");
    EXPECT_EQ(tabs->countText(1), "12");
    EXPECT_EQ(tabs->countText(2), "");

    QTest::mouseClick(tabs->segmentWidget(1), Qt::LeftButton);
    QTest::mouseClick(tabs->segmentWidget(2), Qt::LeftButton);
    // The first click was on the segment already chosen, and it is reported all the same.
    EXPECT_EQ(reported, (QList<Kind>{Kind::customers, Kind::suppliers}));
    // The owner decides: the choice moves only when it sets the value.
    EXPECT_EQ(tabs->chosenIndex(), 1);

    // "year" is not among the options, so no segment is chosen: the index is -1 and does not fall
    // back to the first.
    SegmentedTabs<QString> texts({{"week", u"Week"}, {"month", u"Month"}}, "year", nullptr);
    EXPECT_EQ(texts.chosenIndex(), -1);
}

TEST(AppStepper, OnlyCompletedStepsArePressable)
{
    QList<int> tapped;
    const QList<UiText> steps{u"Customer", u"Report details", u"Evidence & confirm"};
    // With step 0 current, the others still lie ahead and none is completed, so none may react.
    AppStepper first(steps, 0, [&](int i) { tapped << i; });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(first.stepWidget(i)->isInteractive()) << i;

    Host host;
    auto* last = host.add(new AppStepper(steps, 2, [&](int i) { tapped << i; }));
    host.show();
    EXPECT_EQ(last->stateOf(0), AppStepper::StepState::completed);
    EXPECT_EQ(last->stateOf(1), AppStepper::StepState::completed);
    EXPECT_EQ(last->stateOf(2), AppStepper::StepState::current);
    // The line after step i leads to step i + 1, so three steps have two lines, and both follow a
    // completed step.
    EXPECT_TRUE(last->lineAfterIsBrand(0));
    EXPECT_TRUE(last->lineAfterIsBrand(1));
    QTest::mouseClick(last->stepWidget(2), Qt::LeftButton);
    QTest::mouseClick(last->stepWidget(1), Qt::LeftButton);
    // The click on the current step 2 left no entry; the one on the completed step 1 did.
    EXPECT_EQ(tapped, QList<int>{1});
}

// Segments and chips made after the controls around them (options rebuilt when counts change,
// chips made by their form later) are reached with Tab where they stand, not last; Space and
// Enter on a focused one act as a click does.
TEST(SegmentedTabs, RebuiltSegmentsAndChipsKeepTheirPlaceInTabOrderAndActOnTheKeys)
{
    Host host;
    auto* before = host.add(new QLineEdit);
    auto* tabs = host.add(new SegmentedTabs<int>({}, 0, nullptr));
    auto* chipsHost = host.add(new QWidget);
    (new QVBoxLayout(chipsHost))->setContentsMargins(0, 0, 0, 0);
    auto* after = host.add(new QLineEdit);
    host.show();
    // Tabs and chips share this list. Their values differ (0 and 1 against 10 and 20), so an entry
    // tells which control sent it.
    QList<int> reported;
    tabs->setOnChanged([&](int v) { reported << v; });
    tabs->setOptions({{0, u"All"}, {1, u"Unpaid"}}, 0);  // made after `after`
    auto* chips = new ChoiceChips<int>(
        u"Mode", {10, 20}, 10, [](const int& v) { return UiText::asIs(QString::number(v)); },
        [&](int v) { reported << v; });
    chipsHost->layout()->addWidget(chips);
    // Qt puts new widgets at the end of the Tab order, here behind `after`. This call brings the
    // chips back to where their host stands. The tabs get no such call, so setOptions() has to
    // keep their place itself.
    focus_rule::keepInPlace(chipsHost);
    QApplication::processEvents();  // new children show on the next turn of the loop

    QList<QWidget*> order;
    before->setFocus(Qt::TabFocusReason);
    // The focused widget is noted before each Tab, so six rounds give six stops: one field, two
    // segments, two chips and the last field. Where the sixth Tab leads is not checked.
    for (int i = 0; i < 6; ++i) {
        order << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order,
              (QList<QWidget*>{before, tabs->segmentWidget(0), tabs->segmentWidget(1), chips->chip(0), chips->chip(1),
                               after}));

    tabs->segmentWidget(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs->segmentWidget(1), Qt::Key_Space);
    chips->chip(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips->chip(1), Qt::Key_Return);
    EXPECT_EQ(reported, (QList<int>{1, 20}));
}

// A segment chosen with the keys whose tabs are rebuilt for it (its counts changed) keeps the
// keyboard and its focus look; the next segment does not take them.
TEST(SegmentedTabs, ASegmentRebuiltWhileFocusedKeepsTheKeyboardAndItsLook)
{
    Host host;
    // A second focus stop, so that the keyboard has somewhere else to go if the rebuilt segment
    // fails to keep it.
    host.add(new QLineEdit);
    auto* tabs = host.add(new SegmentedTabs<int>(
        {{0, u"All", std::nullopt, 3}, {1, u"Unpaid", std::nullopt, 2}, {2, u"Paid", std::nullopt, 1}}, 0, nullptr));
    // Set after construction because the callback captures `tabs`. It replaces the options while
    // the key press on one of the old segments is still being handled.
    tabs->setOnChanged([tabs](int v) {
        tabs->setOptions({{0, u"All", std::nullopt, 3}, {1, u"Unpaid", std::nullopt, 1}, {2, u"Paid", std::nullopt, 2}},
                         v);
    });
    host.show();
    tabs->segmentWidget(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs->segmentWidget(1), Qt::Key_Space);
    ASSERT_EQ(tabs->chosenIndex(), 1);
    // segmentWidget(1) is asked for again after the rebuild, so this is the new segment. Its count
    // has gone from 2 to 1, which proves that the options were replaced.
    EXPECT_EQ(QApplication::focusWidget(), tabs->segmentWidget(1));
    EXPECT_TRUE(tabs->segmentWidget(1)->focused());
    EXPECT_EQ(tabs->countText(1), QStringLiteral("1")) << "rebuilt";
}
