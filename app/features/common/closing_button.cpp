/*
 * Makes a secondary button that closes the overlay around a given widget; the widget is held
 * weakly, so a press after its destruction does nothing.
 */
#include "features/common/closing_button.h"

#include "ui/app_button.h"
#include "ui/overlay_route.h"

#include <QPointer>

namespace common {

AppButton* closingButton(QWidget* overlay, const UiText& label, const QString& objectName)
{
    auto* button = new AppButton(label, AppButtonVariant::secondary, AppButtonSize::md);
    button->setObjectName(objectName);
    button->setOnPressed([overlay = QPointer<QWidget>(overlay)] {
        if (overlay)
            closeOverlay(overlay);
    });
    return button;
}

}  // namespace common
