/*
 * Lays out one settings row from left to right and makes it tappable through its Interactive base.
 * The constructor decides once which optional parts exist: they stay null when not wanted, and
 * showsChevron() relies on that. Painting adds only the state look behind the child widgets.
 */
#include "features/settings/link_row.h"

#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace settings {

LinkRow::LinkRow(AppIcon icon, const QString& label, std::function<void()> action, const QString& trailing,
                 QWidget* parent)
    : Interactive(parent), label_(new Tr(UiText(label), AppText::bodyStrong(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s10, AppSpacing::s10, AppSpacing::s10, AppSpacing::s10);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new Glyph(icon, 20, AppColors::muted, this));
    row->addWidget(label_, 1);
    if (!trailing.isEmpty()) {
        trailing_ = new QLabel(this);
        applyTextStyle(trailing_, AppText::body().withColor(AppColors::muted));
        trailing_->setTextFormat(Qt::PlainText);
        trailing_->setText(trailing);
        row->addWidget(trailing_);
    }
    // Tested before the std::move below, which may leave the function empty.
    if (action) {
        chevron_ = new Glyph(AppIcon("chevron_right"), 20, AppColors::faint, this);
        row->addWidget(chevron_);
    }
    // The name is read from the label when asked for, so it follows the text currently shown.
    accessibility::setNameSource(this, [shown = label_] { return shown->text(); });
    setOnTap(std::move(action));
}

void LinkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStateLook(painter, *this, rect(), StateLook{.radius = AppRadius::br});
}

}  // namespace settings
