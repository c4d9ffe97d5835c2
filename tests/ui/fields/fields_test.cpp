// Text and search fields, the field box and label, and the form they validate in.
#include "support/gtest_printers.h"
#include "support/scoped_language.h"
#include "support/shown_window.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/clear_button.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/money_field.h"
#include "ui/tokens/app_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown window whose fields register with one form.
struct Page : Host {
    // Host is built first, so its window exists when the form is made on it, and the form is there
    // before a test adds a field.
    Page() : Host(QSize(600, 500)) { form = new FormScope(&window); }
    FormScope* form;
};

// A validator returns std::nullopt for acceptable text and the message otherwise. Text made only
// of spaces counts as empty.
std::optional<UiText> requiredName(const QString& text)
{
    if (text.trimmed().isEmpty())
        return UiText(u"Enter a name.");
    return std::nullopt;
}

// Gives null for a field with several lines, whose editor is a QPlainTextEdit, so use it only on
// single-line fields.
QLineEdit* lineOf(AppTextField* field)
{
    return qobject_cast<QLineEdit*>(field->editor());
}

}  // namespace

// Follows two fields of one form through both modes. At first messages change only when validate()
// is called; once the form validates on input, an edit in either field checks them both.
TEST(AppTextField, RequiredMessageAppearsOnValidationAndStaysUntilTheFormValidatesOnInput)
{
    Page page;
    auto* name = page.add(new AppTextField);
    name->setLabel(u"Name");
    name->setRequired(true);
    name->setHelper(u"As on the bill");
    name->setValidator(requiredName);
    auto* other = page.add(new AppTextField);
    other->setValidator([](const QString& t) -> std::optional<UiText> {
        return t.isEmpty() ? std::optional<UiText>(u"Required") : std::nullopt;
    });
    page.show();

    EXPECT_FALSE(name->errorLabel()->isVisible()) << "nothing shows before the form validates";
    EXPECT_FALSE(page.form->validate());
    EXPECT_TRUE(name->errorLabel()->isVisible());
    EXPECT_EQ(name->errorLabel()->text(), "Enter a name.");
    EXPECT_EQ(other->errorText(), "Required") << "every field is validated, not only the first";
    EXPECT_EQ(name->frame()->borderColor(), AppColors::danger);
    EXPECT_TRUE(name->fieldLabel()->isHelperShown()) << "the help line stays under a text field";

    // Without validation on input the message stays while the user types.
    QTest::keyClicks(name->editor(), "R");
    // "R" already satisfies requiredName, but nothing has validated since, so the old message is
    // still there.
    EXPECT_EQ(name->errorText(), "Enter a name.");

    // After a failed save the form validates as the user types: messages clear and come back.
    page.form->setValidateOnInput(true);
    QTest::keyClicks(name->editor(), "a");
    EXPECT_EQ(name->errorText(), std::nullopt);
    EXPECT_FALSE(name->errorLabel()->isVisible());
    EXPECT_EQ(other->errorText(), "Required") << "the whole form is validated again";
    // The text is "Ra" by now, so two Backspaces empty it and the message must come back.
    QTest::keyClick(name->editor(), Qt::Key_Backspace);
    QTest::keyClick(name->editor(), Qt::Key_Backspace);
    EXPECT_EQ(name->errorText(), "Enter a name.");
    QTest::keyClicks(other->editor(), "x");
    EXPECT_EQ(other->errorText(), std::nullopt);
    // The second field has just become valid, but the name is still empty, so the form as a whole
    // is refused.
    EXPECT_TRUE(page.form->validate() == false);
    name->setText(QStringLiteral("Ravi"));
    EXPECT_TRUE(page.form->validate());
}

// A refused validation puts the keyboard focus in the first field, in Tab order, that shows its
// message (not the form's first field); a check that follows typing or a change of language
// leaves the focus where it is.
TEST(FormScope, ARefusedValidationFocusesTheFirstFieldShowingItsMessage)
{
    const auto required = [](const QString& t) -> std::optional<UiText> {
        return t.isEmpty() ? std::optional<UiText>(u"Required") : std::nullopt;
    };
    // One number gives both expectations: an index means validate() returns false and focuses that
    // field, while -1 means it returns true and moves nothing. With "Ravi", "12" and "" the answer
    // is 2.
    const struct {
        const char* name;
        QStringList texts;  // of the fields top to bottom
        int focused;  // the field focused after validate, -1: the button keeps the focus
    } cases[] = {
        {"the second of two empty fields comes after a filled first", {"Ravi", "", ""}, 1},
        {"only the last is empty", {"Ravi", "12", ""}, 2},
        {"all filled: the focus stays", {"Ravi", "12", "x"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        QList<AppTextField*> fields;
        for (int i = 0; i < 3; ++i) {
            fields.append(page.add(new AppTextField));
            fields[i]->setValidator(required);
            fields[i]->setText(c.texts[i]);
        }
        auto* save = page.add(new QPushButton(QStringLiteral("Save")));
        page.show();
        // The focus starts on the button, outside the three fields, so a move into a field and a
        // focus left alone can be told apart.
        save->setFocus(Qt::TabFocusReason);

        EXPECT_EQ(page.form->validate(), c.focused < 0);
        if (c.focused < 0)
            EXPECT_TRUE(save->hasFocus());
        else
            EXPECT_TRUE(fields[c.focused]->editor()->hasFocus());

        // The same messages checked again leave the focus alone.
        save->setFocus(Qt::TabFocusReason);
        // recheck() gives the same answer as validate() for the same texts but must not move the
        // focus, which has just been put back on the button.
        EXPECT_EQ(page.form->recheck(), c.focused < 0);
        EXPECT_TRUE(save->hasFocus());
    }
}

// Uses the field's own setting and never calls validate() on the form, so the message can only
// come from typing.
TEST(AppTextField, FieldThatValidatesOnInputShowsItsMessageAsTheUserTypes)
{
    Page page;
    auto* count = page.add(new AppTextField);
    count->setText(QStringLiteral("1"));
    count->setValidateOnInput(true);
    count->setValidator([](const QString& t) -> std::optional<UiText> {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        // toInt() clears ok for empty text, for letters and for a number too large for int, so
        // those are refused along with values outside 1 to 100.
        if (!ok || n < 1 || n > 100)
            return UiText(u"Choose between 1 and 100 labels.");
        return std::nullopt;
    });
    page.show();
    // The field holds "1", so typing "000" makes 1000, which is over the limit. One Backspace
    // leaves 100, the largest value allowed.
    QTest::keyClicks(count->editor(), "000");
    EXPECT_EQ(count->errorText(), "Choose between 1 and 100 labels.");
    QTest::keyClick(count->editor(), Qt::Key_Backspace);
    EXPECT_EQ(count->errorText(), std::nullopt);
}

// A message already shown under a field reads in the language switched to, without the form
// checking again; a name filled into it stays as typed, though "Cash" is also a text of the tables.
TEST(FieldMessages, FollowALanguageSwitchWhileShownAndKeepTheirDataAsTyped)
{
    testing_support::ScopedLanguage language(QStringLiteral("en"));
    Page page;
    auto* phone = page.add(new AppTextField);
    phone->setValidator([](const QString&) -> std::optional<UiText> {
        // The name goes in through arg() and is not part of the text to translate. That is what
        // keeps "Cash" unchanged in all three languages.
        return UiText(u"Already used by %1 in your customers").arg(QStringLiteral("Cash"));
    });
    auto* amount = page.add(new AppTextField);
    // This is 0.01 above the limit of 1000000000000, which the messages below write with Indian
    // grouping as ₹10,00,00,00,00,000.
    amount->setText(QStringLiteral("1000000000000.01"));
    amount->setValidator([](const QString& text) { return moneyFieldError(text); });
    auto* date = page.add(new AppDatePickerField);
    date->setValidator([](std::optional<QDate> day) -> std::optional<UiText> {
        return day ? std::nullopt : std::optional<UiText>(u"Pick a date");
    });
    page.show();
    // The only validation in this test. The loop below just switches the language, so the texts it
    // reads come from messages already shown.
    ASSERT_FALSE(page.form->validate());

    // The last case returns to English, so a message must also come back from a translation and
    // not only go into one.
    const struct {
        const char* code;
        QString phone;
        QString amount;
        QString date;
    } cases[] = {
        {"hi", QStringLiteral("आपके ग्राहकों में Cash पहले से इस नंबर का इस्तेमाल करते हैं"),
         QStringLiteral("₹10,00,00,00,00,000 से ज़्यादा नहीं हो सकता"), QStringLiteral("तारीख चुनें")},
        {"mr", QStringLiteral("तुमच्या ग्राहकांमध्ये Cash हा नंबर आधीच वापरतात"),
         QStringLiteral("₹10,00,00,00,00,000 पेक्षा जास्त असू शकत नाही"), QStringLiteral("तारीख निवडा")},
        {"en", QStringLiteral("Already used by Cash in your customers"),
         QStringLiteral("Cannot exceed ₹10,00,00,00,00,000"), QStringLiteral("Pick a date")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        language.i18n().setCode(QString::fromLatin1(c.code));
        EXPECT_EQ(phone->errorLabel()->text(), c.phone);
        EXPECT_EQ(phone->errorText(), c.phone);
        EXPECT_EQ(amount->errorLabel()->text(), c.amount);
        EXPECT_EQ(date->errorLabel()->text(), c.date);
        EXPECT_EQ(date->errorText(), c.date);
    }
}

TEST(AppTextField, ChangedReportsUserEditsOnlyAndSubmittedReportsEnter)
{
    Page page;
    auto* field = page.add(new AppTextField);
    QSignalSpy changed(field, &AppTextField::changed);
    QSignalSpy submitted(field, &AppTextField::submitted);
    page.show();
    field->setText(QStringLiteral("from code"));
    EXPECT_EQ(changed.count(), 0);
    // Empties the field so that the typed text is exactly "ab". Like the call before it, this one
    // is not reported.
    field->setText(QString());
    QTest::keyClicks(field->editor(), "ab");
    // Two keys give two reports, and each carries the whole text and not the key typed: the last
    // one is "ab".
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().first().toString(), "ab");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.first().first().toString(), "ab");
}

TEST(AppTextField, PrefixTextIsTrimmedAndAnIconWinsOverIt)
{
    struct Case {
        QString prefixText;
        bool withIcon;
        QString shownText;
        bool iconShown;
    };
    const Case cases[] = {
        {QStringLiteral("₹ "), false, QStringLiteral("₹"), false},
        {QStringLiteral("+91  "), false, QStringLiteral("+91"), false},
        {QStringLiteral("₹ "), true, QString(), true},
        {QString(), false, QString(), false},
    };
    for (const Case& c : cases) {
        Page page;
        auto* field = page.add(new AppTextField);
        field->setPrefixText(c.prefixText);
        if (c.withIcon)
            field->setPrefixIcon(AppIcon("search"));
        page.show();
        QLabel* prefix = field->frame()->prefixTextLabel();
        // A hidden label counts as no text, so one expected value covers a prefix that is absent
        // and one that an icon has replaced.
        EXPECT_EQ(prefix->isVisible() ? prefix->text() : QString(), c.shownText) << c.prefixText.toStdString();
        // The icon view can be null when no icon was set, so the pointer is tested before
        // isVisible() is called.
        EXPECT_EQ(field->frame()->prefixIconView() && field->frame()->prefixIconView()->isVisible(), c.iconShown);
    }
}

TEST(AppTextField, MaxLengthRefusesTypingAndCutsAPasteAfterTheFilters)
{
    Page page;
    auto* phone = page.add(new AppTextField);
    phone->setMaxLength(10);
    phone->setInputFilters({InputFilters::digitsOnly()});
    QSignalSpy changed(phone, &AppTextField::changed);
    page.show();

    QTest::keyClicks(phone->editor(), "98765a43210");
    EXPECT_EQ(phone->text(), "9876543210") << "the letter is filtered out, the eleventh digit refused";
    const int reports = changed.count();
    // The field already holds its ten digits, so this key is refused. The count saved above shows
    // that the refusal emitted nothing.
    QTest::keyClicks(phone->editor(), "7");
    EXPECT_EQ(phone->text(), "9876543210");
    EXPECT_EQ(changed.count(), reports) << "a refused key reports no change";

    phone->setText(QStringLiteral("12"));
    lineOf(phone)->setCursorPosition(2);
    // The paste has 14 characters, ten of them digits. Filtered first, it makes 123456789012,
    // which is cut to 1234567890. Cut first, just eight characters, "34-56-78", would fit and the
    // result would be 12345678.
    QApplication::clipboard()->setText(QStringLiteral("34-56-78-90-12"));
    QTest::keySequence(phone->editor(), QKeySequence::Paste);
    EXPECT_EQ(phone->text(), "1234567890") << "a paste is filtered first, then cut at the limit";

    // A multi-line entry holds the same limit.
    auto* note = page.add(new AppTextField);
    // Asking for several lines gives the field a QPlainTextEdit, so the editor is fetched after
    // this call. The last check of the test confirms its type.
    note->setLines(4, 2);
    note->setMaxLength(5);
    // The page is already on screen when this field is added, so it is shown here at once to be
    // able to take the focus and the paste.
    note->show();
    QApplication::clipboard()->setText(QStringLiteral("abcdefgh"));
    note->editor()->setFocus();
    QTest::keySequence(note->editor(), QKeySequence::Paste);
    EXPECT_EQ(note->text(), "abcde");
    ASSERT_NE(qobject_cast<QPlainTextEdit*>(note->editor()), nullptr);
}

// None of these fields calls setMaxLength(). The limit follows from the keyboard type, or from the
// field having several lines: 100 for plain text, 254 for email, 15 for phone and 1000 for notes.
TEST(AppTextField, WithoutALimitOfItsOwnAFieldStopsAtTheServicesLimitForItsKindOfText)
{
    Page page;
    auto* name = page.add(new AppTextField);
    auto* email = page.add(new AppTextField);
    email->setKeyboardType(KeyboardType::email);
    auto* phone = page.add(new AppTextField);
    phone->setKeyboardType(KeyboardType::phone);
    auto* notes = page.add(new AppTextField);
    notes->setLines(3);
    page.show();
    struct Case {
        AppTextField* field;
        int limit;
    };
    for (const auto& [field, limit] : {Case{name, 100}, Case{email, 254}, Case{phone, 15}, Case{notes, 1000}}) {
        // The paste is 50 characters longer than the limit, so a size equal to the limit shows
        // that it was cut there and not refused whole.
        QApplication::clipboard()->setText(QString(limit + 50, QLatin1Char('a')));
        field->editor()->setFocus();
        QTest::keySequence(field->editor(), QKeySequence::Paste);
        EXPECT_EQ(field->text().size(), limit);
        QTest::keyClicks(field->editor(), "b");
        EXPECT_EQ(field->text().size(), limit) << "a full field takes no more";
    }

    // A text stored longer, before there were limits, is shown whole and can be shortened.
    const QString stored(150, QLatin1Char('s'));
    // setText() is not held to the limit, so all 150 characters stay in a field where typing stops
    // at 100. Cutting here would lose stored data.
    name->setText(stored);
    EXPECT_EQ(name->text(), stored);
    lineOf(name)->setCursorPosition(150);
    // Removing a character is accepted although the remaining 149 are still over the limit. The
    // "x" typed next is refused for the same reason.
    QTest::keyClick(name->editor(), Qt::Key_Backspace);
    EXPECT_EQ(name->text().size(), 149);
    QTest::keyClicks(name->editor(), "x");
    EXPECT_EQ(name->text().size(), 149) << "but not lengthened";
}

TEST(AppTextField, DisabledFieldIsGreyAndTakesNoFocus)
{
    Page page;
    auto* before = page.add(new QLineEdit);
    auto* field = page.add(new AppTextField);
    auto* after = page.add(new QLineEdit);
    field->setEnabled(false);
    page.show();
    EXPECT_EQ(field->frame()->decoration().fill(), AppColors::surfaceMuted);
    // Qt ignores setFocus() on a disabled widget. The test then tries Tab and a click, the other
    // two ways in.
    field->editor()->setFocus();
    EXPECT_FALSE(field->editor()->hasFocus());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab passes over the disabled field";
    QTest::mouseClick(field->editor(), Qt::LeftButton);
    EXPECT_FALSE(field->editor()->hasFocus());

    field->setEnabled(true);
    EXPECT_EQ(field->frame()->decoration().fill(), AppColors::surface);
}

TEST(AppTextField, AutofocusTakesTheFocusWhenFirstShown)
{
    Page page;
    // Another field stands first on the page, so the focus has to pass over it to reach the one
    // with autofocus.
    page.add(new QLineEdit);
    auto* field = page.add(new AppTextField);
    field->setAutofocus(true);
    page.show();
    // The focus may arrive after show() has returned, so the test waits up to a second for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->editor()->hasFocus(); }, 1000));
}

// An amount the program wrote (a due, a balance) is selected when the program or Tab brings the
// focus, so typing replaces it; a click keeps it and types where it lands, as in any field; an
// amount the user typed and any other text keep the caret where it goes.
TEST(AppTextField, AnAmountTheProgramWroteIsReplacedByTypingAfterTabButNotAfterAClick)
{
    // The ways fall into two groups: focus from the program, Tab or Shift+Tab selects an amount
    // the program wrote, while a click puts the caret where it lands. Each case then types "45",
    // and the resulting text shows whether there was a selection.
    enum class Way { program, tab, backtab, clickAtEnd, clickAtStart };
    const struct {
        const char* name;
        KeyboardType keyboard;
        bool typedBefore;  // the user typed "129" over it first, then left the field
        Way way;
        const char* shown;
    } cases[] = {
        {"focused by the program", KeyboardType::decimal, false, Way::program, "45"},
        {"reached by Tab", KeyboardType::decimal, false, Way::tab, "45"},
        {"reached by Shift+Tab", KeyboardType::decimal, false, Way::backtab, "45"},
        {"clicked after its last digit", KeyboardType::decimal, false, Way::clickAtEnd, "129.0045"},
        {"clicked before its first digit", KeyboardType::decimal, false, Way::clickAtStart, "45129.00"},
        {"a signed amount focused by the program", KeyboardType::signedDecimal, false, Way::program, "45"},
        {"typed by the user, focused by the program", KeyboardType::decimal, true, Way::program, "12945"},
        {"typed by the user, clicked", KeyboardType::decimal, true, Way::clickAtEnd, "12945"},
        {"not an amount, focused by the program", KeyboardType::text, false, Way::program, "129.0045"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        auto* before = page.add(new QLineEdit);
        auto* field = page.add(new AppTextField);
        auto* after = page.add(new QLineEdit);
        field->setKeyboardType(c.keyboard);
        field->setText(QStringLiteral("129.00"));
        page.show();
        QLineEdit* line = lineOf(field);
        // Typing "129" over the whole text makes the amount the user's own. It is no longer
        // selected on the next focus, so "45" is added at the end and gives 12945.
        if (c.typedBefore) {
            line->setFocus(Qt::OtherFocusReason);
            line->selectAll();
            QTest::keyClicks(line, QStringLiteral("129"));
        }
        // Takes the focus out of the field in every case, so that each way below brings it in
        // afresh.
        before->setFocus(Qt::OtherFocusReason);
        switch (c.way) {
        case Way::program: line->setFocus(Qt::OtherFocusReason); break;
        case Way::tab: QTest::keyClick(before, Qt::Key_Tab); break;
        case Way::backtab:
            after->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Way::clickAtEnd:
            // This point is near the right edge, past the short text, so the caret goes after the
            // last digit and "45" makes 129.0045.
            QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().bottomRight() - QPoint(2, 2));
            break;
        case Way::clickAtStart: QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(1, line->height() / 2)); break;
        }
        ASSERT_TRUE(line->hasFocus());
        QTest::keyClicks(line, QStringLiteral("45"));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
}

// The program writing the amount again (Full amount) selects it again on the next focus; a click
// that chooses part of it keeps that part chosen.
TEST(AppTextField, AnAmountWrittenAgainIsSelectedAgainAndADragKeepsItsChoice)
{
    Page page;
    auto* before = page.add(new QLineEdit);
    auto* field = page.add(new AppTextField);
    field->setKeyboardType(KeyboardType::decimal);
    field->setText(QStringLiteral("50"));
    page.show();
    QLineEdit* line = lineOf(field);
    line->setFocus(Qt::OtherFocusReason);
    // "50" was written by the program and is selected on focus, so "7" replaces it. From here the
    // text counts as typed by the user.
    QTest::keyClicks(line, QStringLiteral("7"));
    ASSERT_EQ(field->text(), QStringLiteral("7"));
    // The field still has the focus at this point. The amount is selected when the focus comes in,
    // so the focus has to leave and return before the check.
    field->setText(QStringLiteral("129.00"));
    before->setFocus(Qt::OtherFocusReason);
    line->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(line->selectedText(), QStringLiteral("129.00"));

    before->setFocus(Qt::OtherFocusReason);
    // Press and release use the same point, so the mouse itself chooses nothing. The selection set
    // between them must survive the release, neither widened to the whole amount nor dropped.
    const QPoint at(2, line->height() / 2);
    QTest::mousePress(line, Qt::LeftButton, {}, at);
    line->setSelection(0, 3);  // what a drag over "129" chooses
    QTest::mouseRelease(line, Qt::LeftButton, {}, at);
    EXPECT_EQ(line->selectedText(), QStringLiteral("129"));
}

TEST(AppSearchField, ClearButtonEmptiesTheTextAndReportsTheEmptyTextOnce)
{
    Page page;
    auto* search = page.add(new AppSearchField);
    QSignalSpy changed(search, &AppSearchField::changed);
    page.show();
    EXPECT_FALSE(search->clearButton()->isVisible());

    QTest::keyClicks(search->editor(), "su");
    ASSERT_EQ(changed.count(), 2) << "every edit is reported at once";
    EXPECT_EQ(changed.last().first().toString(), "su");
    ASSERT_TRUE(search->clearButton()->isVisible());

    // Empties the spy so that the count below covers the click alone. Clearing two letters must
    // give one report, not two.
    changed.clear();
    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    EXPECT_EQ(search->text(), "");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), "");
    EXPECT_FALSE(search->clearButton()->isVisible());

    // Text set by the screen brings the clear button without a report.
    search->setText(QStringLiteral("rice"));
    EXPECT_TRUE(search->clearButton()->isVisible());
    // Still the one report from the clear button, so setText() added none.
    EXPECT_EQ(changed.count(), 1);
}

TEST(AppSearchField, FixedWidthAndHeight)
{
    Page page;
    auto* search = page.add(new AppSearchField);
    search->setWidth(240);
    page.show();
    EXPECT_EQ(search->width(), 240);
    // No height was asked for: 36 is the search field's own.
    EXPECT_EQ(search->height(), 36);
}

TEST(FieldBox, BorderPriorityIsErrorThenFocusThenHover)
{
    Page page;
    auto* before = page.add(new QLineEdit);
    auto* box = page.add(new FieldBox);
    page.show();

    struct Expect {
        QColor color;
        qreal width;
    };
    // Checks colour and width together, because they follow different rules. The colour goes by
    // priority, while the width depends on focus alone: 1.5 with it and 1.0 without.
    auto check = [&](const Expect& e, const char* what) {
        EXPECT_EQ(box->borderColor(), e.color) << what;
        EXPECT_EQ(box->borderWidth(), e.width) << what;
    };
    check({AppColors::border, 1.0}, "at rest");
    // The hover is made by sending the enter event directly, so the result does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(box, &enter);
    check({AppColors::borderStrong, 1.0}, "hovered");
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    check({AppColors::brand, 1.5}, "focused and hovered");
    box->setError(true);
    check({AppColors::danger, 1.5}, "error while focused");
    // Moves the focus away without a leave event, so the box still counts as hovered. The error
    // colour must win over the hover colour, and the width drops back to 1.0.
    before->setFocus();
    check({AppColors::danger, 1.0}, "error, hovered");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    check({AppColors::danger, 1.0}, "error");
}

TEST(FieldBox, ClickEnterAndSpaceTapButAClickDoesNotFocus)
{
    Page page;
    auto* other = page.add(new QLineEdit);
    auto* box = page.add(new FieldBox);
    QSignalSpy tapped(box, &FieldBox::tapped);
    page.show();
    // Gives the focus to another widget first, so the click below would have to take it from there
    // if it focused the box.
    other->setFocus();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 1);
    EXPECT_FALSE(box->hasFocus());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    // Enter on the keypad arrives with KeypadModifier set. It must still tap, unlike Space with
    // Control below, so the modifier test cannot simply refuse every modifier.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_Space);
    // One click and three keys make four taps.
    EXPECT_EQ(tapped.count(), 4);
    QTest::keyClick(box, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(tapped.count(), 4) << "not with a modifier";
    EXPECT_EQ(box->height(), 38);
}

TEST(FieldLabel, RequiredMarkAndHelperAndALabelShownAsGiven)
{
    Page page;
    auto* label = page.add(new FieldLabel);
    // The label looks like markup on purpose. With its default format QLabel would detect the tags
    // and show a bold Name; here the tags must appear as characters.
    label->setLabel(UiText::asIs(QStringLiteral("<b>Name</b>")));
    label->setChild(new QLineEdit);
    page.show();
    // The labels are collected once, before the mark is switched on. The later check finds " *" in
    // this same list, so the mark's label has to exist from the start and only change its
    // visibility.
    auto labels = label->findChildren<QLabel*>();
    auto shown = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](QLabel* l) { return l->isVisible() && l->text() == text; });
    };
    EXPECT_TRUE(shown("<b>Name</b>"));
    for (QLabel* l : labels)
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown(" *"));
    label->setRequired(true);
    EXPECT_TRUE(shown(" *"));
    label->setHelper(u"Ten digits");
    EXPECT_TRUE(label->isHelperShown());
    // Hiding wins over the helper text set just before, without that text being removed.
    label->setHelperHidden(true);
    EXPECT_FALSE(label->isHelperShown());
}
