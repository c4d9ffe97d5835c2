#pragma once

#include "ui/chart_motion.h"

#include <QColor>
#include <QWidget>

// A labelled horizontal bar: `label` (cut with an ellipsis) and `valueText` on one line, and 5
// below a 7 pixel track whose fill covers value / max of the width (none when max is 0 or less,
// all of it from value ≥ max). The texts are shown as given (a party's name is not translated).
// A new fill eases from the old one.
class HBar : public QWidget {
    Q_OBJECT
public:
    HBar(const QString& label, double value, double max, const QString& valueText, const QColor& color,
         QWidget* parent = nullptr);

    void setData(const QString& label, double value, double max, const QString& valueText);

    QString label() const { return label_; }
    QString valueText() const { return valueText_; }
    // The settled fill, 0 to 1.
    double fillFraction() const;
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    double value_;
    double max_;
    QString valueText_;
    QColor color_;
    double from_ = 0;
    ChartTween tween_;
};
