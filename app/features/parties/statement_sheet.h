#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QHash>
#include <QList>
#include <QString>

class DemoStore;

namespace parties {

// One summary tile of the statement: its caption (English) and its amount.
struct StatementTile {
    QString label;
    double amount = 0;
};

// The statement as it stands when the sheet opens; the sheet does not follow later changes.
struct StatementSnapshot {
    bool customer = true;
    QList<StatementTile> tiles;  // opening, increasing, reducing, balance
    QList<EntryPtr> entries;  // newest first
    QHash<QString, double> runningBalances;
};

StatementSnapshot takeStatement(const DemoStore& store, const Party& party);

// "You gave" / "You got" for a customer's entry, "Purchase" / "Payment" for a supplier's (English).
UiText entryTypeLabel(PartyKind kind, bool increases);

// What the Particulars column shows: the first line of the trimmed note, else the type label.
QString statementParticulars(const LedgerEntry& entry, PartyKind kind);

}  // namespace parties
