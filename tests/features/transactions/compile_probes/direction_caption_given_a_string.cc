#include "features/transactions/tx_form_controls.h"

// Must not compile: a direction's caption is a text by type, never a bare QString it looks up.
void probe(transactions::DirectionHalf& half, const QString& caption)
{
    half.setCaption(caption);
}
