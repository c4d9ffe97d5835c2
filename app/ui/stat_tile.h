#pragma once

#include "i18n/ui_text.h"
#include "ui/interactive.h"

class Tr;

// A small figure (data, shown as it is) over its label; pressable with an action, when the figure turns brand under the
// pointer.
class StatTile : public Interactive {
    Q_OBJECT
public:
    StatTile(const UiText& label, const UiText& value, QWidget* parent = nullptr);

    void setValue(const UiText& value);
    Tr* valueLabel() const { return value_; }

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Tr* value_;
    Tr* label_;
};
