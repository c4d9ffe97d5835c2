/*
 * A form's text entry that runs on a QLineEdit for one line and a QPlainTextEdit for several; once
 * built, exactly one of line_ and multi_ is set. User edits go through onEdited, which filters and
 * shortens the text, writes it back if that altered it, and reports it if it differs from
 * lastText_. settingText_ marks text written by code, which must not be taken for typing. Hint,
 * keyboard type and read-only state are kept in members so that buildEditor can give them to a new
 * editor.
 */
#include "ui/fields/app_text_field.h"

#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/kit_tr.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

void styleEditor(QWidget* editor)
{
    applyTextStyle(editor, AppText::body().withSize(FieldMetrics::entryTextSize).withColor(AppColors::ink));
    QPalette palette = editor->palette();
    // Each group is set so that the clear background and the hint colour also hold while the
    // window is inactive or the field disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::PlaceholderText, AppColors::faint);
    }
    editor->setPalette(palette);
    editor->setAutoFillBackground(false);
}

// The result advises input methods and on-screen keyboards. It does not check what is typed; that
// is left to the filters.
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::number: return Qt::ImhDigitsOnly;
    case KeyboardType::decimal: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::signedDecimal: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardType::email: return Qt::ImhEmailCharactersOnly;
    case KeyboardType::name: return Qt::ImhNoPredictiveText;
    case KeyboardType::text: break;
    }
    return Qt::ImhNone;
}

}  // namespace

AppTextField::AppTextField(QWidget* parent) : FormField(parent), label_(new FieldLabel(this)), frame_(new FieldFrame)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(label_);
    label_->setChild(frame_);

    setFocusPolicy(Qt::NoFocus);
    buildEditor();
    kit::onLanguageChanged(this, [this] { refreshHint(); });
}

QLabel* AppTextField::errorLabel() const
{
    return label_->errorLabel();
}

QWidget* AppTextField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

QString AppTextField::text() const
{
    return line_ ? line_->text() : multi_->toPlainText();
}

void AppTextField::setText(const QString& text)
{
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        multi_->setPlainText(text);
    settingText_ = false;
    // Text from code is taken as it is, without filters or length limit, and becomes what the next
    // edit is compared with.
    lastText_ = text;
    // Marks text that came from code and that the user has not edited yet; selectsOnFocus()
    // depends on it.
    programText_ = !text.isEmpty();
    refreshEditorHeight();
}

void AppTextField::setLabel(const UiText& label)
{
    label_->setLabel(label);
}
void AppTextField::setHelper(const UiText& helper)
{
    label_->setHelper(helper);
}
void AppTextField::setRequired(bool required)
{
    label_->setRequired(required);
}
void AppTextField::setValidator(Validator validator)
{
    validator_ = std::move(validator);
}
void AppTextField::setInputFilters(QList<InputFilter> filters)
{
    // New filters act from the next edit on; text already in the editor is not run through them.
    filters_ = std::move(filters);
}
void AppTextField::setMaxLength(std::optional<int> maxLength)
{
    maxLength_ = maxLength;
}

// An explicit limit wins, then the keyboard type, then the line count. A phone field of several
// lines therefore still gets 15, not 1000.
int AppTextField::effectiveMaxLength() const
{
    if (maxLength_)
        return *maxLength_;
    if (keyboard_ == KeyboardType::phone)
        return 15;
    if (keyboard_ == KeyboardType::email)
        return 254;
    return maxLines_ > 1 ? 1000 : 100;
}

void AppTextField::setHint(const UiText& hint)
{
    hint_ = hint;
    refreshHint();
}

void AppTextField::refreshHint()
{
    if (line_)
        line_->setPlaceholderText(hint_.shown());
    else
        multi_->setPlaceholderText(hint_.shown());
    refreshDecoration();
}

void AppTextField::setKeyboardType(KeyboardType type)
{
    keyboard_ = type;
    editor()->setInputMethodHints(hintsFor(type));
}

void AppTextField::setLines(int maxLines, std::optional<int> minLines)
{
    const bool wasSingle = maxLines_ <= 1;
    // Zero or a negative count is treated as one line.
    maxLines_ = qMax(1, maxLines);
    minLines_ = minLines;
    // The editor is replaced only when the field crosses between one line and several. Going from
    // 3 to 5 lines changes just the height.
    if (wasSingle != (maxLines_ <= 1))
        buildEditor();
    refreshEditorHeight();
}

void AppTextField::setPrefixIcon(std::optional<AppIcon> icon)
{
    prefixIcon_ = icon;
    refreshDecoration();
}

void AppTextField::setPrefixText(const QString& text)
{
    prefixText_ = text;
    refreshDecoration();
}

void AppTextField::setSuffix(QWidget* suffix)
{
    suffix_ = suffix;
    refreshDecoration();
}

void AppTextField::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (line_)
        line_->setReadOnly(readOnly);
    else
        multi_->setReadOnly(readOnly);
}

void AppTextField::setAutofocus(bool autofocus)
{
    autofocus_ = autofocus;
}

void AppTextField::buildEditor()
{
    // The text has to be read before the old editor is deleted. On the first build there is no
    // editor to ask.
    const QString current = (line_ || multi_) ? text() : QString();
    // The frame lets go of the old editor before it is deleted, so it is not left holding a dead
    // widget.
    frame_->setContent(nullptr);
    delete line_;
    delete multi_;
    // Both are cleared because the other methods choose the editor by testing line_; a stale
    // pointer there would send them to a deleted widget.
    line_ = nullptr;
    multi_ = nullptr;
    if (maxLines_ <= 1) {
        line_ = new QLineEdit;
        line_->setFrame(false);
        line_->setPlaceholderText(hint_.shown());
        line_->setReadOnly(readOnly_);
        line_->setMinimumHeight(FieldMetrics::boxHeight - 2);
        // textEdited does not fire for setText, so this path needs no settingText_ test.
        connect(line_, &QLineEdit::textEdited, this, [this] { onEdited(); });
        connect(line_, &QLineEdit::returnPressed, this, [this] { emit submitted(text()); });
        line_->installEventFilter(this);
    } else {
        multi_ = new QPlainTextEdit;
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->setPlaceholderText(hint_.shown());
        multi_->setReadOnly(readOnly_);
        // Tab moves on to the next field instead of being typed into the text.
        multi_->setTabChangesFocus(true);
        multi_->document()->setDocumentMargin(0);
        multi_->setContentsMargins(0, FieldMetrics::paddingY, 0, FieldMetrics::paddingY);
        // textChanged also fires for setPlainText, so settingText_ decides whether this was an
        // edit. The height is refreshed either way.
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            if (!settingText_)
                onEdited();
            refreshEditorHeight();
        });
    }
    QWidget* e = editor();
    styleEditor(e);
    e->setInputMethodHints(hintsFor(keyboard_));
    frame_->setContent(e);
    // Focusing the field focuses its editor (the field itself takes no focus).
    setFocusProxy(e);
    // Put back through setText, so that carrying the text over is not reported as a change.
    setText(current);
    refreshDecoration();
    label_->nameItsField();
}

void AppTextField::onEdited()
{
    programText_ = false;
    const QString typed = text();
    QString kept = typed;
    // Filters run in list order, each on the result of the one before. They run ahead of the
    // length test, so characters they remove do not count towards the limit.
    for (const InputFilter& filter : filters_)
        kept = filter(kept);
    const int limit = effectiveMaxLength();
    // With a limit of 10: pasting 5 characters into 8 makes 13, which is cut to 10; typing into a
    // full 10 makes 11, which goes back to the last text; deleting one from a stored 14 leaves 13,
    // which is not longer than before and is kept.
    if (characterCount(kept) > limit && characterCount(kept) > characterCount(lastText_)) {
        // A full field refuses more; a paste into a shorter one is cut at the limit. A text stored
        // longer than the limit may still be shortened.
        kept = characterCount(lastText_) >= limit ? lastText_ : firstCharacters(kept, limit);
    }
    if (kept != typed) {
        // Without this flag, writing the text back to the multi-line editor would call onEdited
        // again from inside itself.
        settingText_ = true;
        if (line_) {
            // The caret moves back by as much as was removed, and is worked out before setText
            // moves it. If a digit filter turns "12a3" into "123" with the caret after the "a", 3
            // - (4 - 3) puts it at 2, after the "12".
            const int cursor = qBound(0, line_->cursorPosition() - int(typed.size() - kept.size()), int(kept.size()));
            line_->setText(kept);
            line_->setCursorPosition(cursor);
        } else {
            QTextCursor c = multi_->textCursor();
            const int cursor = qBound(0, c.position() - int(typed.size() - kept.size()), int(kept.size()));
            multi_->setPlainText(kept);
            // setPlainText replaces the contents, so the cursor is fetched again before it is
            // placed.
            c = multi_->textCursor();
            c.setPosition(cursor);
            multi_->setTextCursor(c);
        }
        settingText_ = false;
    }
    // An edit that was refused or filtered away ends at the last text, and neither listeners nor
    // the form are told.
    if (kept == lastText_)
        return;
    lastText_ = kept;
    emit changed(kept);
    notifyUserChange();
}

void AppTextField::refreshDecoration()
{
    frame_->setDecoration(fieldDecoration(isEnabled(), hint_.shown(), prefixIcon_, prefixText_, suffix_));
}

void AppTextField::refreshEditorHeight()
{
    if (!multi_)
        return;
    const int lineHeight = multi_->fontMetrics().lineSpacing();
    // The document layout of QPlainTextEdit gives its height in lines, wrapped ones included. With
    // a minimum of 2 and a maximum of 5, one line of text gives 2, three give 3 and nine give 5.
    // Without a minimum the height stays at maxLines_. A minimum above the maximum raises the
    // upper bound, which keeps the bounds in order for qBound.
    const int lines = qBound(minLines_.value_or(maxLines_), int(multi_->document()->size().height()),
                             qMax(maxLines_, minLines_.value_or(1)));
    multi_->setFixedHeight(lines * lineHeight + 2 * FieldMetrics::paddingY + 4);
}

std::optional<UiText> AppTextField::validate()
{
    // A field without a validator passes, and any message it shows is cleared.
    std::optional<UiText> error = validator_ ? validator_(text()) : std::nullopt;
    showError(error);
    return error;
}

void AppTextField::showError(std::optional<UiText> error)
{
    error_ = std::move(error);
    label_->setError(error_);
    frame_->setError(error_.has_value());
}

bool AppTextField::selectsOnFocus() const
{
    // Typing then replaces a number filled in by code. After the user's first edit programText_ is
    // false, and coming back to the field no longer selects.
    return line_ && programText_ && !readOnly_ &&
        (keyboard_ == KeyboardType::decimal || keyboard_ == KeyboardType::signedDecimal);
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the single-line editor only; in multi-line mode line_ is null and
    // events go straight to the base class.
    if (watched != line_)
        return FormField::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // By Tab, by the program, or with the window or a menu handing it back. A click leaves the
        // caret where it lands, as in every other field.
        if (selectsOnFocus() && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            line_->selectAll();
        break;
    default: break;
    }
    return FormField::eventFilter(watched, event);
}

void AppTextField::changeEvent(QEvent* event)
{
    // The decoration is built from isEnabled(), so it has to be made again here. Qt also sends
    // this event when a parent is enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        refreshDecoration();
    FormField::changeEvent(event);
}

void AppTextField::showEvent(QShowEvent* event)
{
    FormField::showEvent(event);
    if (autofocus_ && !autofocusDone_) {
        // Set before the timer runs, so a field hidden and shown again does not ask for the focus
        // twice.
        autofocusDone_ = true;
        QTimer::singleShot(0, this, [this] {
            // Not once its sheet or dialog is closing: the focus has gone back to the opener.
            if (isEnabled() && editor() && !inClosingOverlay(this))
                editor()->setFocus(Qt::OtherFocusReason);
        });
    }
}
