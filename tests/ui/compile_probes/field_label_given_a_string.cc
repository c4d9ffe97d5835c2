#include "ui/fields/app_text_field.h"

// Must not compile: a field's caption is a text or data by type, never a bare QString it shows.
void probe(AppTextField& field, const QString& partyName)
{
    field.setLabel(partyName);
}
