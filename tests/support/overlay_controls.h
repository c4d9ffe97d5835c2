#pragma once

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"

#include <QString>

// The button of the topmost open sheet or dialog whose label is `label` (English, as the code
// gives it); null when there is no overlay or no such button.
inline AppButton* topOverlayButton(const OverlayLayer* layer, const QString& label)
{
    const auto routes = layer ? layer->openRoutes() : QList<OverlayRoute*>();
    if (routes.isEmpty())
        return nullptr;
    for (AppButton* button : routes.last()->findChildren<AppButton*>()) {
        if (button->label() == label)
            return button;
    }
    return nullptr;
}
