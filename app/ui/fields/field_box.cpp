/*
 * Draws a box in the style of a field and reports a click or a key press on it as `tapped`. The
 * event handlers keep the hover, focus, press and error state in flags and ask for a repaint when
 * the look changes. `paintEvent` then gets the border from `borderColor` and `borderWidth`, which
 * work it out from those flags.
 */
#include "ui/fields/field_box.h"

#include "ui/fields/field_style.h"
#include "ui/focus_rule.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FieldBox::FieldBox(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(FieldMetrics::paddingX, 0, FieldMetrics::paddingX, 0);
    row_->setSpacing(0);
    setFixedHeight(FieldMetrics::boxHeight);
    // Reached with Tab; a click runs the action without moving the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void FieldBox::setError(bool error)
{
    if (error_ == error)
        return;
    error_ = error;
    update();
}

QColor FieldBox::borderColor() const
{
    if (error_)
        return AppColors::danger;
    if (focused_)
        return AppColors::brand;
    if (hovered_)
        return AppColors::borderStrong;
    return AppColors::border;
}

// The width depends on the focus alone, so a box with an error still shows that it has the
// keyboard: the danger colour, but 1.5 wide.
qreal FieldBox::borderWidth() const
{
    return focused_ ? 1.5 : 1.0;
}

void FieldBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = borderWidth();
    // A pen is centred on its path, so the box is drawn in by half the width, 0.75 on each side
    // when focused. Without this the outer half of the line would be cut off.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    painter.setPen(QPen(borderColor(), w));
    // Turned off, it looks like a text field turned off: shown, not to be changed.
    painter.setBrush(isEnabled() ? AppColors::surface : AppColors::surfaceMuted);
    painter.drawRoundedRect(box, AppRadius::br, AppRadius::br);
}

void FieldBox::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void FieldBox::leaveEvent(QEvent*)
{
    hovered_ = false;
    pressed_ = false;
    update();
}

void FieldBox::focusInEvent(QFocusEvent*)
{
    focused_ = true;
    update();
}

void FieldBox::focusOutEvent(QFocusEvent*)
{
    focused_ = false;
    update();
}

void FieldBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void FieldBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap)
        emit tapped();
}

void FieldBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the number pad carries the keypad modifier, so that one is ignored. With Ctrl,
    // Shift or Alt held, the key goes to the base class instead.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A key meant for a sheet that just closed or opened does not open the picker.
        if (!focus_rule::heldKey(this, event))
            emit tapped();
        // A held key that reports nothing still counts as handled here and does not travel on to
        // the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void FieldBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Turned off under the pointer, the box would otherwise keep the hovered border until the
        // pointer left.
        if (!isEnabled())
            hovered_ = false;
        update();
    }
    QWidget::changeEvent(event);
}
