/*
 * Tells whether a widget's overlay is still open, and makes a footer button that closes one, doing
 * nothing if its widget is already gone.
 */
#include "features/common/open_overlay.h"

#include "ui/app_button.h"
#include "ui/overlay_route.h"

#include <QPointer>

namespace common {

bool insideOpenOverlay(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The nearest overlay decides; one further out is not consulted, even if it is still open.
        if (const auto* route = qobject_cast<const OverlayRoute*>(w))
            return !route->isClosing();
    }
    return false;
}

}  // namespace common

namespace common {

AppButton* closingButton(QWidget* overlay, const QString& label, const QString& objectName)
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
