/*
 * Paints a close icon and turns a left press followed by a left release inside the widget into
 * `clicked`, with `pressed_` carrying the press from one handler to the next.
 */
#include "ui/fields/clear_button.h"

#include "i18n/i18n.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_colors.h"

#include <QMouseEvent>
#include <QPainter>

ClearButton::ClearButton(QWidget* parent) : QWidget(parent)
{
    icons::ensureLoaded();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    retranslate(this, [this] { setAccessibleName(trText(QStringLiteral("Clear"))); });
}

QSize ClearButton::sizeHint() const
{
    return {24, 24};
}

void ClearButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    icons::paint(painter, QRectF(rect()), AppIcon("close"), 16, AppColors::muted);
}

void ClearButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void ClearButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, so dragging off the cross before
    // letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}
