#include "ui/page_header.h"

// Must not compile: a page's title is a text or data by type (UiText::asIs for a party's name).
PageHeader* probe(const QString& partyName)
{
    return new PageHeader(partyName);
}
