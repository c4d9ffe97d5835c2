/*
 * Swaps the one widget of a host's layout; the old one goes through deleteLater, so it lives on
 * until control returns to the event loop.
 */
#include "ui/widget_slot.h"

#include "ui/focus_rule.h"

#include <QLayout>
#include <QWidget>

void setSlotWidget(QWidget* host, QWidget* widget)
{
    QLayout* layout = host->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (widget) {
        layout->addWidget(widget);
        focus_rule::keepInPlace(host);
    }
    host->setVisible(widget != nullptr);
}
