/*
 * Wraps a line edit in a decorated frame and offers a clear button while there is text. Two
 * signals of the editor divide the work: textChanged fires for every change and keeps the clear
 * button in step, while textEdited fires only for the user's edits and is passed on as `changed`.
 * Calling clear() on the editor is not a user edit to Qt, so the button's handler emits `changed`
 * itself.
 */
#include "ui/fields/app_search_field.h"

#include "ui/fields/clear_button.h"
#include "ui/fields/field_decoration.h"
#include "ui/fields/field_style.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

AppSearchField::AppSearchField(QWidget* parent)
    : QWidget(parent), frame_(new FieldFrame(this)), edit_(new QLineEdit), clear_(new ClearButton(this))
{
    // The field owns its clear button while no text shows it; the frame takes it in when it shows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    setFixedHeight(FieldMetrics::searchHeight);

    edit_->setFrame(false);
    applyTextStyle(edit_, AppText::body().withSize(FieldMetrics::entryTextSize).withColor(AppColors::ink));
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColors::faint);
    edit_->setPalette(palette);
    frame_->setContent(edit_);

    connect(edit_, &QLineEdit::textChanged, this, [this] { refreshClear(); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { emit changed(text); });
    connect(clear_, &ClearButton::clicked, this, [this] {
        edit_->clear();
        emit changed(QString());
    });
    refreshClear();
    kit::onLanguageChanged(this, [this] { showHint(); });
}

QString AppSearchField::text() const
{
    return edit_->text();
}

void AppSearchField::setText(const QString& text)
{
    edit_->setText(text);
}

void AppSearchField::setHint(const UiText& hint)
{
    hint_ = hint;
    showHint();
}

void AppSearchField::showHint()
{
    edit_->setPlaceholderText(hint_.shown());
    // A search box has no caption: its hint names it.
    edit_->setAccessibleName(hint_.shown());
}

void AppSearchField::setWidth(std::optional<int> width)
{
    if (width) {
        setFixedWidth(*width);
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both have to be released.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void AppSearchField::setAutofocus(bool autofocus)
{
    autofocus_ = autofocus;
}

void AppSearchField::refreshClear()
{
    const bool showClear = !edit_->text().isEmpty();
    // Only the step between empty and non-empty text matters, so further typing does not rebuild
    // the decoration. The first call goes through whatever the button's state, because it also
    // sets up the search icon.
    if (decorated_ && showClear == clear_->isVisibleTo(frame_))
        return;
    decorated_ = true;
    frame_->setDecoration(fieldDecoration(true, {}, AppIcon("search"), {}, showClear ? clear_ : nullptr));
    clear_->setVisible(showClear);
}

void AppSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (autofocus_ && !autofocusDone_) {
        // Done once, so showing the field again does not pull the focus back. The zero timer lets
        // the current show finish first, and is dropped if the field is destroyed.
        autofocusDone_ = true;
        QTimer::singleShot(0, this, [this] { edit_->setFocus(Qt::OtherFocusReason); });
    }
}
