#include "ui/fields/app_text_field.h"

// Must not compile: a field's message is a text or data by type, never a QString worded in the
// language of the moment it checks.
void probe(AppTextField& field, const QString& message)
{
    field.setValidator([message](const QString&) { return std::optional<QString>(message); });
}
