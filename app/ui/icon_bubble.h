#pragma once

#include "ui/icons/app_icon.h"

#include <QColor>
#include <QWidget>

// A round tile behind an icon: a circle `size` across in `color` at 12 % opacity, the icon centred
// in `color` at half the size. The lead of a payment, reminder or notification row.
//
//   row->addWidget(new IconBubble(AppIcon("payments"), AppColors::success, 40));
class IconBubble : public QWidget {
    Q_OBJECT
public:
    IconBubble(AppIcon icon, QColor color, qreal size, QWidget* parent = nullptr);

    AppIcon icon() const { return icon_; }
    QColor color() const { return color_; }
    qreal diameter() const { return size_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon icon_;
    QColor color_;
    qreal size_;
};
