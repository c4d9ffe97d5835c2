/*
 * Turns a report into table rows and defines how the two report tables display and sort them. The
 * row functions resolve each party's name and each entry's direction up front, so the column
 * functions work from the row alone and need no index. The table functions set up columns and
 * fixed texts with no rows; the page supplies rows later and then picks the empty message that
 * suits the filters.
 */
#include "features/reports/reports_tables.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

namespace reports {

namespace {

// This is the translation key and not the final text: partyCell() wraps it in UiText, so it
// follows the user's language.
const QString kDeletedParty = QStringLiteral("Deleted party");

// A name from the store as it is; the deleted party's placeholder in the user's language.
TableCell partyCell(const QString& name, TextStyle style)
{
    // The row functions leave the name empty when the index has no such party, and that emptiness
    // is what selects the placeholder.
    TableCell cell = TableCell::styled(name.isEmpty() ? CellText(UiText(kDeletedParty)) : CellText(name), style);
    return cell;
}

// Tabular figures give all digits the same width, so amounts line up by place in a right-aligned
// column.
TableCell amountCell(const QString& text, const QColor& color)
{
    return TableCell::styled(text, AppText::bodyStrong().withColor(color).withTabularFigures());
}

// Zero gets its own neutral colour: got 500 and gave 500 shows a net in ink, neither success nor
// danger.
QColor signColor(double value)
{
    return value > 0 ? AppColors::success : value < 0 ? AppColors::danger : AppColors::ink;
}

}  // namespace

// Gives one row per party activity, in the report's order. An activity whose party is missing from
// the index is kept with an empty name, so its sums still show.
QList<ActivityRow> activityRows(const PartyIndex& parties, const ReportResult& report)
{
    QList<ActivityRow> rows;
    rows.reserve(report.parties.size());
    for (const PartyActivity& activity : report.parties) {
        const PartyPtr party = parties.party(activity.partyId);
        rows.append({activity, party ? party->name : QString()});
    }
    return rows;
}

// Each row shares the entry through its pointer instead of copying it, so a table's rows keep
// their entries alive. The direction is asked of the index once here, and the Type and Amount
// columns both read it from the row.
QList<EntryRow> entryRows(const PartyIndex& parties, const ReportResult& report)
{
    QList<EntryRow> rows;
    rows.reserve(report.entries.size());
    for (const EntryPtr& entry : report.entries) {
        const PartyPtr party = parties.party(entry->partyId);
        rows.append({entry, party ? party->name : QString(), parties.isGot(*entry)});
    }
    return rows;
}

AppTable<ActivityRow>* partyActivityTable(QWidget* parent)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Every cell is one line: each column gives its shape, so a large shop's thousands of rows are
    // never built to be measured.
    const TableCellShape strong{.style = AppText::bodyStrong()};
    // The second function of a column gives its sort key. Amounts sort by whole paise and not by
    // the formatted text, where "1,000" would come before "900"; names sort in lower case, so
    // "anil" and "Anil" fall together.
    QList<AppColumn<ActivityRow>> columns{
        {u"Party", [](const ActivityRow& r) { return partyCell(r.name, AppText::bodyStrong()); }, 3, std::nullopt,
         Qt::AlignLeft | Qt::AlignVCenter, [](const ActivityRow& r) { return QVariant(r.name.toLower()); }, strong},
        {u"Entries", [](const ActivityRow& r) { return TableCell::plain(QString::number(r.activity.count)); }, 1, 76,
         right, [](const ActivityRow& r) { return QVariant(r.activity.count); }, TableCellShape{}},
        {u"Got", [](const ActivityRow& r) { return amountCell(formatMoney(r.activity.got), AppColors::success); }, 2,
         std::nullopt, right, [](const ActivityRow& r) { return QVariant(qlonglong(r.activity.got.paise())); }, strong},
        {u"Gave", [](const ActivityRow& r) { return amountCell(formatMoney(r.activity.gave), AppColors::danger); }, 2,
         std::nullopt, right, [](const ActivityRow& r) { return QVariant(qlonglong(r.activity.gave.paise())); },
         strong},
        {u"Net",
         [](const ActivityRow& r) {
             // The sort key further down repeats this subtraction, so both must change together or
             // the order would no longer match the amounts shown. The conversion to rupees serves
             // only to find the sign.
             const Money net = r.activity.got - r.activity.gave;
             return amountCell(formatMoney(net), signColor(net.rupees()));
         },
         2, std::nullopt, right,
         [](const ActivityRow& r) { return QVariant(qlonglong((r.activity.got - r.activity.gave).paise())); }, strong},
    };
    auto* table = new AppTable<ActivityRow>(std::move(columns), {}, parent);
    table->setObjectName(QStringLiteral("reportsPartyTable"));
    table->setDense(true);
    table->setEmptyTitle(UiText(u"No activity"));
    table->setEmptyIcon(AppIcon("groups", IconStyle::outlined));
    return table;
}

AppTable<EntryRow>* transactionsTable(QWidget* parent)
{
    // Only the party's cell may have a second line (the note): the others give their shape, and of
    // the party's one cell with a note and one without are built to measure every row.
    QList<AppColumn<EntryRow>> columns{
        {u"Date", [](const EntryRow& r) { return TableCell::plain(formatDate(r.entry->date)); }, 1, 96,
         Qt::AlignLeft | Qt::AlignVCenter, [](const EntryRow& r) { return QVariant(r.entry->date); }, TableCellShape{}},
        {u"Party",
         [](const EntryRow& r) {
             TableCell cell = partyCell(r.name, AppText::bodyStrong());
             // The column's last function reports 1 for a row with a note and 0 without, which has
             // to agree with this line for the measured row heights to fit.
             cell.secondary = r.entry->note;
             return cell;
         },
         3, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter,
         [](const EntryRow& r) { return QVariant(r.name.toLower()); }, std::nullopt,
         [](const EntryRow& r) { return r.entry->note.isEmpty() ? 0 : 1; }},
        {u"Type",
         [](const EntryRow& r) {
             // The badge text carries the direction, and this column passes an empty function
             // where the others give a sort key.
             return r.got ? TableCell::badge(UiText(QStringLiteral("You got")), BadgeTone::success, true)
                          : TableCell::badge(UiText(QStringLiteral("You gave")), BadgeTone::danger, true);
         },
         1,
         96,
         Qt::AlignLeft | Qt::AlignVCenter,
         {},
         TableCellShape{.badge = true}},
        {u"Amount",
         [](const EntryRow& r) {
             // The sign comes from the direction and is not part of the sort key: 300 got shows
             // with a plus and 500 gave as a negative, yet the key is the stored amount, so 500
             // ranks above 300.
             return r.got ? amountCell(QStringLiteral("+") + formatMoney(r.entry->amount), AppColors::success)
                          : amountCell(formatMoney(-r.entry->amount), AppColors::danger);
         },
         1, 110, Qt::AlignRight | Qt::AlignVCenter, [](const EntryRow& r) { return QVariant(r.entry->amount); },
         TableCellShape{.style = AppText::bodyStrong()}},
    };
    auto* table = new AppTable<EntryRow>(std::move(columns), {}, parent);
    table->setObjectName(QStringLiteral("reportsEntriesTable"));
    table->setDense(true);
    // Column 0 is the date and false means descending. The call below states the same pair about
    // the incoming rows, so moving the Date column or changing the order means changing both.
    table->setInitialSort(0, false);
    // The report comes newest first (ties in the ledger's order): no date is read to sort it.
    table->setRowsComeSorted(0, false);
    table->setEmptyTitle(UiText(u"No transactions in this period"));
    table->setEmptyIcon(AppIcon("receipt_long", IconStyle::outlined));
    return table;
}

// The message depends on the filters of the report being shown, so the page sets it again each
// time it replaces the rows.
void showActivityEmpty(AppTable<ActivityRow>* table, bool filtersActive)
{
    table->setEmptyMessage(filtersActive ? UiText(u"No entries match these filters.")
                                         : UiText(u"No entries fall in this period."));
}

// Clearing filters is suggested only when some are active; otherwise the period is the one thing
// left to change.
void showEntriesEmpty(AppTable<EntryRow>* table, bool filtersActive)
{
    table->setEmptyMessage(filtersActive ? UiText(u"Clear the party or type filter to see more.")
                                         : UiText(u"Try another period."));
}

}  // namespace reports
