/*
 * Lays out one row: a translated label, a stretch, then either the badge or a value label. With a
 * badge the constructor returns early, so value, emphasis and color go unused and valueText()
 * stays null.
 */
#include "features/transactions/key_value_row.h"

#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>

namespace transactions {
namespace {

constexpr int kLabelWidth = 150;

}  // namespace

KeyValueRow::KeyValueRow(const QString& label, const QString& value, StatusBadge* badge, bool emphasis,
                         std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new Tr(UiText(label), AppText::body().withColor(AppColors::muted));
    label_->setFixedWidth(kLabelWidth);
    row->addWidget(label_);
    row->addStretch(1);
    if (badge) {
        row->addWidget(badge);
        return;
    }
    TextStyle style = emphasis ? AppText::bodyLarge() : AppText::bodyStrong();
    // The weight is set last, so both text sizes end up semibold; without a color the value is
    // drawn in ink.
    style = style.withWeight(QFont::DemiBold).withColor(color.value_or(AppColors::ink));
    value_ = new QLabel(value);
    // By default QLabel guesses the format, and a value that looks like markup would be rendered
    // as rich text.
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setFont(style.font());
    QPalette palette = value_->palette();
    palette.setColor(QPalette::WindowText, style.color);
    value_->setPalette(palette);
    row->addWidget(value_);
}

}  // namespace transactions
