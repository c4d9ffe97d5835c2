#include "ui/stat_tile.h"

#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QVBoxLayout>

// A tile with an action reads as a button named by what it shows; without one, a grouping.
StatTile::StatTile(const UiText& label, const UiText& value, QWidget* parent)
    : Interactive(parent, accessibility::Role::automatic),
      value_(new Tr(value, AppText::pageTitle())),
      label_(new Tr(label, AppText::caption()))
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(0);
    v->addWidget(value_, 0, Qt::AlignLeft);
    v->addWidget(label_, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StatTile::setValue(const UiText& value)
{
    value_->setText(value);
}

void StatTile::onStateChanged()
{
    value_->setTextStyle(AppText::pageTitle().withColor(hovered() ? AppColors::brand : AppColors::ink));
    Interactive::onStateChanged();
}

void StatTile::paintEvent(QPaintEvent*)
{
    // A tile has no focus look of its own: the kit's outline.
    QPainter painter(this);
    paintStateLook(painter, *this, rect(), focusOnlyLook(AppRadius::brSm));
}
