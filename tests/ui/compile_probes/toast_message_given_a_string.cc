#include "ui/toast.h"

// Must not compile: a toast's message is a text or data by type, never a bare QString the toast
// looks up (a service's message is UiText::asIs, an English key UiText(key)).
void probe(QWidget* context, const QString& serviceMessage)
{
    AppToast::error(context, serviceMessage);
}
