// The record-free controls of the detail and form screens: detail rows, icon bubbles, inline
// banners, the switch and its row, and choice chips.
#include "support/scoped_language.h"
#include "support/shown_window.h"

#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_chip.h"
#include "ui/app_panel.h"
#include "ui/app_switch.h"
#include "ui/choice_chips.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/form_grid.h"
#include "ui/fields/field_label.h"
#include "ui/fields/glyph.h"
#include "ui/icon_bubble.h"
#include "ui/stat_tile.h"
#include "ui/inline_banner.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/toggle_row.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLabel>
#include <QPainter>

namespace {

// Each test gets its own I18n, showing Hindi: a text that went through the translations shows.
class DetailControls : public testing::Test {
protected:
    // Must stay above the reference below: members are initialised in the order they are declared,
    // and the reference is taken from this object.
    testing_support::ScopedLanguage language{QStringLiteral("hi")};
    I18n& i18n = language.i18n();
};

// The same word is passed once as data and once as a text. Data stays "Save" and can be selected
// with the mouse; the text turns into Hindi and cannot be selected. The label, which is a text in
// both rows, is translated each time.
TEST_F(DetailControls, ADetailRowTranslatesItsLabelAndOnlyAValueThatIsNotData)
{
    struct Case {
        bool selectable;
        const char* shown;
    };
    // The one flag picks the kind of value and is also the expected selectability, because a row
    // lets the user select exactly the values given as data.
    for (const Case& c : {Case{true, "Save"}, Case{false, "सहेजें"}}) {
        DetailRow row(u"Language", c.selectable ? UiText::asIs(QStringLiteral("Save")) : UiText(u"Save"), 120);
        EXPECT_EQ(row.labelWidget()->text(), QStringLiteral("भाषा"));
        EXPECT_EQ(row.labelWidget()->width(), 120);
        EXPECT_EQ(row.valueWidget()->text(), QString::fromUtf8(c.shown)) << c.selectable;
        // Plain text format keeps a value with angle brackets from being read as markup.
        EXPECT_EQ(row.valueWidget()->textFormat(), Qt::PlainText);
        EXPECT_EQ(row.valueWidget()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), c.selectable);
    }
    DetailRow data(u"Reference", UiText::asIs(QStringLiteral("<b>UTR</b>")), 130);
    // "Cancel" has a Hindi translation too, so a setter that lost the mark of data would show it
    // here.
    data.setValue(UiText::asIs(QStringLiteral("Cancel")));
    EXPECT_EQ(data.valueWidget()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(data.labelWidget()->width(), 130);
}

// Shop data that happens to be one of the program's texts ("Save") is shown as typed, while the
// text itself is translated, in every place these controls show one.
TEST_F(DetailControls, ShopDataThatEqualsATextIsShownAsTyped)
{
    // Each entry builds one control around the given text and returns what it then displays; the
    // place names the entry when an expectation fails.
    struct Case {
        const char* place;
        std::function<QString(const UiText&)> shows;
    };
    // Entries called "later" build the control with an empty text and then use the setter, since
    // constructor and setter can go wrong separately. The controls live only inside the lambda, so
    // each returns the string itself and never a pointer to a label.
    const Case cases[] = {
        {"detail row label", [](const UiText& t) { return DetailRow(t, u"Save", 120).labelWidget()->text(); }},
        {"detail row value", [](const UiText& t) { return DetailRow(u"Language", t, 120).valueWidget()->text(); }},
        {"detail row later value",
         [](const UiText& t) {
             DetailRow row(u"Language", UiText(), 120);
             row.setValue(t);
             return row.valueWidget()->text();
         }},
        {"banner", [](const UiText& t) { return InlineBanner(t, BadgeTone::info).messageLabel()->text(); }},
        {"banner later message",
         [](const UiText& t) {
             InlineBanner banner(UiText(), BadgeTone::info);
             banner.setMessage(t);
             return banner.messageLabel()->text();
         }},
        {"toggle title",
         [](const UiText& t) { return ToggleRow(t, UiText(), false, [](bool) {}).titleLabel()->text(); }},
        {"toggle subtitle",
         [](const UiText& t) { return ToggleRow(u"Language", t, false, [](bool) {}).subtitleLabel()->text(); }},
        {"stat tile figure", [](const UiText& t) { return StatTile(u"Language", t).valueLabel()->text(); }},
        {"stat tile later figure",
         [](const UiText& t) {
             StatTile tile(u"Language", UiText());
             tile.setValue(t);
             return tile.valueLabel()->text();
         }},
        {"button label",
         [](const UiText& t) { return AppButton(t, AppButtonVariant::primary, AppButtonSize::md).label(); }},
        {"button later label",
         [](const UiText& t) {
             AppButton button(UiText(), AppButtonVariant::primary, AppButtonSize::md);
             button.setLabel(t);
             // Read through the accessible name, so this entry also checks that a new label
             // reaches screen readers and not just the painted button.
             return button.accessibleName();
         }},
        {"page title", [](const UiText& t) { return PageHeader(t).titleLabel()->text(); }},
        {"page subtitle",
         [](const UiText& t) {
             // A subtitle is given through a setter, so the title here is only a filler; the
             // panel, empty state and form section entries below do the same.
             PageHeader header(u"Language");
             header.setSubtitle(t);
             return header.subtitleLabel()->text();
         }},
        {"panel title", [](const UiText& t) { return AppPanel(t, new QWidget).titleLabel()->text(); }},
        {"panel subtitle",
         [](const UiText& t) {
             AppPanel panel(u"Language", new QWidget);
             panel.setSubtitle(t);
             return panel.subtitleLabel()->text();
         }},
        {"empty state title", [](const UiText& t) { return EmptyState(t, AppIcon("search")).titleLabel()->text(); }},
        {"empty state message",
         [](const UiText& t) {
             EmptyState empty(u"Language", AppIcon("search"));
             empty.setMessage(t);
             return empty.messageLabel()->text();
         }},
        {"form section title",
         [](const UiText& t) { return FormSection(t, new QWidget).findChildren<Tr*>().first()->text(); }},
        {"form section subtitle",
         [](const UiText& t) {
             FormSection section(u"Language", new QWidget);
             section.setSubtitle(t);
             // The section's labels are found by type, in the order they became its children: the
             // title is the first and the subtitle the last. Another translated label added after
             // the subtitle would break this lookup.
             return section.findChildren<Tr*>().last()->text();
         }},
        {"figure value",
         [](const UiText& t) { return KpiCard(u"Language", t, AppIcon("search"), QColor()).valueLabel()->text(); }},
        {"figure caption",
         [](const UiText& t) {
             KpiCard card(u"Language", UiText(), AppIcon("search"), QColor());
             card.setCaption(t);
             return card.captionLabel()->text();
         }},
    };
    // Both halves are needed. The first alone would pass for a control that never translates, the
    // second alone for one that looks up everything, shop data included.
    for (const Case& c : cases) {
        EXPECT_EQ(c.shows(UiText::asIs(QStringLiteral("Save"))), QStringLiteral("Save")) << c.place;
        EXPECT_EQ(c.shows(u"Save"), QStringLiteral("सहेजें")) << c.place;
    }
}

// Icon, fill and foreground all follow from the tone. The brand tone has no look of its own: its
// row repeats the neutral one.
TEST_F(DetailControls, ABannerTakesItsToneIconAndABrandBannerLooksNeutral)
{
    struct Case {
        BadgeTone tone;
        AppIcon icon;
        QColor fill;
        QColor foreground;
    };
    const Case cases[] = {
        {BadgeTone::danger, AppIcon("error_outline"), QColor(0xFC, 0xEB, 0xEB), QColor(0xC7, 0x47, 0x47)},
        {BadgeTone::warning, AppIcon("warning_amber"), QColor(0xFD, 0xF0, 0xE5), QColor(0xB4, 0x5D, 0x27)},
        {BadgeTone::success, AppIcon("check_circle_outline"), QColor(0xE6, 0xF4, 0xEE), QColor(0x08, 0x7D, 0x5A)},
        {BadgeTone::info, AppIcon("info_outline"), QColor(0xEB, 0xED, 0xFA), QColor(0x4C, 0x56, 0xAF)},
        {BadgeTone::neutral, AppIcon("info_outline"), QColor(0xF2, 0xF4, 0xF6), QColor(0x3F, 0x49, 0x45)},
        {BadgeTone::brand, AppIcon("info_outline"), QColor(0xF2, 0xF4, 0xF6), QColor(0x3F, 0x49, 0x45)},
    };
    for (const Case& c : cases) {
        InlineBanner banner(u"Save", c.tone);
        EXPECT_EQ(banner.icon(), c.icon) << int(c.tone);
        EXPECT_EQ(InlineBanner::colorsFor(c.tone).fill, c.fill) << int(c.tone);
        EXPECT_EQ(InlineBanner::colorsFor(c.tone).foreground, c.foreground) << int(c.tone);
        EXPECT_EQ(banner.messageLabel()->text(), QStringLiteral("सहेजें"));
        // The icon is painted in the tone's foreground colour.
        EXPECT_EQ(banner.findChild<Glyph*>()->color(), c.foreground);
    }

    // Drawn alike, pixel for pixel.
    InlineBanner neutral(u"Pay by UPI", BadgeTone::neutral);
    // Same message as the neutral banner, and the same size below, so that the tone is the only
    // thing that could make the two images differ.
    InlineBanner brand(u"Pay by UPI", BadgeTone::brand);
    neutral.resize(300, 60);
    brand.resize(300, 60);
    EXPECT_EQ(neutral.grab().toImage(), brand.grab().toImage());

    // An icon passed in replaces the tone's own, here the check mark, and changes nothing else.
    InlineBanner given(u"Verified", BadgeTone::success, AppIcon("verified"));
    EXPECT_EQ(given.icon(), AppIcon("verified"));
    EXPECT_EQ(given.findChild<Glyph*>()->color(), AppColors::success) << "the tone's colour stays";
}

TEST(IconBubble, FillsItsCircleWithTheColourAtTwelvePercent)
{
    IconBubble bubble(AppIcon("payments"), AppColors::success, 40);
    EXPECT_EQ(bubble.size(), QSize(40, 40));
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    bubble.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // over white, not the window colour
    // Inside the circle, away from the icon: the colour over white at 12 %.
    const QColor fill = image.pixelColor(20, 4);
    // Mixes one channel over white. A channel of 8 gives 255 - 247 * 0.12 = 225.36, rounded to
    // 225. The comparisons allow 2 either way for rounding in the painting.
    const auto blended = [](int c) { return qRound(255 + (c - 255) * 0.12); };
    EXPECT_NEAR(fill.red(), blended(AppColors::success.red()), 2);
    EXPECT_NEAR(fill.green(), blended(AppColors::success.green()), 2);
    EXPECT_NEAR(fill.blue(), blended(AppColors::success.blue()), 2);
    // The corner lies outside the circle, so the white background must show through.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "a circle, not a square";
}

// The row is controlled by its owner: a click only reports the opposite of the value last set, and
// the display waits for setValue.
TEST_F(DetailControls, AToggleRowReportsTheNewValueAndShowsOnlyWhatItsOwnerSets)
{
    Host host;
    QList<bool> reported;
    auto* row = host.add(new ToggleRow(u"Save", u"Cancel", false, [&](bool on) { reported.append(on); }));
    host.show();
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("सहेजें"));
    EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("रद्द करें"));

    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_EQ(reported, QList<bool>{true});
    EXPECT_FALSE(row->value()) << "the row keeps no state of its own";
    // Setting the value reports nothing; the list grows only with the click that follows. That
    // click now reports false because the row stands at true.
    row->setValue(true);
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    // Key presses need the focus on the switch. Nobody has changed the value since the last click,
    // so Space reports false once more.
    row->toggle()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row->toggle(), Qt::Key_Space);
    EXPECT_EQ(reported, (QList<bool>{true, false, false}));

    AppSwitch inert(true);
    EXPECT_FALSE(inert.isInteractive()) << "without an action the switch is disabled";
}

TEST_F(DetailControls, ChoiceChipsSelectTheirValueAndReportEveryTap)
{
    // The cheque mode is left out of the list given to the chips, to serve later as a value that
    // matches none of them.
    enum class Mode { cash, upi, bank, cheque };
    Host host;
    QList<Mode> taps;
    // The chips hold plain values and get their wording from this function, so any type that can
    // be compared will do.
    const auto labelOf = [](const Mode& m) {
        return m == Mode::cash ? UiText(u"Cash") : m == Mode::upi ? UiText(u"UPI") : UiText(u"Save");
    };
    auto* chips = host.add(new ChoiceChips<Mode>(u"Language", {Mode::cash, Mode::upi, Mode::bank}, Mode::upi, labelOf,
                                                 [&](Mode m) { taps.append(m); }));
    host.show();
    // The lines below index the chips, so a wrong count has to end the test here.
    ASSERT_EQ(chips->chipCount(), 3);
    EXPECT_EQ(chips->selectedIndex(), 1);
    EXPECT_TRUE(chips->chip(1)->isSelected());
    EXPECT_FALSE(chips->chip(0)->isSelected());
    EXPECT_EQ(chips->fieldLabel()->label(), QStringLiteral("भाषा"));
    EXPECT_FALSE(chips->fieldLabel()->isRequired());
    EXPECT_LT(chips->chip(0)->x(), chips->chip(1)->x()) << "in list order";
    // Neighbouring chips stand 8 pixels apart, measured from the right edge of one to the left
    // edge of the next. Positions are only meaningful once the host is shown and laid out.
    EXPECT_EQ(chips->chip(1)->x() - (chips->chip(0)->x() + chips->chip(0)->width()), 8);

    QTest::mouseClick(chips->chip(1), Qt::LeftButton);  // already selected: reported all the same
    QTest::mouseClick(chips->chip(2), Qt::LeftButton);
    EXPECT_EQ(taps, (QList<Mode>{Mode::upi, Mode::bank}));
    EXPECT_EQ(chips->selectedIndex(), 1) << "changes only when its owner sets the value";
    // Until this call the second chip stays selected although the third was clicked; the owner
    // decides whether a tap takes effect.
    chips->setValue(Mode::bank);
    EXPECT_TRUE(chips->chip(2)->isSelected());
    // No chip keeps the earlier selection when the value is not in the list, as the loop below
    // confirms.
    chips->setValue(Mode::cheque);
    EXPECT_EQ(chips->selectedIndex(), -1) << "a value outside the list selects none";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(chips->chip(i)->isSelected());

    // The existing label follows the language without being built again.
    i18n.setCode(QStringLiteral("en"));
    EXPECT_EQ(chips->fieldLabel()->label(), QStringLiteral("Language"));

    // With iconOf each chip makes room for its icon; without it none has one.
    ChoiceChips<Mode> withIcons(u"Mode", {Mode::cash}, Mode::cash, labelOf, {},
                                [](const Mode&) { return std::optional<AppIcon>(AppIcon("payments")); });
    // Value and wording are the same as for the chips with icons, so only the icon can account for
    // a wider size hint. The empty callback is allowed, as nothing is tapped here.
    ChoiceChips<Mode> plain(u"Mode", {Mode::cash}, Mode::cash, labelOf, {});
    EXPECT_GT(withIcons.chip(0)->sizeHint().width(), plain.chip(0)->sizeHint().width());
}

}  // namespace
