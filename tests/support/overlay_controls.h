#pragma once

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "support/run_sync.h"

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

// The first T inside the topmost open sheet or dialog, waited for while one opens (up to five
// seconds); null when none came.
template <typename T>
T* waitForTopOverlayChild(const OverlayLayer* layer)
{
    T* found = nullptr;
    testing_support::spinUntil([&] {
        const auto routes = layer ? layer->openRoutes() : QList<OverlayRoute*>();
        found = routes.isEmpty() ? nullptr : routes.last()->findChild<T*>();
        return found != nullptr;
    });
    return found;
}
