#include "ui/detail_row.h"

#include "ui/fields/field_style.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>

#include <cmath>

DetailRow::DetailRow(const QString& label, const QString& value, bool selectable, qreal labelWidth, QWidget* parent)
    : QWidget(parent),
      label_(new Tr(label, AppText::body().withColor(AppColors::muted), this)),
      value_(selectable ? new QLabel(this) : new Tr(QString(), this)),
      selectable_(selectable)
{
    label_->setObjectName(QStringLiteral("detailLabel"));
    label_->setWordWrap(true);
    label_->setFixedWidth(int(std::round(labelWidth)));

    value_->setObjectName(QStringLiteral("detailValue"));
    applyTextStyle(value_, AppText::bodyStrong());
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    if (selectable)
        value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setValue(value);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::s6, 0, AppSpacing::s6);
    row->setSpacing(0);
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1, Qt::AlignTop);
}

void DetailRow::setValue(const QString& value)
{
    if (selectable_)
        value_->setText(value);
    else
        static_cast<Tr*>(value_)->setText(value);
}
