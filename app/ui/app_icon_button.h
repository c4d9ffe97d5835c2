#pragma once

#include "i18n/ui_text.h"
#include "ui/animated_color.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <QPointer>

#include <functional>
#include <optional>

#include "ui/count_badge.h"

// A square icon button with an optional red count badge on its corner.
class AppIconButton : public Interactive {
    Q_OBJECT
public:
    AppIconButton(AppIcon icon, int size, QWidget* parent = nullptr);
    ~AppIconButton() override;

    void setIcon(AppIcon icon);
    void setOnPressed(std::function<void()> onPressed);
    void setTooltip(const UiText& tooltip);
    void setColor(std::optional<QColor> color);
    void setBadgeCount(int count);
    void setActive(bool active);
    void setSide(int size);

    // The settled colours of the current state.
    QColor fillColor() const;
    QColor glyphColor() const;
    QColor borderColor() const;
    const CountBadge* badge() const { return badge_.data(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged() override;

private:
    void refreshTexts();

    AppIcon icon_;
    int side_;
    UiText tooltip_;
    std::optional<QColor> color_;
    bool active_ = false;
    QPointer<CountBadge> badge_;  // a sibling: the parent may delete it first
    AnimatedColor fill_;
    AnimatedColor border_;
};
