#pragma once

#include "state/records.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"

#include <QColor>
#include <QWidget>

class Glyph;
class QLabel;

namespace billing {

// The banner at the top of the detail sheet: the light colour of the shown status's tone, a thin
// border in its strong colour, the tone's icon, the text and a badge of the shown status.
class StatusBannerBox : public QWidget {
    Q_OBJECT
public:
    explicit StatusBannerBox(const DemoBill& document, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_;
    QLabel* text_;
};

// "Converted to bill  <number>" under an estimate that became a bill.
class ConvertedCard : public QWidget {
    Q_OBJECT
public:
    explicit ConvertedCard(const QString& billNumber, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Payment history" of a bill: each recorded payment, or what was received without records, then
// the totals collected and due.
class PaymentHistoryPanel : public AppPanel {
    Q_OBJECT
public:
    explicit PaymentHistoryPanel(const DemoBill& bill, QWidget* parent = nullptr);
};

}  // namespace billing
