#include "ui/interactive.h"

#include "ui/focus_rule.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

bool isActivationKey(const QKeyEvent* event)
{
    // Keypad Enter carries the keypad flag; any other modifier means the key is not ours.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

}  // namespace

Interactive::Interactive(QWidget* parent, accessibility::Role role) : QWidget(parent)
{
    accessibility::setRole(this, role);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(false);
    applyEnabled();
}

void Interactive::setOnTap(std::function<void()> onTap)
{
    const bool was = isInteractive();
    onTap_ = std::move(onTap);
    if (was != isInteractive()) {
        applyEnabled();
        onStateChanged();
        emit stateChanged();
        accessibility::actionChanged(this);
    }
}

void Interactive::setCursorOverride(std::optional<Qt::CursorShape> shape)
{
    cursor_ = shape;
    applyEnabled();
}

void Interactive::setAutofocus(bool on)
{
    autofocus_ = on;
}

void Interactive::setSemanticLabel(const QString& label)
{
    setAccessibleName(label);
}

void Interactive::activate()
{
    if (!onTap_)
        return;
    QPointer<Interactive> self(this);
    // Copy: the action may replace or clear it, or delete this widget.
    auto action = onTap_;
    {
        const focus_rule::UserPress press;
        action();
    }
    if (self)
        emit self->tapped();
}

void Interactive::onStateChanged()
{
    update();
}

void Interactive::applyEnabled()
{
    setFocusPolicy(isInteractive() ? Qt::TabFocus : Qt::NoFocus);
    // As a disabled Qt widget does: the focus moves on rather than vanishing, so the keys keep
    // working (inside a sheet it stays inside the sheet).
    if (!isInteractive() && hasFocus() && !focusNextChild())
        clearFocus();
    setCursor(cursor_ ? *cursor_ : (isInteractive() ? Qt::PointingHandCursor : Qt::ArrowCursor));
}

void Interactive::changeState(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    onStateChanged();
    emit stateChanged();
}

void Interactive::enterEvent(QEnterEvent* event)
{
    changeState(hovered_, true);
    QWidget::enterEvent(event);
}

void Interactive::leaveEvent(QEvent* event)
{
    changeState(hovered_, false);
    QWidget::leaveEvent(event);
}

void Interactive::mousePressEvent(QMouseEvent* event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Pointer use hides the keyboard focus look, as everywhere else.
    if (keyboardFocus_)
        changeState(keyboardFocus_, false);
    changeState(pressed_, true);
}

void Interactive::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        event->accept();
    else
        event->ignore();
}

void Interactive::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    changeState(pressed_, false);
    if (rect().contains(event->position().toPoint()))
        activate();
}

void Interactive::keyPressEvent(QKeyEvent* event)
{
    if (isInteractive() && isActivationKey(event)) {
        event->accept();
        // A key meant for a sheet that just closed or opened does not act here.
        if (!focus_rule::heldKey(this, event))
            activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Interactive::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: changeState(keyboardFocus_, true); break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;  // focus comes back as it was
    default:
        // Focus given by code: shown only for the autofocus of a freshly shown control.
        if (!autofocusPending_)
            changeState(keyboardFocus_, false);
        break;
    }
    autofocusPending_ = false;
    onStateChanged();
    emit stateChanged();
    QWidget::focusInEvent(event);
}

void Interactive::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        keyboardFocus_ = false;
    onStateChanged();
    emit stateChanged();
    QWidget::focusOutEvent(event);
}

void Interactive::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (autofocus_ && !autofocusDone_ && isInteractive()) {
        autofocusDone_ = true;
        autofocusPending_ = true;
        keyboardFocus_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

bool Interactive::event(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        pressed_ = false;
        hovered_ = false;
    }
    return QWidget::event(event);
}
