#include "features/common/party_card.h"

// Must not compile: a party card's caption is a text by type, never a bare QString the card looks up.
void probe(PartyCard& card, const QString& partyName)
{
    card.setCaption(partyName);
}
