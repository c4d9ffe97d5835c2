#include "ui/tr.h"

// Must not compile: a label shows a text or data by type (UiText::asIs for a party's name), never a
// bare QString it would look up in the tables; neither when made nor when set again.
Tr* probe(const QString& partyName)
{
    return new Tr(partyName, AppText::body());
}
void probe(Tr& label, const QString& partyName)
{
    label.setText(partyName);
}
