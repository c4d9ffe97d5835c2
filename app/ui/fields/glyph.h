#pragma once

#include "ui/icons/app_icon.h"

#include <QColor>
#include <QWidget>

// One icon glyph at a fixed size and colour, centred in its box (at least the glyph's size).
class Glyph : public QWidget {
    Q_OBJECT
public:
    Glyph(AppIcon icon, qreal pixelSize, QColor color, QWidget* parent = nullptr);

    void setIcon(AppIcon icon);
    AppIcon icon() const { return icon_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    qreal pixelSize() const { return size_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon icon_;
    qreal size_;
    QColor color_;
};
