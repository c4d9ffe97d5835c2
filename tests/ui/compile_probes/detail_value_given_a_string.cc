#include "ui/detail_row.h"

// Must not compile: a detail's value is a text or data by type (UiText::asIs for a party's phone
// number), never a bare QString that the row might look up in the tables.
DetailRow* probe(const QString& phone)
{
    return new DetailRow(u"Phone", phone, 120);
}
