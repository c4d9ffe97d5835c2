#include "ui/hbar.h"

// Must not compile: a bar's label is a text or data by type, never a bare QString.
void probe(HBar& bar, const QString& partyName)
{
    bar.setData(partyName, 1, 2, QString());
}
