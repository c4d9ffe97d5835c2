#pragma once

#include "support/run_sync.h"

#include "ui/app_button.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"

#include <QString>
#include <QTest>

#include <chrono>

// The button of the topmost open sheet or dialog whose label is `label` (English, as the code
// gives it, or as shown); null when there is no overlay or no such button.
inline AppButton* topOverlayButton(const OverlayLayer* layer, const QString& label)
{
    const auto routes = layer ? layer->openRoutes() : QList<OverlayRoute*>();
    if (routes.isEmpty())
        return nullptr;
    for (AppButton* button : routes.last()->findChildren<AppButton*>()) {
        if (button->labelText().source() == label || button->label() == label)
            return button;
    }
    return nullptr;
}

// The topmost open sheet or dialog; null when none is open.
inline OverlayRoute* topOverlayRoute(const OverlayLayer* layer)
{
    const auto routes = layer ? layer->openRoutes() : QList<OverlayRoute*>();
    return routes.isEmpty() ? nullptr : routes.last();
}

// The body of type Body of the topmost sheet or dialog, once it is open; null when none opens in
// `limit`.
template <typename Body>
Body* openOverlayBody(const OverlayLayer* layer, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    Body* found = nullptr;
    testing_support::spinUntil(
        [&] {
            OverlayRoute* route = topOverlayRoute(layer);
            found = route ? route->findChild<Body*>() : nullptr;
            return found != nullptr;
        },
        limit);
    return found;
}

// Chooses the item shown as `label` from a drop-down's menu, as a click does; false when the item
// is not offered or the menu did not open and close.
inline bool chooseFromMenu(const OverlayLayer* layer, DropdownField* field, const QString& label)
{
    const int row = int(field->itemLabels().indexOf(label));
    if (row < 0)
        return false;
    QTest::mouseClick(field->frame(), Qt::LeftButton);
    ChoiceList* list = nullptr;
    if (!testing_support::spinUntil([&] {
            OverlayRoute* route = topOverlayRoute(layer);
            list = route ? route->findChild<ChoiceList*>() : nullptr;
            return list != nullptr;
        }))
        return false;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // The choice lands once the menu's route has handed its result back.
    return testing_support::spinUntil([&] { return !field->isOpen(); }, std::chrono::milliseconds(2000));
}
