#pragma once

#include "i18n/ui_text.h"
#include "ui/chart_motion.h"

#include <QColor>
#include <QWidget>

// A labelled horizontal bar: `label` (cut with an ellipsis) and `valueText` on one line, and 5
// below a 7 pixel track whose fill covers value / max of the width (none when max is 0 or less,
// all of it from value ≥ max). The label is a text or data by type (a party's name is shown as
// typed); `valueText` is a figure, shown as given. A new fill eases from the old one.
class HBar : public QWidget {
    Q_OBJECT
public:
    HBar(const UiText& label, double value, double max, const QString& valueText, const QColor& color,
         QWidget* parent = nullptr);

    void setData(const UiText& label, double value, double max, const QString& valueText);

    QString label() const { return label_.shown(); }  // as shown
    QString valueText() const { return valueText_; }
    // The settled fill, 0 to 1.
    double fillFraction() const;
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UiText label_;
    double value_;
    double max_;
    QString valueText_;
    QColor color_;
    double from_ = 0;
    ChartTween tween_;
};
