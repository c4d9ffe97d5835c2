#include "ui/app_chip.h"

// Must not compile: a QString is neither a text nor data until it says which (u"..." or
// UiText(key) for a text, UiText::asIs for data), so a party's name cannot reach the tables.
AppChip* probe(const QString& partyName)
{
    return new AppChip(partyName);
}
