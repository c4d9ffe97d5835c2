#pragma once

#include "state/records.h"

#include <QString>

#include <optional>

namespace billing {

// What the customer picker returns: a ledger customer, or a typed name for a one-off sale.
struct CustomerChoice {
    std::optional<QString> partyId;  // none for a one-off name
    QString name;
};

// What the product picker returns: a catalogue product, or a typed name for a custom item.
struct ProductChoice {
    ProductPtr product;  // null for a custom item
    QString name;
    std::optional<double> price;  // the sale price; none for a custom item
};

}  // namespace billing
