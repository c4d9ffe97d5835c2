// Data and texts kept apart by type: shop data shows as it is even where a table row matches it,
// a text is always translated.
#include "support/run_sync.h"
#include "support/scoped_language.h"
#include "support/shown_window.h"

#include "i18n/i18n.h"
#include "ui/app_chip.h"
#include "ui/choice_chips.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_label.h"
#include "ui/hbar.h"
#include "ui/inline_notice.h"
#include "ui/segmented_tabs.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/table/table_cell.h"
#include "ui/tr.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using testing_support::spinUntil;

namespace {

// Hindi from the built-in tables, which hold "Cash" (नकद) and "Customer" (ग्राहक).
class HindiTexts : public testing::Test {
protected:
    // Must stay above `i18n`, which is bound to the object this one holds: members are initialised
    // in the order they are declared.
    testing_support::ScopedLanguage language{QStringLiteral("hi")};
    I18n& i18n = language.i18n();
};

// One text with what it must show in Hindi and in Marathi; `what` names the case in a failure
// message.
struct ShownCase {
    const char* what;
    UiText text;
    QString hi;
    QString mr;
};

}  // namespace

// Each text is built once and then read under both languages, so a translation fixed at
// construction would fail the Marathi check.
TEST_F(HindiTexts, ATextIsTranslatedAndDataIsShownAsItIs)
{
    // The placeholder case fills %1 with the name "%2" and %2 with "Cash". Filling one after the
    // other with QString::arg would turn the Hindi "%2 की %1 की" into "%2 की %2 की" and then into
    // "Cash की Cash की"; the expected text keeps the typed "%2". In the count cases Hindi has बिल
    // for both 1 and 3, so only Marathi, with बिल and बिले, shows that the right form was chosen.
    const QList<ShownCase> cases{
        {"a literal is a text", UiText(u"Cash"), QStringLiteral("नकद"), QStringLiteral("रोख")},
        {"a key in a variable is a text", UiText(QStringLiteral("Customer")), QStringLiteral("ग्राहक"),
         QStringLiteral("ग्राहक")},
        {"a party called Cash is data", UiText::asIs(QStringLiteral("Cash")), QStringLiteral("Cash"),
         QStringLiteral("Cash")},
        {"data fills a translated template where the language puts it", UiText(u"For %1").arg(QStringLiteral("Cash")),
         QStringLiteral("Cash के लिए"), QStringLiteral("Cash यांच्यासाठी")},
        {"a text as an argument is translated", UiText(u"For %1").arg(UiText(u"Cash")), QStringLiteral("नकद के लिए"),
         QStringLiteral("रोख यांच्यासाठी")},
        {"a name holding a placeholder is not filled again",
         UiText(u"Delete %1 entry for %2? This cannot be undone.")
             .arg(QStringLiteral("%2"))
             .arg(QStringLiteral("Cash")),
         QStringLiteral("Cash की %2 की एंट्री हटाएँ? यह वापस नहीं होगा।"),
         QStringLiteral("Cash यांची %2 रकमेची नोंद हटवायची? हे परत करता येणार नाही.")},
        {"a count takes its form", UiText::counted(1, QStringLiteral("%1 bill"), QStringLiteral("%1 bills")),
         QStringLiteral("1 बिल"), QStringLiteral("1 बिल")},
        {"a count of many", UiText::counted(3, QStringLiteral("%1 bill"), QStringLiteral("%1 bills")),
         QStringLiteral("3 बिल"), QStringLiteral("3 बिले")},
    };
    for (const ShownCase& c : cases) {
        // Set again for every case, since the case before it ended in Marathi.
        i18n.setCode(QStringLiteral("hi"));
        EXPECT_EQ(c.text.shown(), c.hi) << c.what;
        i18n.setCode(QStringLiteral("mr"));
        EXPECT_EQ(c.text.shown(), c.mr) << c.what;
    }
}

// The same word goes in once as data and once as a text, so each pair differs only in how its
// UiText was made. Most checks read the accessible name, which has to follow the same rule as the
// visible label.
TEST_F(HindiTexts, ChipsBadgesAndLabelsShowDataUnchangedAndTranslateTexts)
{
    Host host;
    auto* dataChip = host.add(new AppChip(UiText::asIs(QStringLiteral("Cash"))));
    auto* textChip = host.add(new AppChip(u"Cash"));
    auto* dataBadge = host.add(new StatusBadge(UiText::asIs(QStringLiteral("Customer")), BadgeTone::brand));
    auto* textBadge = host.add(new StatusBadge(u"Customer", BadgeTone::brand));
    auto* dataLabel = host.add(new Tr(UiText::asIs(QStringLiteral("Cash"))));
    // Segments, choice chips and notices: the first of each is a name the shopkeeper typed.
    auto* tabs =
        host.add(new SegmentedTabs<int>({{0, UiText::asIs(QStringLiteral("Cash"))}, {1, u"Cash"}}, 0, nullptr));
    // The label function is asked per value: 0 gives data and 1 gives a text, so a single control
    // holds both kinds.
    auto* choices = host.add(new ChoiceChips<int>(
        u"Mode", {0, 1}, 0,
        [](const int& v) { return v == 0 ? UiText::asIs(QStringLiteral("Cash")) : UiText(u"Cash"); }, nullptr));
    auto* dataNotice = host.add(new InlineNotice(UiText::asIs(QStringLiteral("Cash")), BadgeTone::info));
    // Starts empty and gets its message from the setter, so that path is covered as well as the
    // constructor used for the data notice.
    auto* textNotice = host.add(new InlineNotice(UiText(), BadgeTone::info));
    textNotice->setMessage(u"Cash");
    host.show();

    EXPECT_EQ(dataChip->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(textChip->accessibleName(), QStringLiteral("नकद"));
    EXPECT_EQ(dataBadge->shownText(), QStringLiteral("Customer"));
    EXPECT_EQ(textBadge->shownText(), QStringLiteral("ग्राहक"));
    EXPECT_EQ(dataLabel->text(), QStringLiteral("Cash"));
    EXPECT_EQ(tabs->segmentWidget(0)->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(tabs->segmentWidget(1)->accessibleName(), QStringLiteral("नकद"));
    EXPECT_EQ(choices->chip(0)->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(choices->chip(1)->accessibleName(), QStringLiteral("नकद"));
    EXPECT_EQ(dataNotice->message(), QStringLiteral("Cash"));
    EXPECT_EQ(textNotice->message(), QStringLiteral("नकद"));

    // A language change re-reads the texts in place and leaves the data as it is.
    i18n.setCode(QStringLiteral("mr"));
    EXPECT_EQ(dataChip->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(textChip->accessibleName(), QStringLiteral("रोख"));
    // ग्राहक is the word in both languages, so this line cannot show that the badge was refreshed;
    // the "Cash" texts, which go from नकद to रोख, do that for their widgets.
    EXPECT_EQ(textBadge->shownText(), QStringLiteral("ग्राहक"));
    EXPECT_EQ(dataLabel->text(), QStringLiteral("Cash"));
    EXPECT_EQ(tabs->segmentWidget(0)->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(tabs->segmentWidget(1)->accessibleName(), QStringLiteral("रोख"));
    EXPECT_EQ(choices->chip(0)->accessibleName(), QStringLiteral("Cash"));
    EXPECT_EQ(choices->chip(1)->accessibleName(), QStringLiteral("रोख"));
    EXPECT_EQ(dataNotice->message(), QStringLiteral("Cash"));
    EXPECT_EQ(textNotice->message(), QStringLiteral("रोख"));
    // Being data belongs to the UiText and not to the chip: the same chip translates as soon as it
    // is given a text, and does so in the current language, Marathi.
    dataChip->setLabel(UiText(u"Cash"));
    EXPECT_EQ(dataChip->accessibleName(), QStringLiteral("रोख"));
}

// The text field, the dropdown and the date field each get data in one of caption and hint and a
// text in the other, so a mix-up of the two would show. The search field has only its hint checked
// and the bar only its label.
TEST_F(HindiTexts, FieldCaptionsAndHintsShowDataUnchangedAndFollowTheLanguage)
{
    Host host;
    auto* text = host.add(new AppTextField);
    text->setLabel(UiText::asIs(QStringLiteral("Cash")));
    text->setHint(u"Cash");
    auto* dropdown = host.add(new AppDropdown<int>);
    dropdown->setLabel(u"Customer");
    dropdown->setHint(UiText::asIs(QStringLiteral("Cash")));
    auto* date = host.add(new AppDatePickerField);
    date->setLabel(u"Cash");
    date->setHint(UiText::asIs(QStringLiteral("Customer")));
    auto* search = host.add(new AppSearchField);
    search->setHint(u"Cash");
    auto* bar = host.add(new HBar(UiText::asIs(QStringLiteral("Cash")), 1, 2, QStringLiteral("₹1"), Qt::green));
    host.show();
    // Works only for an editor that is itself a QLineEdit, as the result of the cast is used
    // without a check.
    auto placeholder = [](QWidget* editor) { return qobject_cast<QLineEdit*>(editor)->placeholderText(); };

    struct Shown {
        QString cash;  // "Cash" as a text
        QString customer;  // "Customer" as a text
    };
    // Hindi is already set when the fields are built, so the first round reads their starting
    // state. Nothing is set on them again before the Marathi round, which therefore passes only if
    // they follow the language by themselves.
    for (const auto& [code, shown] : {std::pair{"hi", Shown{QStringLiteral("नकद"), QStringLiteral("ग्राहक")}},
                                      std::pair{"mr", Shown{QStringLiteral("रोख"), QStringLiteral("ग्राहक")}}}) {
        i18n.setCode(QString::fromLatin1(code));
        EXPECT_EQ(text->fieldLabel()->label(), QStringLiteral("Cash")) << code;
        EXPECT_EQ(placeholder(text->editor()), shown.cash) << code;
        EXPECT_EQ(dropdown->fieldLabel()->label(), shown.customer) << code;
        // Nothing has been selected, so the view that otherwise holds the value shows the hint.
        EXPECT_EQ(dropdown->textView()->text(), QStringLiteral("Cash")) << code;
        EXPECT_EQ(date->fieldLabel()->label(), shown.cash) << code;
        // As with the dropdown, no date is chosen and the hint stands in the value's place.
        EXPECT_EQ(date->valueLabel()->text(), QStringLiteral("Customer")) << code;
        EXPECT_EQ(placeholder(search->editor()), shown.cash) << code;
        EXPECT_EQ(bar->label(), QStringLiteral("Cash")) << code;
    }
}

// plain() takes a bare string and makes it data, while badge() takes a UiText and leaves that
// choice to the caller.
TEST_F(HindiTexts, TableCellLinesAreDataUnlessGivenAsTexts)
{
    TableCell name = TableCell::plain(QStringLiteral("Cash"));
    name.secondary = UiText(u"Customer");
    EXPECT_EQ(name.text.shown(), QStringLiteral("Cash"));
    // Asks for the kind itself: shown() alone could not tell data from a text that has no
    // translation.
    EXPECT_FALSE(name.text.translates());
    EXPECT_EQ(name.secondary.shown(), QStringLiteral("ग्राहक"));
    EXPECT_EQ(TableCell::badge(UiText(u"Cash"), BadgeTone::success).text.shown(), QStringLiteral("नकद"));
    EXPECT_EQ(TableCell::badge(UiText::asIs(QStringLiteral("Cash")), BadgeTone::success).text.shown(),
              QStringLiteral("Cash"));
}

// Both calls hand back a task that stays pending while the overlay is open. The order is therefore
// fixed: find the overlay, read its titles, close it with a result, and only then run the task to
// its end.
TEST_F(HindiTexts, SheetAndDialogTitlesShowANameAsItIs)
{
    MainWindow w;
    SideSheetOptions options;
    options.subtitle = UiText(u"Customer");
    auto sheet = showSideSheet<bool>(
        &w.widget, [](QWidget*) { return new QLabel; }, UiText::asIs(QStringLiteral("Cash")), 480, std::move(options));
    auto* panel = w.widget.findChild<SideSheet*>();
    // Stops the test here, since the lines below dereference the panel.
    ASSERT_NE(panel, nullptr);
    // Sheet and dialog use the same object names for their titles, so the search starts from the
    // overlay under test and not from the window.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("overlayTitle"))->text(), QStringLiteral("Cash"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("overlaySubtitle"))->text(), QStringLiteral("ग्राहक"));
    closeOverlay(panel->body(), false);
    // A filled optional holding false, which is not the same as an empty one.
    EXPECT_EQ(testing_support::runSync(std::move(sheet)), std::optional<bool>(false));

    // The name is data inside a translated template: "Call %1" puts it last in English, the Hindi
    // row puts it first. The subtitle is the reverse of the sheet's, data here and a text there.
    auto dialog = showAppDialog<bool>(&w.widget, new QLabel, UiText(u"Call %1").arg(QStringLiteral("Cash")), 420,
                                      AppDialogOptions{.subtitle = UiText::asIs(QStringLiteral("Customer"))});
    auto* frame = w.widget.findChild<AppDialog*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("overlayTitle"))->text(), QStringLiteral("Cash को कॉल करें"));
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("overlaySubtitle"))->text(), QStringLiteral("Customer"));
    // Closes with true where the sheet closed with false, so a result that ignored the given value
    // would fail one of the two checks.
    closeOverlay(frame->body(), true);
    EXPECT_EQ(testing_support::runSync(std::move(dialog)), std::optional<bool>(true));
}
