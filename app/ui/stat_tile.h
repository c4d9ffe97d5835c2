#pragma once

#include "ui/interactive.h"

class Tr;

// A small figure over its label; pressable with an action, when the figure turns brand under the
// pointer.
class StatTile : public Interactive {
    Q_OBJECT
public:
    StatTile(const QString& label, const QString& value, QWidget* parent = nullptr);

    void setValue(const QString& value);
    Tr* valueLabel() const { return value_; }

protected:
    void onStateChanged() override;

private:
    Tr* value_;
    Tr* label_;
};
