#include "features/common/form_sheet.h"

// Must not compile: a form sheet's submit label is a text by type, never a bare QString.
void probe(FormSheetOptions& options, const QString& partyName)
{
    options.submitLabel = partyName;
}
