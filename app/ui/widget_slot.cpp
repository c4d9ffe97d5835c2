#include "ui/widget_slot.h"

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
    if (widget)
        layout->addWidget(widget);
    host->setVisible(widget != nullptr);
}
