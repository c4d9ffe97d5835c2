#pragma once

#include <QWidget>

class QLabel;
class Tr;

// A label and value row of a detail view (a receipt, a reminder, a report): the label in a column
// exactly `labelWidth` wide in the secondary colour, the value semibold in the rest of the row,
// wrapping, both top-aligned. The label is translated. A `selectable` value is data (an amount,
// a UPI id, a phone number): shown exactly as given, untranslated, and the user can mark and copy
// it; any other value is a caption and is translated.
//
//   column->addWidget(new DetailRow(QStringLiteral("Payment mode"), QStringLiteral("UPI"), false, 130));
//   column->addWidget(new DetailRow(QStringLiteral("Reference"), payment.reference, true, 130));
class DetailRow : public QWidget {
    Q_OBJECT
public:
    DetailRow(const QString& label, const QString& value, bool selectable, qreal labelWidth, QWidget* parent = nullptr);

    void setValue(const QString& value);

    Tr* labelWidget() const { return label_; }
    // A Tr for a value that is not selectable.
    QLabel* valueWidget() const { return value_; }
    bool isSelectable() const { return selectable_; }

private:
    Tr* label_;
    QLabel* value_;
    bool selectable_;
};
