/*
 * Lays out one label and value row: an icon, a caption that is translated in place, and a value
 * that the user can select and copy. The free function at the end returns the row as a plain
 * QWidget, so callers can place it without including the row's own type.
 */
#include "features/account/info_row.h"

#include "features/account/account.h"

#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>

namespace account {

InfoRow::InfoRow(AppIcon icon, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent),
      label_(new Tr(UiText(label), AppText::hint().withColor(AppColors::muted), this)),
      value_(new QLabel(this))
{
    auto* glyph = new Glyph(icon, 16, AppColors::faint, this);
    glyph->setFixedSize(16, 18);

    label_->setFixedWidth(130);
    label_->setWordWrap(true);

    applyTextStyle(value_, AppText::bodyStrong());
    // Set before the text, so a value that contains something like "<b>" is shown literally
    // instead of being taken for rich text.
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    value_->setText(value);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Named with its caption, in the current language.
    retranslate(value_, [this] { accessibility::nameValue(value_, label_); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::s9, 0, AppSpacing::s9);
    row->setSpacing(0);
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addSpacing(AppSpacing::s10);
    row->addWidget(label_, 0, Qt::AlignTop);
    // The only stretch in the row: the value gets the width left over by the icon, the gap and the
    // caption.
    row->addWidget(value_, 1, Qt::AlignTop);
}

}  // namespace account

QWidget* accountInfoRow(AppIcon icon, const QString& label, const QString& value, QWidget* parent)
{
    return new account::InfoRow(std::move(icon), label, value, parent);
}
