#pragma once

#include "ui/accessibility.h"

#include <QWidget>

#include <functional>
#include <optional>

// The base of every pressable thing of the kit: hover, keyboard focus and press states, Enter and
// Space activate, a pointing hand while enabled. Enabled means an action is set. A click never
// moves keyboard focus here, and only keyboard focus counts as `focused`. What it is to assistive
// technology is given here, so that nothing a subclass sends can come before it.
class Interactive : public QWidget {
    Q_OBJECT
public:
    explicit Interactive(QWidget* parent = nullptr, accessibility::Role role = accessibility::Role::button);

    void setOnTap(std::function<void()> onTap);
    bool isInteractive() const { return static_cast<bool>(onTap_); }

    // The states handed to painting; all off while disabled, whatever was stored.
    bool hovered() const { return isInteractive() && hovered_; }
    bool focused() const { return isInteractive() && keyboardFocus_ && hasFocus(); }
    bool pressed() const { return isInteractive() && pressed_; }

    // A fixed cursor; without one, a pointing hand while enabled and the arrow otherwise.
    void setCursorOverride(std::optional<Qt::CursorShape> shape);
    void setAutofocus(bool on);
    void setSemanticLabel(const QString& label);

    // Runs the action as a tap would (no-op while disabled).
    void activate();

signals:
    void stateChanged();
    void tapped();

protected:
    // Called after any of the three states or the enabled state changed; repaints by default.
    virtual void onStateChanged();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyEnabled();
    void changeState(bool& flag, bool value);

    std::function<void()> onTap_;
    std::optional<Qt::CursorShape> cursor_;
    bool autofocus_ = false;
    bool autofocusDone_ = false;
    bool autofocusPending_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool keyboardFocus_ = false;
};
