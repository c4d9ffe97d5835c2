#pragma once

#include "features/search/search_kind.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace search {

// One search hit.
struct Item {
    Kind kind = Kind::parties;
    QString id;
    // Shown as it came; an item without any title shows its kind's label (translated where shown).
    QString title;
    bool titleIsKindLabel = false;
    QString subtitle;
    // The answer's group key in upper case ("CUSTOMERS", "ESTIMATES").
    QString group;
    // An amount through formatMoney, else the item's status as it came.
    std::optional<QString> value;

    bool operator==(const Item&) const = default;
};

// The hits of the data of a "/search" answer, grouped by kind in the order of kKinds and, within
// a kind, in the answer's order (JSON objects come out with their keys sorted, so customers
// precede suppliers and bills estimates). Keys that name no kind are skipped. An answer of the
// wrong shape (data or "results" not an object, a group not a list, an item or its party not an
// object) fails as a whole with a StateError.
QList<Item> parseSearchAnswer(const QJsonValue& data);

}  // namespace search
