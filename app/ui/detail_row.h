#pragma once

#include "i18n/ui_text.h"

#include <QWidget>

class QLabel;
class Tr;

// A label and value row of a detail view (a receipt, a reminder, a report): the label in a column
// exactly `labelWidth` wide in the secondary colour, the value semibold in the rest of the row,
// wrapping, both top-aligned. A value that is data (UiText::asIs: an amount, a UPI id, a phone
// number) is shown exactly as given and the user can mark and copy it; a value that is one of the
// program's texts is translated, like the label.
//
//   column->addWidget(new DetailRow(u"Payment mode", u"UPI", 130));
//   column->addWidget(new DetailRow(u"Reference", UiText::asIs(payment.reference), 130));
class DetailRow : public QWidget {
    Q_OBJECT
public:
    DetailRow(const UiText& label, const UiText& value, qreal labelWidth, QWidget* parent = nullptr);

    void setValue(const UiText& value);

    Tr* labelWidget() const { return label_; }
    QLabel* valueWidget() const;
    // The value is data, which the user can mark and copy.
    bool isSelectable() const;

private:
    Tr* label_;
    Tr* value_;
    Qt::TextInteractionFlags textFlags_;  // a text's, which the user does not mark
};
