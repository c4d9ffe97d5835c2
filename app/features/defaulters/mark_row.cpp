/*
 * Draws a tappable row with a radio or check-box glyph before its content, and keeps its look in
 * step with the marked, danger and bordered flags. Each setter stores its flag and asks for a
 * repaint, going through refreshMark when the glyph may change as well. A tap runs the callback
 * and leaves the mark alone; the owner answers by calling setMarked.
 */
#include "features/defaulters/mark_row.h"

#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"

#include <QHBoxLayout>
#include <QPainter>

namespace defaulters {
namespace {

constexpr int kMarkSize = 20;

}  // namespace

// One of the choices (a radio) or a statement to confirm (a check box), named by what it shows.
MarkRow::MarkRow(Mark mark, QWidget* content, std::function<void()> onTap, QWidget* parent)
    : Interactive(parent, mark == Mark::radio ? accessibility::Role::radio : accessibility::Role::checkBox), mark_(mark)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    row->setSpacing(AppSpacing::s12);
    glyph_ = new Glyph(AppIcon("radio_button_unchecked"), kMarkSize, AppColors::muted);
    // The glyph and the content let the mouse through, so a press anywhere on them reaches the
    // row.
    glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(content, 1);
    setOnTap(std::move(onTap));
    // Replaces the radio icon the glyph was created with, which would be wrong for a check box.
    refreshMark();
}

void MarkRow::setMarked(bool marked)
{
    // An unchanged mark is not reported to accessibility again.
    if (marked_ == marked)
        return;
    marked_ = marked;
    accessibility::setChecked(this, marked);
    refreshMark();
}

void MarkRow::setDanger(bool danger)
{
    danger_ = danger;
    refreshMark();
}

void MarkRow::setBordered(bool bordered)
{
    bordered_ = bordered;
    // The border does not affect the glyph, so a repaint is enough.
    update();
}

void MarkRow::refreshMark()
{
    const bool radio = mark_ == Mark::radio;
    if (radio)
        glyph_->setIcon(marked_ ? AppIcon("radio_button_checked") : AppIcon("radio_button_unchecked"));
    else
        glyph_->setIcon(marked_ ? AppIcon("check_box") : AppIcon("check_box_outline_blank"));
    // The danger colour appears only once the row is marked; unmarked, a danger row is as muted as
    // any other.
    glyph_->setColor(marked_ ? (danger_ ? AppColors::danger : AppColors::brand) : AppColors::muted);
    update();
}

void MarkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A marked row keeps its tint under the pointer.
    const QColor marked = danger_ ? AppColors::dangerSoft : AppColors::brandSoft;
    QColor border = AppColors::transparent;
    // A bordered danger row also waits for its mark before the border turns to the danger colour.
    if (bordered_)
        border = marked_ && danger_ ? AppColors::danger : AppColors::border;
    paintStateLook(painter, *this, rect(),
                   StateLook{.rest = marked_ ? marked : AppColors::transparent,
                             .hover = marked_ ? marked : AppColors::hover,
                             .border = border,
                             .radius = AppRadius::br});
}

}  // namespace defaulters
