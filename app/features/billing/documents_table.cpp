/*
 * Sets up the table that lists bills or estimates: its columns, the actions offered on each row
 * and what a tap on a row does. The constructor keeps the caller's handlers in actions_, installs
 * the columns for the chosen kind, then wraps the handlers so that the table can call them with a
 * row. Cells read the prepared DocumentRow and the document it holds, while the sort keys give the
 * raw value, not the formatted text. Estimates and bills share the first five columns; bills add a
 * balance and offer recording a payment where estimates offer conversion.
 */
#include "features/billing/documents_table.h"

#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

namespace billing {
namespace {

constexpr int kAvatar = 30;
constexpr qreal kDateWidth = 94;
constexpr qreal kStatusWidth = 100;
constexpr qreal kMoneyWidth = 100;

// Stands in for a missing or invalid date and for the balance of a draft.
const QString kDash = QStringLiteral("—");

// A document without the date counts as 1 January 1900 when sorted.
std::optional<QDateTime> dueOrValid(const DemoBill& document)
{
    // The cell and the sort key of the date column both read the date through here, so they cannot
    // disagree on which date a kind uses.
    return document.isEstimate ? document.validUntil : document.dueDate;
}

}  // namespace

DocumentsTable::DocumentsTable(bool estimates, DocumentRowActions actions, QWidget* parent)
    : AppTable<DocumentRow>({}, {}, parent), actions_(std::move(actions))
{
    // The base class starts with no columns or actions, since the row handlers need this object
    // and its actions_; the body fills them in.
    setObjectName(QStringLiteral("documentsTable"));
    setColumns(columns(estimates));
    using Action = std::function<void(const BillPtr&)> DocumentRowActions::*;
    // Turns one member of DocumentRowActions into a handler for a row. The member is looked up at
    // the click, so an action the caller left empty does nothing, and run is a copy that lives
    // until the call ends.
    auto row = [this](Action action) {
        return [this, action](const DocumentRow& r) {
            if (auto run = actions_.*action)
                run(r.document);
        };
    };
    QList<AppRowAction<DocumentRow>> rowActions;
    if (estimates)
        rowActions.append({AppIcon("published_with_changes"), u"Convert to bill", row(&DocumentRowActions::convert)});
    else
        rowActions.append({AppIcon("payments"), u"Record payment", row(&DocumentRowActions::recordPayment)});
    rowActions.append({AppIcon("edit"), u"Edit", row(&DocumentRowActions::edit)});
    rowActions.append({AppIcon("content_copy"), u"Duplicate", row(&DocumentRowActions::duplicate)});
    rowActions.append({AppIcon("share"), u"Share", row(&DocumentRowActions::share)});
    rowActions.append({AppIcon("delete_outline"), u"Delete", row(&DocumentRowActions::remove), true});
    setRowActions(rowActions);
    setOnRowTap(row(&DocumentRowActions::open));
}

QList<AppColumn<DocumentRow>> DocumentsTable::columns(bool estimates) const
{
    QList<AppColumn<DocumentRow>> columns;
    columns.append({.label = u"Number",
                    .cell =
                        [](const DocumentRow& r) {
                            TableCell cell = TableCell::styled(r.document->number, AppText::bodyStrong());
                            cell.secondary = formatDate(r.document->date);
                            return cell;
                        },
                    .flex = 2,
                    .sortKey = [](const DocumentRow& r) { return QVariant(r.document->number); },
                    .shape = TableCellShape{.lines = 2, .style = AppText::bodyStrong()}});
    columns.append({.label = u"Customer",
                    .cell =
                        [](const DocumentRow& r) {
                            // A nameless party goes through UiText and is translated, while a real
                            // name is passed as a plain string. Sorting uses the lower-case name,
                            // so "Asha" and "asha" have the same key.
                            TableCell cell =
                                r.partyNameless ? TableCell::plain(UiText(u"Customer")) : TableCell::plain(r.partyName);
                            cell.picture = TablePicture::avatar(r.partyName, kAvatar);
                            return cell;
                        },
                    .flex = 3,
                    .sortKey = [](const DocumentRow& r) { return QVariant(r.partyName.toLower()); },
                    .shape = TableCellShape{.picture = kAvatar}});
    columns.append({.label = estimates ? UiText(u"Valid till") : UiText(u"Due date"),
                    .cell =
                        [](const DocumentRow& r) {
                            const std::optional<QDateTime> date = dueOrValid(*r.document);
                            // An absent date and a present but invalid one both show the dash; the
                            // sort key below makes the same test.
                            return TableCell::plain(date && date->isValid() ? formatDate(*date) : kDash);
                        },
                    .width = kDateWidth,
                    .sortKey =
                        [](const DocumentRow& r) {
                            const std::optional<QDateTime> date = dueOrValid(*r.document);
                            return QVariant(date && date->isValid() ? *date
                                                                    : QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
                        },
                    .shape = TableCellShape{}});
    // Sorting goes by the status word itself, so the order does not change with the language.
    columns.append(
        {.label = u"Status",
         .cell =
             [](const DocumentRow& r) { return TableCell::badge(UiText(r.shownStatus), toneForStatus(r.shownStatus)); },
         .width = kStatusWidth,
         .sortKey = [](const DocumentRow& r) { return QVariant(r.shownStatus); },
         .shape = TableCellShape{.badge = true}});
    // Sorts on whole paise: 900 comes before 1250, whereas the texts "9.00" and "12.50" would
    // compare the other way round.
    columns.append({.label = u"Total",
                    .cell = [](const DocumentRow& r) { return TableCell::plain(formatMoney(r.document->total())); },
                    .width = kMoneyWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                    .sortKey = [](const DocumentRow& r) { return QVariant(qlonglong(r.document->total().paise())); },
                    .shape = TableCellShape{}});
    if (!estimates) {
        columns.append({.label = u"Balance",
                        .cell =
                            [](const DocumentRow& r) {
                                if (r.document->status == QLatin1String("Draft"))
                                    return TableCell::plain(kDash);
                                // Only a balance above zero is coloured as owed; zero and below
                                // take the success colour.
                                const QColor color = r.balance > Money() ? AppColors::danger : AppColors::success;
                                return TableCell::styled(formatMoney(r.balance),
                                                         AppText::bodyStrong().withColor(color));
                            },
                        .width = kMoneyWidth,
                        .alignment = Qt::AlignRight | Qt::AlignVCenter,
                        .sortKey = [](const DocumentRow& r) { return QVariant(qlonglong(r.balance.paise())); },
                        .shape = TableCellShape{.style = AppText::bodyStrong()}});
    }
    return columns;
}

}  // namespace billing
