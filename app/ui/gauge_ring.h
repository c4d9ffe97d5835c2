#pragma once

#include "i18n/ui_text.h"

#include <QColor>
#include <QWidget>

class QLabel;
class Tr;

// A ring gauge `size` square: a full grey track and, from the top clockwise, an arc in `color`
// over the fraction `value` (held to 0..1 for painting: below 0 only the track, from 1 the whole
// ring), with `centerText` in large figures and `caption` under it, each a text or data by type.
class GaugeRing : public QWidget {
    Q_OBJECT
public:
    GaugeRing(double value, const UiText& centerText, const UiText& caption, int size, const QColor& color,
              QWidget* parent = nullptr);

    void setValue(double value);
    void setCenterText(const UiText& text);
    void setColor(const QColor& color);

    // The fraction the arc covers.
    double shownFraction() const;
    Tr* centerLabel() const { return center_; }
    Tr* captionLabel() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    QColor color_;
    Tr* center_;
    Tr* caption_;
};
