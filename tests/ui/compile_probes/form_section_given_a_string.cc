#include "ui/form_grid.h"

// Must not compile: a form section's title is a text or data by type, never a bare QString.
FormSection* probe(const QString& partyName)
{
    return new FormSection(partyName, nullptr);
}
