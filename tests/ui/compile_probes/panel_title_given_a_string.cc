#include "ui/app_panel.h"

// Must not compile: a panel's title is a text or data by type, never a bare QString.
AppPanel* probe(const QString& partyName)
{
    return new AppPanel(partyName, nullptr);
}
