#pragma once

#include "ui/icons/app_icon.h"

#include <QWidget>

class QLabel;
class Tr;

namespace account {

// A label and value row of the shop details: icon, a label column 130 px wide, the value shown
// unchanged (plain text) in the rest of the width.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(AppIcon icon, const QString& label, const QString& value, QWidget* parent = nullptr);

    Tr* labelWidget() const { return label_; }
    QLabel* valueWidget() const { return value_; }

private:
    Tr* label_;
    QLabel* value_;
};

}  // namespace account
