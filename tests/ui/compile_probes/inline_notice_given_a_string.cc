#include "ui/inline_notice.h"

// Must not compile: a notice's message is a text or data by type, never a bare QString it looks up.
void probe(InlineNotice& notice, const QString& failure)
{
    notice.setMessage(failure);
}
