/*
 * Defines the report table: its six columns, the row actions and the sort order it starts with.
 * The page supplies the actions once, at construction, and then hands over a party index and rows
 * on each refresh. The customer column reads that index through a shared pointer, so the index can
 * be replaced without rebuilding the columns. Most columns sort on the stored value behind the
 * text, so that amounts, days and severities come out in their real order.
 */
#include "features/defaulters/defaulters_table.h"

#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "ui/money_text.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

namespace defaulters {
namespace {

constexpr int kAvatar = 34;
constexpr qreal kSeverityWidth = 92;
constexpr qreal kOverdueWidth = 84;
constexpr qreal kAmountWidth = 100;
constexpr qreal kStatusWidth = 108;
constexpr qreal kDeclaredWidth = 88;

}  // namespace

// The base class starts with empty lists because `columns()` reads the member `parties_`, which is
// ready only after the base has been constructed.
DefaultersTable::DefaultersTable(ReportRowActions actions, QWidget* parent)
    : AppTable<DefaulterPtr>({}, {}, parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("defaultersTable"));
    setBordered(true);
    setColumns(columns());
    QList<AppRowAction<DefaulterPtr>> rowActions{{AppIcon("visibility"), u"View report", [this](const DefaulterPtr& r) {
                                                      // The callback is copied before it runs, so the
                                                      // running function stays alive even if the call ends
                                                      // up destroying the table and its `actions_`. An
                                                      // empty one is skipped.
                                                      if (auto open = actions_.open)
                                                          open(r);
                                                  }}};
    // Decided once, at construction: without an edit callback the rows offer only viewing and
    // deleting.
    if (actions_.edit) {
        rowActions.append({AppIcon("edit"), u"Edit", [this](const DefaulterPtr& r) {
                               if (auto edit = actions_.edit)
                                   edit(r);
                           }});
    }
    rowActions.append({AppIcon("delete_outline"), u"Delete",
                       [this](const DefaulterPtr& r) {
                           if (auto remove = actions_.remove)
                               remove(r);
                       },
                       true});
    setRowActions(rowActions);
    // A tap on the row does the same as "View report", through the same callback.
    setOnRowTap([this](const DefaulterPtr& r) {
        if (auto open = actions_.open)
            open(r);
    });
    setInitialSort(amountColumn, false);
}

// Replaces the contents behind the shared pointer, not the pointer itself, so the column closures
// see the new index at once. Nothing is sorted or redrawn here; the page calls `setRows` right
// afterwards.
void DefaultersTable::setParties(ReportParties parties)
{
    *parties_ = std::move(parties);
}

QList<AppColumn<DefaulterPtr>> DefaultersTable::columns()
{
    // The closures capture this copy of the pointer instead of the table, which keeps the index
    // alive for as long as any column exists. Giving `parties_` a new pointer later would leave
    // them reading the old index.
    const std::shared_ptr<ReportParties> parties = parties_;
    QList<AppColumn<DefaulterPtr>> columns;
    columns.append(
        {.label = u"Customer",
         .cell =
             [parties](const DefaulterPtr& r) {
                 // Null for a report without a party id and for a party that is gone; the second
                 // line is then empty while the first shows the placeholder name.
                 const PartyPtr party = r->partyId.isEmpty() ? nullptr : parties->value(r->partyId);
                 TableCell cell;
                 cell.text = reportCustomerName(*parties, *r);
                 cell.style = AppText::bodyStrong();
                 cell.secondary = party ? party->phone : QString();
                 // Built from the name as shown, so `cell.text` has to be set before this line.
                 cell.picture = TablePicture::avatar(cell.text.shown(), kAvatar);
                 return cell;
             },
         .flex = 4,
         .sortKey =
             [parties](const DefaulterPtr& r) { return QVariant(reportCustomerName(*parties, *r).source().toLower()); },
         .shape = TableCellShape{.lines = 2, .style = AppText::bodyStrong(), .picture = kAvatar}});
    // Sorts by rank, Low 0 to Critical 3, because the alphabet would give Critical, High, Low,
    // Medium. An unknown severity ranks -1, below Low.
    columns.append({.label = u"Severity",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::badge(UiText(r->severity), pageSeverityTone(r->severity), true);
                        },
                    .width = kSeverityWidth,
                    .sortKey = [](const DefaulterPtr& r) { return QVariant(severityRank(r->severity)); },
                    .shape = TableCellShape{.badge = true}});
    // Sorts on the number of days, not on the cell's text: as text, "10 days" would come before "9
    // days".
    columns.append({.label = u"Overdue",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::plain(trText(QStringLiteral("%1 days")).arg(r->daysOverdue));
                        },
                    .width = kOverdueWidth,
                    .sortKey = [](const DefaulterPtr& r) { return QVariant(r->daysOverdue); },
                    .shape = TableCellShape{}});
    // The sort key is the raw amount, so currency signs and digit grouping in the shown text have
    // no say in the order.
    columns.append({.label = u"Amount due",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::styled(MoneyText::textFor(r->dueAmount, {}), AppText::bodyStrong());
                        },
                    .width = kAmountWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                    .sortKey = [](const DefaulterPtr& r) { return QVariant(r->dueAmount); },
                    .shape = TableCellShape{.style = AppText::bodyStrong()}});
    // The badge shows the label, while tone and sort order come from the stored status: ascending,
    // that is Active, Legal, Settled.
    columns.append({.label = u"Status",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::badge(UiText(statusLabel(r->status)), pageStatusTone(r->status), true);
                        },
                    .width = kStatusWidth,
                    .sortKey = [](const DefaulterPtr& r) { return QVariant(r->status); },
                    .shape = TableCellShape{.badge = true}});
    // Sorts on the moment in milliseconds, so the order follows time and not the spelling of the
    // formatted date.
    columns.append({.label = u"Declared",
                    .cell = [](const DefaulterPtr& r) { return TableCell::plain(formatDate(r->declaredAt)); },
                    .width = kDeclaredWidth,
                    .sortKey = [](const DefaulterPtr& r) { return QVariant(r->declaredAt.toMSecsSinceEpoch()); },
                    .shape = TableCellShape{}});
    return columns;
}

}  // namespace defaulters
