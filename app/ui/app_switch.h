#pragma once

#include "ui/animated_color.h"
#include "ui/interactive.h"

#include <functional>

// The kit's on/off switch (ToggleRow, the settings page's switch rows). It shows the value it was
// given and reports a tap as the opposite value; it does not flip by itself, so what it shows is
// always its owner's state:
//
//   auto* sw = new AppSwitch(settings.sound, [this](bool on) { setSound(on); /* calls sw->setValue(on) */ });
//
// Without an action it is disabled. Enter and Space toggle it like a tap.
class AppSwitch : public Interactive {
    Q_OBJECT
public:
    explicit AppSwitch(bool value = false, std::function<void(bool)> onChanged = {}, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return value_; }
    void setOnChanged(std::function<void(bool)> onChanged);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged() override;

private:
    QColor trackColor() const;

    bool value_;
    std::function<void(bool)> onChanged_;
    AnimatedColor track_;
};
