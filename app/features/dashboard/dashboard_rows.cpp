/*
 * Draws the rows of the dashboard's lists and entry points. HoverSurface turns the pointer and
 * focus state into two animated colours and paints them as a rounded background, on which ListRow
 * and ActionRow lay out their child widgets. A ListRow is built empty and can be refilled through
 * setLook, while an ActionRow gets its icon, title and tap handler once and later changes only its
 * subtitle.
 */
#include "features/dashboard/dashboard_rows.h"

#include "ui/accessibility.h"
#include "ui/dropdown.h"
#include "ui/fields/glyph.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dashboard {

namespace {

constexpr int kListTile = 32;
constexpr qreal kListIcon = 16;
constexpr int kActionTile = 34;
constexpr qreal kActionIcon = 18;
constexpr qreal kTint = 0.10;

// Adding the widgets to the layout makes them children of the column, which then owns them; the
// caller has to place the column itself.
QWidget* textColumn(QWidget* title, QWidget* subtitle)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s2);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    return column;
}

}  // namespace

IconTile::IconTile(int side, qreal iconSize, QWidget* parent) : QWidget(parent), iconSize_(iconSize)
{
    setFixedSize(side, side);
}

void IconTile::setLook(AppIcon icon, QColor fill, QColor color)
{
    icon_ = icon;
    fill_ = fill;
    color_ = color;
    // The colours are used only in paintEvent, so a change shows only once a repaint is requested.
    update();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
    icons::paint(p, QRectF(rect()), icon_, iconSize_, color_);
}

HoverSurface::HoverSurface(QWidget* parent)
    : Interactive(parent), fill_(this, AppDurations::control), border_(this, AppDurations::control)
{
    // Both colours start at their resting value, so a new row does not fade in.
    fill_.snapTo(AppColors::transparent);
    border_.snapTo(AppColors::transparent);
}

void HoverSurface::onStateChanged()
{
    // Fill and border are set independently: a focused row under the pointer shows both.
    fill_.setTarget(hovered() ? AppColors::hover : AppColors::transparent);
    border_.setTarget(focused() ? AppColors::brand : AppColors::transparent);
}

void HoverSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focus: the kit's 2-pixel brand outline, eased in as the fill is.
    p.setPen(QPen(border_.current(), 2));
    p.setBrush(fill_.current());
    // The 2-pixel pen is centred on the path, so the rectangle is inset by 1 to keep the outer
    // half of the line from being clipped at the widget's edge. The radius shrinks by the same 1
    // to follow the inset.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppRadius::br - 1, AppRadius::br - 1);
}

ListRow::ListRow(QWidget* parent)
    : HoverSurface(parent),
      tile_(new IconTile(kListTile, kListIcon)),
      title_(new ElidedText),
      subtitle_(new Tr(UiText(), AppText::caption())),
      badge_(new StatusBadge(UiText(), BadgeTone::danger)),
      value_(new Tr(UiText(), AppText::bodyStrong().withTabularFigures()))
{
    title_->setStyleAndText(AppText::bodyStrong(), QString());
    // The title is painted: the row is named by it and the texts beside it.
    accessibility::setNameSource(this, [this] {
        QStringList texts{title_->text()};
        // isVisibleTo(this) asks whether the label would show if the row did, so the name stays
        // complete while the whole screen is hidden.
        for (const QLabel* label : {static_cast<const QLabel*>(subtitle_), static_cast<const QLabel*>(value_)}) {
            if (label->isVisibleTo(this) && !label->text().isEmpty())
                texts << label->text();
        }
        return texts.join(QLatin1Char(' '));
    });
    subtitle_->setElideMode(Qt::ElideRight);
    badge_->setDot(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s8, AppSpacing::s8, AppSpacing::s8, AppSpacing::s8);
    row->setSpacing(0);
    row->addWidget(tile_);
    row->addSpacing(AppSpacing::s12);
    // The stretch gives the texts the spare width and keeps the badge and value at the far end.
    row->addWidget(textColumn(title_, subtitle_), 1);
    row->addSpacing(AppSpacing::s8);
    row->addWidget(badge_);
    row->addSpacing(AppSpacing::s10);
    row->addWidget(value_);
}

void ListRow::setLook(const Look& look)
{
    // One colour serves twice: at 10% opacity for the tile and unchanged for the icon on it.
    QColor fill = look.color;
    fill.setAlphaF(kTint);
    tile_->setLook(look.icon, fill, look.color);
    title_->setStyleAndText(AppText::bodyStrong(), look.title);
    subtitle_->setText(look.subtitle);
    value_->setText(look.value);
    badge_->setVisible(look.badge.has_value());
    // The row is reused, so without a badge the label is emptied too and no earlier text stays
    // behind.
    badge_->setLabel(look.badge.value_or(UiText()));
}

ActionRow::ActionRow(AppIcon icon, const UiText& title, bool tiled, std::function<void()> onTap, QWidget* parent)
    : HoverSurface(parent),
      title_(new Tr(title, AppText::bodyStrong())),
      subtitle_(new Tr(UiText(), AppText::caption()))
{
    setOnTap(std::move(onTap));
    // Named by its title as shown, in the current language.
    accessibility::setNameSource(this, [title = title_] { return title->text(); });
    // A hidden widget takes no room in the layout, so the title stands alone until setSubtitle
    // gets a text.
    subtitle_->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s10, AppSpacing::s10, AppSpacing::s10, AppSpacing::s10);
    row->setSpacing(AppSpacing::s12);
    if (tiled) {
        auto* tile = new IconTile(kActionTile, kActionIcon);
        tile->setLook(icon, AppColors::brandSoft, AppColors::brand);
        row->addWidget(tile);
    } else {
        row->addWidget(new Glyph(icon, kActionIcon, AppColors::brand));
    }
    row->addWidget(textColumn(title_, subtitle_), 1);
    row->addWidget(new Glyph(AppIcon("chevron_right"), kActionIcon, AppColors::muted));
}

void ActionRow::setSubtitle(const UiText& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

}  // namespace dashboard
