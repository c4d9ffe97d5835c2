#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"

#include <QWidget>

class AppButton;
class Tr;

// The message where a list has nothing to show: an icon tile, a title, an optional message and an
// optional button, centred and at most 360 pixels wide. Title and message are texts, or data shown
// as it is.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const UiText& title, AppIcon icon, QWidget* parent = nullptr);

    void setTitle(const UiText& title);
    void setMessage(const UiText& message);
    void setIcon(AppIcon icon);
    // The button under the message; the state takes it over (nullptr removes it).
    void setAction(AppButton* action);
    void setCompact(bool compact);

    Tr* titleLabel() const { return title_; }
    Tr* messageLabel() const { return message_; }
    AppButton* action() const { return action_; }
    bool isCompact() const { return compact_; }

private:
    QWidget* tile_;
    Tr* title_;
    Tr* message_;
    QWidget* messageGap_;
    QWidget* actionGap_;
    AppButton* action_ = nullptr;
    QWidget* column_;
    bool compact_ = false;
};
