/*
 * Decides which notices pass the filter, which record a notice opens and how the counts are
 * worded. The functions keep no state and depend only on their arguments, so the page can call
 * them again on every refresh. The list and the test for an active filter share one normalised
 * query, so they agree on when a query counts.
 */
#include "features/notifications/notices_model.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"

namespace notices {

namespace {

QString needle(const Filter& filter)
{
    return filter.query.trimmed().toLower();
}

// An id that is present but empty counts as none, so it cannot produce a link to nowhere.
bool set(const std::optional<QString>& id)
{
    return id && !id->isEmpty();
}

}  // namespace

bool shown(const AppNotice& notice, const Filter& filter)
{
    if (filter.read == ReadFilter::unread && notice.read)
        return false;
    if (filter.type && *filter.type != notice.type)
        return false;
    // A query typed as "  Received FROM " becomes "received from". It finds a notice titled
    // "Payment received" whose body starts "From the shop", as the match may run across the
    // joining blank.
    const QString q = needle(filter);
    return q.isEmpty() || (notice.title + QLatin1Char(' ') + notice.body).toLower().contains(q);
}

QList<AppNotice> shownNotices(const QList<AppNotice>& notices, const Filter& filter)
{
    QList<AppNotice> out;
    for (const AppNotice& notice : notices)
        if (shown(notice, filter))
            out.append(notice);
    return out;
}

bool active(const Filter& filter)
{
    return filter.read == ReadFilter::unread || filter.type.has_value() || !needle(filter).isEmpty();
}

// The order of the tests decides when several ids are set: a notice with both a defaulter and a
// customer id opens the defaulter report, not the ledger. Customer and supplier ids both lead to
// the ledger section.
std::optional<Link> linkOf(const AppNotice& notice)
{
    if (set(notice.defaulterId))
        return Link{QStringLiteral("defaulters"), *notice.defaulterId};
    if (set(notice.customerId))
        return Link{QStringLiteral("ledger"), *notice.customerId};
    if (set(notice.billId))
        return Link{QStringLiteral("bills"), *notice.billId};
    if (set(notice.supplierId))
        return Link{QStringLiteral("ledger"), *notice.supplierId};
    return std::nullopt;
}

QString headerSubtitle(int total, int unread)
{
    if (total == 0)
        return trText(QStringLiteral("You are all caught up"));
    return trText(QStringLiteral("%1 total, %2 unread")).arg(total).arg(unread);
}

UiText unreadBanner(int unread)
{
    return UiText::counted(unread, QStringLiteral("%1 unread notification"), QStringLiteral("%1 unread notifications"));
}

}  // namespace notices
