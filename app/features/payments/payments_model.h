#pragma once

#include "state/ledger_source.h"
#include "state/records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the payments page shows, computed from the store's payments: the key figures and the rows
// that pass the filters. No widgets.
namespace payments {

enum class DirectionFilter { all, received, paid };

struct PaymentFilters {
    QString query;  // the raw text of the search box
    DirectionFilter direction = DirectionFilter::all;
    std::optional<QString> status;
    std::optional<QString> method;  // a stored mode ("Bank transfer")

    // Anything chosen or typed (blanks count): the page then offers "Clear filters".
    bool isFiltered() const;
};

// The key figures, always over every payment of the shop.
struct PaymentKpis {
    Money received;  // completed and received
    int receivedCount = 0;
    Money paid;  // completed and paid
    int paidCount = 0;
    int scheduledCount = 0;
    Money scheduled;

    Money netFlow() const { return received - paid; }
};

PaymentKpis paymentKpis(const QList<PaymentPtr>& payments);

// Party id -> party (the first of each id): the store's own index of its parties, built where the
// records are read, so a refresh does not index a large shop's parties on the window's thread.
using PartyIndex = LedgerSource;
PartyIndex indexParties(const QList<PartyPtr>& parties);

// The text a search needle is looked for in (not lower-cased): the party's name (empty when the
// party is gone), the stored mode, the reference, the notes, the amount as searchAmount writes
// it and the status, joined by single blanks.
QString paymentHaystack(const DemoPayment& payment, const QString& partyName);

// The payments that pass every filter, newest first (payments of one time keep the store's
// order).
QList<PaymentPtr> filterPayments(const QList<PaymentPtr>& payments, const PartyIndex& parties,
                                 const PaymentFilters& filters);

}  // namespace payments
