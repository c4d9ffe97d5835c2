/*
 * Derives the key figures and the visible rows from a list of payments, without changing that
 * list. paymentKpis reads the whole of it, while filterPayments also takes the filters and a party
 * index, and looks names up only when there is search text. Both compare the stored words for
 * status and direction exactly, capitals included.
 */
#include "features/payments/payments_model.h"

#include "features/common/search_amount.h"

#include <algorithm>

namespace payments {

bool PaymentFilters::isFiltered() const
{
    return !query.isEmpty() || direction != DirectionFilter::all || status.has_value() || method.has_value();
}

// Failed, refunded and other payments add to no figure. Completed amounts of 500 received and 200
// paid with 300 scheduled give a net flow of 300 and leave the planned 300 apart.
PaymentKpis paymentKpis(const QList<PaymentPtr>& payments)
{
    PaymentKpis kpis;
    for (const PaymentPtr& payment : payments) {
        if (payment->status == QLatin1String("Completed")) {
            if (payment->direction == QLatin1String("Received")) {
                kpis.received += Money::fromRupees(payment->amount);
                ++kpis.receivedCount;
            } else if (payment->direction == QLatin1String("Paid")) {
                kpis.paid += Money::fromRupees(payment->amount);
                ++kpis.paidCount;
            }
        } else if (payment->status == QLatin1String("Scheduled")) {
            kpis.scheduled += Money::fromRupees(payment->amount);
            ++kpis.scheduledCount;
        }
    }
    return kpis;
}

PartyIndex indexParties(const QList<PartyPtr>& parties)
{
    return {parties, {}, {}, indexPartyIds(parties)};
}

QString paymentHaystack(const DemoPayment& payment, const QString& partyName)
{
    return QStringList{partyName,     payment.mode, payment.reference, payment.notes, searchAmount(payment.amount),
                       payment.status}
        .join(QLatin1Char(' '));
}

QList<PaymentPtr> filterPayments(const QList<PaymentPtr>& payments, const PartyIndex& parties,
                                 const PaymentFilters& filters)
{
    const QString needle = filters.query.trimmed().toLower();
    QList<PaymentPtr> rows;
    for (const PaymentPtr& payment : payments) {
        if (filters.direction == DirectionFilter::received && payment->direction != QLatin1String("Received"))
            continue;
        if (filters.direction == DirectionFilter::paid && payment->direction != QLatin1String("Paid"))
            continue;
        if (filters.status && payment->status != *filters.status)
            continue;
        if (filters.method && payment->mode != *filters.method)
            continue;
        // Tested last, so the party lookup and the joined text are made only for rows that passed
        // the cheaper tests.
        if (!needle.isEmpty()) {
            const PartyPtr party = parties.partyFor(payment->partyId);
            if (!paymentHaystack(*payment, party ? party->name : QString()).toLower().contains(needle))
                continue;
        }
        rows.append(payment);
    }
    // The comparison must be strict: >= would put two equal dates each before the other, which the
    // sort does not allow.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaymentPtr& a, const PaymentPtr& b) { return a->date > b->date; });
    return rows;
}

}  // namespace payments
