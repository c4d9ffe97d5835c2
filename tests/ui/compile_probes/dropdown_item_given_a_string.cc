#include "ui/dropdown.h"

// Must not compile: an item's label is a text or data by type, so an item named from a party
// cannot reach the tables.
void probe(AppDropdown<QString>& field, const std::vector<std::optional<QString>>& partyNames)
{
    field.setItems(partyNames, [](const std::optional<QString>& name) { return name.value_or(QString()); });
}
