/*
 * Takes items out from the front until none is left, disposing of their widgets on the way.
 */
#include "features/help/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace help {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over ownership of the item.
        delete item;
    }
}

}  // namespace help
