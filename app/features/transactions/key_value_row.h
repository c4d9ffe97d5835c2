#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class StatusBadge;
class Tr;

namespace transactions {

// One label/value line of the detail views: the label in grey in a 150-wide column, at the right
// the badge, or the value as selectable plain text, semibold (larger when emphasised).
class KeyValueRow : public QWidget {
    Q_OBJECT
public:
    KeyValueRow(const QString& label, const QString& value, StatusBadge* badge = nullptr, bool emphasis = false,
                std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    Tr* labelText() const { return label_; }
    QLabel* valueText() const { return value_; }

private:
    Tr* label_;
    QLabel* value_ = nullptr;
};

}  // namespace transactions
