/*
 * Lays out one icon, label and value row for a product's details. The outer column has no margins
 * and the inner row carries the vertical padding, so a divider spans the full width and touches
 * the next row.
 */
#include "features/products/products.h"

#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace products {
namespace {

constexpr int kIconSize = 17;
constexpr int kLabelWidth = 150;

}  // namespace

InfoRow::InfoRow(AppIcon icon, const QString& label, const QString& value, std::optional<QColor> valueColor, bool last,
                 QWidget* parent)
    : QWidget(parent),
      icon_(new Glyph(icon, kIconSize, AppColors::muted, this)),
      label_(new Tr(UiText(label), AppText::body().withColor(AppColors::muted), this)),
      value_(new QLabel(this))
{
    // The same fixed width in each row lines the values up underneath one another; a longer label
    // wraps.
    label_->setFixedWidth(kLabelWidth);
    label_->setWordWrap(true);
    applyTextStyle(value_, AppText::bodyStrong().withColor(valueColor.value_or(AppColors::ink)));
    // Set before the text, so that markup characters in a value show as typed instead of being
    // read as rich text.
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value_->setText(value);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, AppSpacing::s10, 0, AppSpacing::s10);
    row->setSpacing(0);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addSpacing(AppSpacing::s10);
    row->addWidget(label_, 0, Qt::AlignTop);
    // The only stretch in the row, so the value takes all the width the icon and label leave.
    row->addWidget(value_, 1, Qt::AlignTop);
    column->addLayout(row);
    // For the last row divider_ keeps its null, which divider() passes on to callers.
    if (!last) {
        divider_ = overlay_chrome::divider();
        column->addWidget(divider_);
    }
}

}  // namespace products
