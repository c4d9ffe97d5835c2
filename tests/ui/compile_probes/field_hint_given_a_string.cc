#include "ui/fields/app_search_field.h"

// Must not compile: a field's hint is a text or data by type, never a bare QString it shows.
void probe(AppSearchField& field, const QString& example)
{
    field.setHint(example);
}
