#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace search {

// The kinds of search hits. The order is that of the facets and of the groups on screen.
enum class Kind { parties, transactions, bills, products, reminders, defaulters, payments };

inline constexpr std::array<Kind, 7> kKinds{
    Kind::parties, Kind::transactions, Kind::bills, Kind::products, Kind::reminders, Kind::defaulters, Kind::payments,
};

// The value's own name ("parties", "bills").
QString kindName(Kind kind);
// The label ("Customers & suppliers").
UiText kindLabel(Kind kind);
AppIcon kindIcon(Kind kind);
// The workspace section that opens a hit of this kind ("ledger", "bills", ...).
QString kindSlug(Kind kind);
// The accent of the kind's icon.
QColor kindAccent(Kind kind);

// The kind of an answer's group key: "customers" and "suppliers" are parties, "bills" and
// "estimates" bills; none for a key the screen does not show.
std::optional<Kind> kindOfGroup(const QString& key);

}  // namespace search
