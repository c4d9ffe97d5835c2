/*
 * Paints an icon on a square that fills on hover, press or activation and gets an outline with
 * keyboard focus. The colour functions derive the settled colours from the current state;
 * onStateChanged() hands fill and border to their animations as targets, and paintEvent() draws
 * whatever the animations have reached. The glyph colour is not animated and is read at each
 * paint.
 */
#include "ui/app_icon_button.h"

#include "ui/count_badge.h"
#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"

#include <QPainter>

AppIconButton::AppIconButton(AppIcon icon, int size, QWidget* parent)
    : Interactive(parent),
      icon_(icon),
      side_(size),
      badge_(new CountBadge(this)),
      fill_(this, AppDurations::control),
      border_(this, AppDurations::control)
{
    setFixedSize(side_, side_);
    kit::onLanguageChanged(this, [this] { refreshTexts(); });
    onStateChanged();
}

AppIconButton::~AppIconButton()
{
    // The badge lives beside the button, in its parent.
    delete badge_.data();
}

void AppIconButton::setIcon(AppIcon icon)
{
    icon_ = icon;
    update();
}

void AppIconButton::setOnPressed(std::function<void()> onPressed)
{
    setOnTap(std::move(onPressed));
}

void AppIconButton::setTooltip(const UiText& tooltip)
{
    tooltip_ = tooltip;
    refreshTexts();
}

void AppIconButton::refreshTexts()
{
    // One text serves as both tooltip and accessible name, read again here because it may have
    // been translated since.
    const QString shown = tooltip_.shown();
    setToolTip(kit::plainToolTip(shown));
    setSemanticLabel(shown);
}

void AppIconButton::setColor(std::optional<QColor> color)
{
    color_ = color;
    update();
}

void AppIconButton::setBadgeCount(int count)
{
    // The pointer is null once the parent has deleted the badge; the count is then dropped.
    if (badge_)
        badge_->setCount(count);
}

void AppIconButton::setActive(bool active)
{
    active_ = active;
    onStateChanged();
}

void AppIconButton::setSide(int size)
{
    side_ = size;
    setFixedSize(side_, side_);
    update();
}

QColor AppIconButton::fillColor() const
{
    if (active_ || pressed())
        return AppColors::brandSoft;
    if (hovered())
        return AppColors::hover;
    return Qt::transparent;
}

QColor AppIconButton::glyphColor() const
{
    // A button without interaction looks faint even when a colour of its own is set; that colour
    // in turn wins over the active one.
    if (!isInteractive())
        return AppColors::faint;
    if (color_)
        return *color_;
    return active_ ? AppColors::brand : AppColors::muted;
}

QColor AppIconButton::borderColor() const
{
    return focused() ? QColor(AppColors::brand) : QColor(Qt::transparent);
}

void AppIconButton::onStateChanged()
{
    fill_.setTarget(fillColor());
    border_.setTarget(borderColor());
    update();
}

QSize AppIconButton::sizeHint() const
{
    return QSize(side_, side_);
}

void AppIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side_, side_);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.current());
    p.drawRoundedRect(box, AppRadius::br, AppRadius::br);
    // Tests the animated colour, not focused(), so the outline is still painted while it fades
    // after the focus has left.
    if (border_.current().alpha() > 0) {
        p.setPen(QPen(border_.current(), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width, which keeps the whole stroke inside the square.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), AppRadius::br, AppRadius::br);
    }
    icons::paint(p, box, icon_, 0.55 * side_, glyphColor());
}
