#include "features/transactions/transactions_hub_table.h"

#include "i18n/i18n.h"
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

QColor directionColorOf(const IndexedEntry& row)
{
    return row.got ? AppColors::success : AppColors::danger;
}

// The direction's icon on its tint, then the party's name over the note line, each cut to fit.
void paintPartyCell(QPainter& painter, const QRect& box, const IndexedEntry& row)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(box.left(), box.center().y() - kBadge / 2.0, kBadge, kBadge);
    QColor tint = directionColorOf(row);
    tint.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(badge);
    if (const std::optional<AppIcon> icon = AppIcon::named(directionIcon(*row.entry)))
        icons::paint(painter, badge, *icon, kBadgeIcon, directionColorOf(row));

    const int left = int(badge.right()) + AppSpacing::s10;
    const int width = std::max(0, box.right() - left);
    const TextStyle nameStyle = AppText::body().withWeight(600).withColor(AppColors::ink);
    const TextStyle noteStyle = AppText::caption().withColor(AppColors::muted);
    const QFont nameFont = nameStyle.font();
    const QFont noteFont = noteStyle.font();
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics noteMetrics(noteFont);
    const int gap = AppSpacing::s2;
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

TransactionsHubTable::TransactionsHubTable(HubRowActions actions, QWidget* parent) : AppTable<HubRow>({}, {}, parent)
{
    setObjectName(QStringLiteral("transactionsTable"));
    setColumns(columns());
    QList<AppRowAction<HubRow>> rowActions;
    if (actions.edit)
        rowActions.append({AppIcon("edit"), u"Edit", actions.edit});
    rowActions.append({AppIcon("share"), u"Share receipt", actions.share});
    rowActions.append({AppIcon("delete_outline"), u"Delete", actions.remove, true, actions.removable});
    setRowActions(rowActions);
    setOnRowTap(actions.open);
    setInitialSort(dateColumn, false);
    // The hub's rows come newest first, by the time the Date heading sorts by.
    setRowsComeSorted(dateColumn, false);
}

QList<AppColumn<HubRow>> TransactionsHubTable::columns()
{
    QList<AppColumn<HubRow>> columns;
    columns.append({.label = u"Party / note",
                    .cell =
                        [](const HubRow& row) {
                            TableCell cell;
                            cell.text = row->partyName.value_or(QString());
                            cell.paint = [row](QPainter& painter, const QRect& box) { paintPartyCell(painter, box, *row); };
                            return cell;
                        },
                    .flex = 4,
                    .sortKey = [](const HubRow& row) { return QVariant(row->partyName.value_or(QString()).toLower()); },
                    .shape = TableCellShape{.lines = 2, .picture = kBadge}});
    columns.append({.label = u"Date",
                    .cell = [](const HubRow& row) { return TableCell::plain(formatDate(row->entry->date)); },
                    .width = kDateWidth,
                    .sortKey = [](const HubRow& row) { return QVariant(row->time); },
                    .shape = TableCellShape{}});
    columns.append({.label = u"Type / method",
                    .cell =
                        [](const HubRow& row) {
                            TableCell cell = TableCell::styled(UiText(txCategoryLabel(row->category)), AppText::bodyStrong());
                            cell.secondary = UiText(row->mode);
                            return cell;
                        },
                    .width = kTypeWidth,
                    .sortKey = [](const HubRow& row) { return QVariant(int(row->category)); },
                    .shape = TableCellShape{.lines = 2, .style = AppText::bodyStrong()}});
    columns.append({.label = u"Direction",
                    .cell =
                        [](const HubRow& row) {
                            return TableCell::badge(UiText(row->directionLabel), directionTone(*row->entry), true);
                        },
                    .width = kDirectionWidth,
                    .sortKey = [](const HubRow& row) { return QVariant(row->got ? 0 : 1); },
                    .shape = TableCellShape{.badge = true}});
    columns.append({.label = u"Amount",
                    .cell =
                        [](const HubRow& row) {
                            return TableCell::styled(signedMoney(*row->entry),
                                                     AppText::body().withWeight(600).withColor(directionColorOf(*row)));
                        },
                    .width = kAmountWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                    .sortKey = [](const HubRow& row) { return QVariant(row->entry->amount); },
                    .shape = TableCellShape{}});
    return columns;
}

}  // namespace transactions
