/*
 * Builds a row of a label and a value and keeps the value's text, its selectability and its
 * accessible name in step. The constructor and later callers go through setValue for this, and a
 * language change renews the name alone.
 */
#include "ui/detail_row.h"

#include "ui/accessibility.h"
#include "ui/fields/field_style.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>

#include <cmath>

// The interaction flags are read from the new value label before setValue changes them, so value_
// has to stay declared before textFlags_.
DetailRow::DetailRow(const UiText& label, const UiText& value, qreal labelWidth, QWidget* parent)
    : QWidget(parent),
      label_(new Tr(label, AppText::body().withColor(AppColors::muted), this)),
      value_(new Tr(UiText(), this)),
      textFlags_(value_->textInteractionFlags())
{
    label_->setObjectName(QStringLiteral("detailLabel"));
    label_->setWordWrap(true);
    label_->setFixedWidth(int(std::round(labelWidth)));

    value_->setObjectName(QStringLiteral("detailValue"));
    applyTextStyle(value_, AppText::bodyStrong());
    // Data may hold characters such as "<", which must show as typed and not be read as markup.
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    setValue(value);
    kit::onLanguageChanged(this, [this] { accessibility::nameValue(value_, label_); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
    row->setSpacing(0);
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1, Qt::AlignTop);
}

void DetailRow::setValue(const UiText& value)
{
    value_->setText(value);
    // The flags are set both ways, because a row may change from data to a translated text and
    // must then stop being selectable.
    value_->setTextInteractionFlags(value.translates() ? textFlags_
                                                       : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    accessibility::nameValue(value_, label_);
}

QLabel* DetailRow::valueWidget() const
{
    return value_;
}

bool DetailRow::isSelectable() const
{
    return !value_->uiText().translates();
}
