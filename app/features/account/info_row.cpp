#include "features/account/info_row.h"

#include "i18n/tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace account {

InfoRow::InfoRow(AppIcon icon, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), label_(new Tr(label, AppText::caption().withSize(12.5), this)), value_(new QLabel(this))
{
    icons::ensureLoaded();
    auto* glyph = new QLabel(icon.text(), this);
    glyph->setFont(icons::font(icon.style(), 16));
    glyph->setFixedSize(16, 18);
    QPalette palette = glyph->palette();
    palette.setColor(QPalette::WindowText, AppColors::faint);
    glyph->setPalette(palette);

    label_->setFixedWidth(130);
    label_->setWordWrap(true);

    const TextStyle strong = AppText::bodyStrong();
    value_->setFont(strong.font());
    QPalette valuePalette = value_->palette();
    valuePalette.setColor(QPalette::WindowText, strong.color);
    value_->setPalette(valuePalette);
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    value_->setText(value);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(0);
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addSpacing(10);
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1, Qt::AlignTop);
}

}  // namespace account
