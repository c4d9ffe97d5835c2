/*
 * Stacks a caption row, the field itself, an error line and a help line in one column, and keeps
 * the field's accessible name and description in step with them. The caption and help setters
 * store their value and call refresh, which pushes the stored state into the widgets; setError and
 * setChild touch only their own part. These paths end in nameItsField, so assistive technology is
 * given the same caption and message that the eye sees.
 */
#include "ui/fields/field_label.h"

#include "ui/accessibility.h"
#include "ui/fields/field_style.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FieldLabel::FieldLabel(QWidget* parent)
    : QWidget(parent),
      captionRow_(new QWidget(this)),
      caption_(new Tr(UiText(), AppText::label().withWeight(600).withColor(AppColors::ink), captionRow_)),
      mark_(new QLabel(QStringLiteral(" *"), captionRow_)),
      errorText_(new Tr(UiText(), AppText::caption().withColor(AppColors::danger), this)),
      helperText_(new Tr(UiText(), AppText::caption(), this)),
      layout_(new QVBoxLayout(this))
{
    // The message is spoken as it appears, named before it shows; what it is comes first.
    accessibility::setRole(errorText_, accessibility::Role::alert);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* row = new QHBoxLayout(captionRow_);
    row->setContentsMargins(0, 0, 0, FieldMetrics::labelGap);
    row->setSpacing(0);
    mark_->setTextFormat(Qt::PlainText);
    applyTextStyle(mark_, AppText::label().withWeight(600).withColor(AppColors::danger));
    row->addWidget(caption_);
    row->addWidget(mark_);
    row->addStretch(1);

    errorText_->setWordWrap(true);
    errorText_->setContentsMargins(0, FieldMetrics::helperGap, 0, 0);
    errorText_->hide();

    helperText_->setWordWrap(true);
    helperText_->setContentsMargins(0, FieldMetrics::helperGap, 0, 0);

    caption_->setObjectName(QStringLiteral("fieldCaption"));
    // The accessible name is handed over as a finished string, so a change of language has to
    // build it again.
    kit::onLanguageChanged(this, [this] { nameItsField(); });

    layout_->addWidget(captionRow_);
    layout_->addWidget(errorText_);
    layout_->addWidget(helperText_);
    // With nothing set yet, this hides the caption row, the mark and the help line.
    refresh();
}

void FieldLabel::setLabel(const UiText& label)
{
    label_ = label;
    refresh();
}

QString FieldLabel::label() const
{
    return caption_->text();
}

void FieldLabel::setRequired(bool required)
{
    required_ = required;
    refresh();
}

void FieldLabel::setHelper(const UiText& helper)
{
    helper_ = helper;
    refresh();
}

void FieldLabel::setHelperHidden(bool hidden)
{
    helperHidden_ = hidden;
    refresh();
}

bool FieldLabel::isHelperShown() const
{
    return !helper_.isEmpty() && !helperHidden_;
}

void FieldLabel::setError(const std::optional<UiText>& error)
{
    error_ = error;
    errorText_->setText(error.value_or(UiText()));
    errorText_->setVisible(error.has_value());
    // Reads error_, so it has to follow the assignment above.
    nameItsField();
}

QLabel* FieldLabel::errorLabel() const
{
    return errorText_;
}

void FieldLabel::setChild(QWidget* child)
{
    // Without this check, setting the same child again would schedule it for deletion and then put
    // it back into the layout.
    if (child_ == child)
        return;
    if (child_) {
        layout_->removeWidget(child_);
        // The old child lives on until control returns to the event loop, so it may be replaced
        // from one of its own signals.
        child_->deleteLater();
    }
    child_ = child;
    // Index 1 is just below the caption row at 0 and pushes the error and help lines down.
    if (child_)
        layout_->insertWidget(1, child_);
    nameItsField();
}

// Chooses the target by focus policy: a parent that takes focus wins even when there is a child,
// then the child itself, then the first line or plain text editor found inside the child.
void FieldLabel::nameItsField()
{
    // A choice field holds its label; a box or a text field's editor is held by it.
    QWidget* field = nullptr;
    if (QWidget* holder = parentWidget(); holder && holder->focusPolicy() != Qt::NoFocus)
        field = holder;
    else if (child_ && child_->focusPolicy() != Qt::NoFocus)
        field = child_;
    else if (child_) {
        // The editor, never a button beside it in the frame.
        for (QWidget* w : child_->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
                field = w;
                break;
            }
        }
    }
    accessibility::nameField(field, label_.shown(), error_ ? error_->shown() : QString());
}

void FieldLabel::refresh()
{
    caption_->setText(label_);
    // An empty label hides the whole row, so a required field without a label shows no mark
    // either.
    captionRow_->setVisible(!label_.isEmpty());
    mark_->setVisible(required_);
    helperText_->setText(helper_);
    helperText_->setVisible(isHelperShown());
    nameItsField();
}
