#include "ui/choice_chips.h"

// Must not compile: what labelOf gives is a text or data by type, so a chip named from a party
// cannot reach the tables.
ChoiceChips<QString>* probe(const QList<QString>& partyNames)
{
    return new ChoiceChips<QString>(
        u"Party", partyNames, QString(), [](const QString& name) { return name; }, [](QString) {});
}
