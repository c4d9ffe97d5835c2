/*
 * Shows one child widget in a rounded box whose border changes on hover or focus while the card is
 * interactive. State changes arrive in onStateChanged, which retargets the easing border colour,
 * and paintEvent draws its current value. Clipping works apart from this, through a widget mask.
 */
#include "ui/app_card.h"

#include "ui/accessibility.h"
#include "ui/bordered_box.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// A card with an action reads as a button named by what it shows; without one, a grouping.
AppCard::AppCard(QWidget* child, QMargins padding, QWidget* parent)
    : AppCard(child, padding, accessibility::Role::automatic, parent)
{}

AppCard::AppCard(QWidget* child, QMargins padding, accessibility::Role role, QWidget* parent)
    : Interactive(parent, role),
      layout_(new QVBoxLayout(this)),
      color_(AppColors::surface),
      borderColor_(AppColors::border),
      border_(this, AppDurations::cardHighlight)
{
    layout_->setContentsMargins(padding);
    layout_->setSpacing(0);
    if (child)
        setChild(child);
    // AnimatedColor jumps to its first target, so the card starts with its border colour already
    // settled.
    onStateChanged();
}

void AppCard::setChild(QWidget* child)
{
    if (child_) {
        layout_->removeWidget(child_);
        // Deletion waits for the event loop, so code running inside the old child can replace it.
        child_->deleteLater();
    }
    child_ = child;
    if (child_)
        layout_->addWidget(child_);
}

void AppCard::setPadding(QMargins padding)
{
    layout_->setContentsMargins(padding);
}

void AppCard::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void AppCard::setBorderColor(const QColor& color)
{
    borderColor_ = color;
    onStateChanged();
}

void AppCard::setClip(bool clip)
{
    clip_ = clip;
    updateMask();
}

QColor AppCard::currentBorder() const
{
    // Pressing does not change the look.
    return isInteractive() && (hovered() || focused()) ? AppColors::borderStrong : borderColor_;
}

void AppCard::onStateChanged()
{
    border_.setTarget(currentBorder());
    update();
}

void AppCard::resizeEvent(QResizeEvent* event)
{
    Interactive::resizeEvent(event);
    // The mask is built from rect() and would otherwise keep the old size.
    updateMask();
}

void AppCard::updateMask()
{
    if (!clip_) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), AppRadius::brLg, AppRadius::brLg);
    // A widget mask also cuts the child at the rounded corners; it works in whole pixels, so its
    // edge is not antialiased.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void AppCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBorderedBox(p, rect(), color_, border_.current(), AppRadius::brLg);
}
