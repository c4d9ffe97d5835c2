/*
 * Draws a pale ring with a brighter arc that a timer turns; the timer starts when the widget is
 * shown and stops when it is hidden, so a hidden spinner causes no work.
 */
#include "features/account/progress_spinner.h"

#include "ui/tokens/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace account {

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Eight degrees a tick makes a full turn in 45 ticks, about 0.72 seconds at 16 ms.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(AppColors::brandSoft, 3.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(AppColors::brand, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus turns it clockwise, and
    // the arc spans 100 degrees.
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

QWidget* centredSpinner(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new ProgressSpinner(page), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

}  // namespace account
