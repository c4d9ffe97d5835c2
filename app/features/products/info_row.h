#pragma once

#include "ui/icons/app_icon.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class Tr;

namespace products {

// One labelled value of a detail panel: the icon, the label in a 150-wide column, the value
// right-aligned filling the rest (wrapping), and a divider under it unless it is the group's last
// row. The value is shown as given (it may be a name the shop typed); the label is translated.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(AppIcon icon, const QString& label, const QString& value, std::optional<QColor> valueColor = std::nullopt,
            bool last = false, QWidget* parent = nullptr);

    Tr* labelView() const { return label_; }
    QLabel* valueView() const { return value_; }
    QWidget* iconView() const { return icon_; }
    // Null for the last row.
    QWidget* divider() const { return divider_; }

private:
    QWidget* icon_;
    Tr* label_;
    QLabel* value_;
    QWidget* divider_ = nullptr;
};

}  // namespace products
