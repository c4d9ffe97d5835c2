#pragma once

#include "features/parties/parties.h"
#include "i18n/ui_text.h"
#include "state/party_store.h"
#include "state/records.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QString>

class DemoStore;

// What the party ledger page shows, computed without widgets. Labels are English (the widgets
// translate them); values built from templates come translated.
namespace parties {

// One entry of the page's "More actions" menu.
struct LedgerMenuEntry {
    QString value;  // "edit", "itemized", "bill", "schedule", "statement", "defaulter", "undefault", "delete"
    QString label;
    AppIcon icon;
    bool danger = false;
    bool dividerBefore = false;
};

// The menu for a party of `kind` with or without an active defaulter report; an entry whose
// opener is missing is left out.
QList<LedgerMenuEntry> ledgerMenu(PartyKind kind, bool activeReport, const PartyOpeners& openers);

// A 12-character Aadhaar as "XXXX XXXX " and its last four characters; any other value as stored.
QString maskedAadhaar(const QString& aadhaar);

// One label and value row of the details card.
struct DetailLine {
    QString label;
    QString value;
};
// The party's details in order, each only when it has a value ("Mobile" and "Added on" always).
QList<DetailLine> partyDetailLines(const Party& party);

// The opening row's value: the amount and whom it went to, or "None" for no amount.
QString openingValue(const Party& party);

// The balance card's figures.
struct BalanceSummary {
    double balance = 0;
    PartyStatus status = PartyStatus::fresh;
    QString headline;
    QList<DetailLine> lines;
};
BalanceSummary balanceSummary(const DemoStore& store, const Party& party);

// "Declared defaulter (<severity>): <due> overdue <days> days".
UiText defaulterNotice(const DemoDefaulter& report);

}  // namespace parties
