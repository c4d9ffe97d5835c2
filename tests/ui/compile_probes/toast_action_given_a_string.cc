#include "ui/toast.h"

// Must not compile: a toast's action label is a text by type, never a bare QString the toast looks up.
AppToast::Action probe(const QString& billNumber)
{
    AppToast::Action action{billNumber, [] {}};
    return action;
}
