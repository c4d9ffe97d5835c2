#pragma once

#include "state/records.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class DemoStore;

namespace parties {

// The filters of the ledger's Transactions tab.
struct EntryFilters {
    std::optional<bool> increases;  // none: every direction
    QString search;
    std::optional<QDate> from;
    std::optional<QDate> to;

    // The search or a date narrows the rows; the direction does not count.
    bool filtered() const { return !search.trimmed().isEmpty() || from || to; }
};

// One row of the tab: the entry, the balance after it and what the Particulars column reads.
struct EntryRow {
    EntryPtr entry;
    double balance = 0;
    QString particulars;
    bool captionText = false;  // a caption of ours (translated when shown), not the user's note
    bool paymentsOwn = false;  // the entry the service made for a payment: it goes only with it
};

// The tab's rows and the counts of its direction tabs (which ignore the other filters).
struct EntryRows {
    QList<EntryRow> rows;
    int all = 0;
    int increasing = 0;
    int reducing = 0;
};

// The row's description: the first line of the note, or by kind and direction ("Amount given",
// "Payment received", "Purchase", "Payment"); an itemized entry reads "Itemized transaction (3
// items)". English, shown through the translations.
QString entryParticulars(PartyKind kind, const LedgerEntry& entry);
// The Particulars cell in the language shown.
QString shownParticulars(const EntryRow& row);
// Whether the row stands for a payment ("source" "payment"); such rows are opened, edited and
// deleted through that payment.
bool isPaymentBacked(const LedgerEntry& entry);
// The row's "paymentId" when it is a text.
std::optional<QString> paymentIdOf(const LedgerEntry& entry);

// The party's entries newest first that pass the filters, each with its running balance. The
// days of the range count whole: an entry late on the "to" day is inside.
EntryRows entryRows(const DemoStore& store, const Party& party, const EntryFilters& filters);

}  // namespace parties
