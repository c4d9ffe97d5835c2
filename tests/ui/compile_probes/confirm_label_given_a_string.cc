#include "ui/dialog.h"

// Must not compile: a confirming button's label is a text or data by type, never a bare QString.
void probe(ConfirmDialogRequest& request, const QString& partyName)
{
    request.confirmLabel = partyName;
}
