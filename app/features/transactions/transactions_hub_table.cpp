/*
 * Defines the hub table's columns and row actions, and paints the party cell. A row is a bare
 * pointer to an entry; the party's name, the category and the payment mode come from entryOf,
 * while date, amount and direction are read from the entry itself. The table shares ownership of
 * the source its rows point into, so showRows must always get the two together.
 */
#include "features/transactions/transactions_hub_table.h"

#include "core/let_go_aside.h"
#include "i18n/i18n.h"
#include "state/party_facts.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QFontMetrics>
#include <QPainter>

namespace transactions {
namespace {

constexpr int kBadge = 32;
constexpr int kBadgeIcon = 16;
constexpr qreal kDateWidth = 92;
constexpr qreal kTypeWidth = 130;
constexpr qreal kDirectionWidth = 100;
constexpr qreal kAmountWidth = 110;

// The direction's icon on its tint, then the party's name over the note line, each cut to fit.
void paintPartyCell(QPainter& painter, const QRect& box, const HubEntry& row)
{
    // Paired with the restore at the end, so the pen, font and antialiasing set here do not carry
    // over into what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred on the cell's height: in a box from 0 with a height of 56 the centre is 27, so the
    // circle starts at 11.
    const QRectF badge(box.left(), box.center().y() - kBadge / 2.0, kBadge, kBadge);
    QColor tint = directionColor(*row.entry);
    tint.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(badge);
    // An icon name that is not known leaves the tinted circle empty.
    if (const std::optional<AppIcon> icon = AppIcon::named(directionIcon(*row.entry)))
        icons::paint(painter, badge, *icon, kBadgeIcon, directionColor(*row.entry));

    const int left = int(badge.right()) + AppSpacing::s10;
    // Held at zero in a column too narrow for text, as the subtraction would go negative there.
    const int width = std::max(0, box.right() - left);
    const TextStyle nameStyle = AppText::body().withWeight(600).withColor(AppColors::ink);
    const TextStyle noteStyle = AppText::caption().withColor(AppColors::muted);
    const QFont nameFont = nameStyle.font();
    const QFont noteFont = noteStyle.font();
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics noteMetrics(noteFont);
    const int gap = AppSpacing::s2;
    // Centres the two lines and the gap between them as one block, so the name sits above the
    // middle and the note below it.
    const int top = box.center().y() - (nameMetrics.height() + gap + noteMetrics.height()) / 2;
    const QString name = row.partyName ? *row.partyName : trText(QStringLiteral("Unknown party"));
    painter.setFont(nameFont);
    painter.setPen(nameStyle.color);
    painter.drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name, Qt::ElideRight, width));
    painter.setFont(noteFont);
    painter.setPen(noteStyle.color);
    // One line: a note's own line breaks are shown as blanks.
    const QString caption = partyCellCaption(row).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(QRect(left, top + nameMetrics.height() + gap, width, noteMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, noteMetrics.elidedText(caption, Qt::ElideRight, width));
    painter.restore();
}

}  // namespace

// The base starts without columns, and they are set in the body, because their cells capture this
// table.
TransactionsHubTable::TransactionsHubTable(HubRowActions actions, QWidget* parent) : AppTable<HubRow>({}, {}, parent)
{
    setObjectName(QStringLiteral("transactionsTable"));
    setColumns(columns());
    QList<AppRowAction<HubRow>> rowActions;
    // Here an action without a handler is left out. Sharing and deleting are always listed, and
    // `removable` is passed along to tell which rows may be deleted.
    if (actions.edit)
        rowActions.append({AppIcon("edit"), u"Edit", actions.edit});
    rowActions.append({AppIcon("share"), u"Share receipt", actions.share});
    rowActions.append({AppIcon("delete_outline"), u"Delete", actions.remove, true, actions.removable});
    setRowActions(rowActions);
    setOnRowTap(actions.open);
    // Must name the same column and direction as the call below, which tells the table that the
    // rows already come in that order.
    setInitialSort(dateColumn, false);
    // The hub's rows come newest first, by the time the Date heading sorts by.
    setRowsComeSorted(dateColumn, false);
}

TransactionsHubTable::~TransactionsHubTable()
{
    // May hold the last references to a large shop's lists.
    letGoAside(std::move(source_));
}

void TransactionsHubTable::showRows(QList<HubRow> rows, std::shared_ptr<const HubSource> source)
{
    // The former source is held until setRows has replaced the rows that point into it, and only
    // then let go.
    std::shared_ptr<const HubSource> before = std::exchange(source_, std::move(source));
    setRows(std::move(rows));
    letGoAside(std::move(before));
}

QList<AppColumn<HubRow>> TransactionsHubTable::columns()
{
    // The table is the cells' owner: they never outlive it.
    QList<AppColumn<HubRow>> columns;
    columns.append(
        {.label = u"Party / note",
         .cell =
             [this](const HubRow& row) {
                 TableCell cell;
                 // Read once, so the text, the spoken form and the painting of a cell agree with
                 // each other.
                 HubEntry read = entryOf(row);
                 // Stays empty for an unknown party, while the spoken and painted forms say
                 // "Unknown party".
                 cell.text = read.partyName.value_or(QString());
                 // Both painted lines, as read.
                 cell.spoken = UiText::asIs(QStringList{
                     read.partyName.value_or(trText(QStringLiteral("Unknown party"))), partyCellCaption(read)}
                                                .join(QStringLiteral(", ")));
                 // The closure takes the record over and may paint long after this call. The move
                 // must come last, as the text and the spoken form above still read it.
                 cell.paint = [read = std::move(read)](QPainter& painter, const QRect& box) {
                     paintPartyCell(painter, box, read);
                 };
                 return cell;
             },
         .flex = 4,
         .sortKey =
             [this](const HubRow& row) { return QVariant(entryOf(row).partyName.value_or(QString()).toLower()); },
         .shape = TableCellShape{.lines = 2, .picture = kBadge}});
    // Sorts by the instant and not by the formatted date, whose text need not sort in time order.
    columns.append({.label = u"Date",
                    .cell = [](const HubRow& row) { return TableCell::plain(formatDate(row->date)); },
                    .width = kDateWidth,
                    .sortKey = [](const HubRow& row) { return QVariant(instantOrder(row->date)); },
                    .shape = TableCellShape{}});
    // Sorts by the category's number, so the order does not depend on the language of the labels.
    columns.append({.label = u"Type / method",
                    .cell =
                        [this](const HubRow& row) {
                            const HubEntry read = entryOf(row);
                            TableCell cell =
                                TableCell::styled(UiText(txCategoryLabel(read.category)), AppText::bodyStrong());
                            cell.secondary = UiText(read.mode);
                            return cell;
                        },
                    .width = kTypeWidth,
                    .sortKey = [this](const HubRow& row) { return QVariant(int(entryOf(row).category)); },
                    .shape = TableCellShape{.lines = 2, .style = AppText::bodyStrong()}});
    // The key is 0 for got and 1 for gave, so an ascending sort puts the got entries first.
    columns.append({.label = u"Direction",
                    .cell =
                        [this](const HubRow& row) {
                            return TableCell::badge(UiText(entryOf(row).directionLabel), directionTone(*row), true);
                        },
                    .width = kDirectionWidth,
                    .sortKey = [](const HubRow& row) { return QVariant(isGotEntry(*row) ? 0 : 1); },
                    .shape = TableCellShape{.badge = true}});
    // The sort key is the entry's amount as stored; the text shown is made apart from it by
    // signedMoney.
    columns.append({.label = u"Amount",
                    .cell =
                        [](const HubRow& row) {
                            return TableCell::styled(signedMoney(*row),
                                                     AppText::body().withWeight(600).withColor(directionColor(*row)));
                        },
                    .width = kAmountWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                    .sortKey = [](const HubRow& row) { return QVariant(row->amount); },
                    .shape = TableCellShape{}});
    return columns;
}

}  // namespace transactions
