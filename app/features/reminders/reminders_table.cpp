/*
 * Builds the columns of the reminders table and runs the small buttons painted in its last column.
 * The buttons are not widgets: painting a row stores each button's rectangle in drawn_ under the
 * reminder's id, and the event filter later tests mouse and tooltip positions against those
 * rectangles. Painting, spoken text and hit testing all take the offered buttons from
 * inlineActions, so a status change is followed in each of them. A hit on a button is kept from
 * the base table, which gets the other events.
 */
#include "features/reminders/reminders_table.h"

#include "features/reminders/reminder_rules.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace reminders {
namespace {

constexpr int kAvatar = 30;
// Two buttons, as many as inlineActions gives for a status, take 2 × 32 = 64 of these 76 pixels. A
// third would need 96 and run out of the cell on the left.
constexpr qreal kButtonsWidth = 76;
constexpr int kButton = 32;
constexpr qreal kButtonIcon = 18;

UiText inlineTooltip(InlineAction action)
{
    switch (action) {
    case InlineAction::send: return UiText(u"Send now");
    case InlineAction::retry: return UiText(u"Retry send");
    case InlineAction::markDone: return UiText(u"Mark as done");
    case InlineAction::reopen: return UiText(u"Reopen");
    }
    return {};
}

AppIcon inlineIcon(InlineAction action)
{
    switch (action) {
    case InlineAction::send: return AppIcon("send");
    case InlineAction::retry: return AppIcon("refresh");
    case InlineAction::markDone: return AppIcon("task");
    case InlineAction::reopen: return AppIcon("undo");
    }
    return AppIcon("send");
}

QColor inlineColor(InlineAction action)
{
    switch (action) {
    case InlineAction::send:
    case InlineAction::retry: return AppColors::brand;
    case InlineAction::markDone: return AppColors::success;
    case InlineAction::reopen: return AppColors::inkSoft;
    }
    return AppColors::inkSoft;
}

// The place in reminderStatuses() serves as the sort key of the Status column; a status missing
// from that list gives -1 and so ranks below the listed ones.
int statusPosition(ReminderStatus status)
{
    return int(reminderStatuses().indexOf(status));
}

}  // namespace

// The list runs from left to right as the buttons appear. An empty list means the last column
// stays blank, with neither a painter nor spoken text.
QList<InlineAction> inlineActions(ReminderStatus status)
{
    switch (status) {
    case ReminderStatus::pending: return {InlineAction::send, InlineAction::markDone};
    case ReminderStatus::failed: return {InlineAction::retry};
    case ReminderStatus::cancelled: return {InlineAction::reopen};
    case ReminderStatus::sent: return {};
    }
    return {};
}

RemindersTable::RemindersTable(ReminderRowActions actions, QWidget* parent)
    : AppTable<ReminderRow>({}, {}, parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("remindersTable"));
    setColumns(columns());
    // Turns a member of ReminderRowActions into a row handler. The member is looked up in actions_
    // when the handler runs, and an empty one makes the tap or menu choice do nothing. The local
    // copy keeps the callable alive while it runs.
    auto call = [this](std::function<void(const ReminderRow&)> ReminderRowActions::*which) {
        return [this, which](const ReminderRow& row) {
            if (auto action = actions_.*which)
                action(row);
        };
    };
    setRowActions(QList<AppRowAction<ReminderRow>>{
        {AppIcon("account_balance_wallet"), u"View ledger", call(&ReminderRowActions::viewLedger)},
        {AppIcon("edit"), u"Edit", call(&ReminderRowActions::edit)},
        {AppIcon("delete_outline"), u"Delete", call(&ReminderRowActions::remove), true},
    });
    setOnRowTap(call(&ReminderRowActions::open));
    // An item view receives its mouse and help events on the viewport, not on itself, so the
    // filter has to sit there. The rectangles in drawn_ are in the same viewport coordinates.
    view()->viewport()->installEventFilter(this);
}

QList<AppColumn<ReminderRow>> RemindersTable::columns()
{
    QList<AppColumn<ReminderRow>> columns;
    // The shapes follow what the cell functions below can fill: two lines where a secondary text
    // may be set, an avatar's size for the party, a badge for the status. A change to a cell needs
    // its shape looked at too.
    TableCellShape twoLines;
    twoLines.lines = 2;
    TableCellShape partyShape = twoLines;
    partyShape.picture = kAvatar;
    TableCellShape badgeShape;
    badgeShape.badge = true;
    columns.append({.label = u"Party",
                    .cell =
                        [](const ReminderRow& row) {
                            TableCell cell;
                            cell.text = row.displayName();
                            cell.style = AppText::bodyStrong();
                            cell.secondary = trText(reminderTypeLabel(row.meta.type));
                            cell.picture = TablePicture::avatar(row.displayName(), kAvatar);
                            return cell;
                        },
                    .flex = 3,
                    .shape = partyShape});
    columns.append({.label = u"Message",
                    .cell = [](const ReminderRow& row) { return TableCell::plain(row.displayMessage()); },
                    .flex = 4,
                    .shape = TableCellShape{}});
    columns.append({.label = u"Channel",
                    .cell =
                        [](const ReminderRow& row) {
                            TableCell cell{UiText(reminderChannelLabel(row.meta.channel))};
                            cell.icon = AppIcon::named(reminderChannelIcon(row.meta.channel));
                            cell.iconColor = AppColors::muted;
                            return cell;
                        },
                    .flex = 2,
                    .shape = TableCellShape{}});
    columns.append(
        {.label = u"Scheduled",
         .cell =
             [](const ReminderRow& row) {
                 TableCell cell{fmtDateTime(row.meta.scheduledAt)};
                 // A pending reminder uses the second line for its due text, even when it recurs;
                 // the interval is shown only for recurring reminders in another status.
                 if (row.meta.status == ReminderStatus::pending) {
                     // The clock is read when the cell is built, so the overdue colour holds for
                     // that moment and changes only when the cell is built again.
                     const bool late = row.meta.scheduledAt < platform::clock().now();
                     cell.secondary = dueText(row.meta.scheduledAt);
                     cell.secondaryStyle = AppText::caption().withColor(late ? AppColors::danger : AppColors::muted);
                 } else if (row.meta.isRecurring) {
                     cell.secondary = trText(recurringLabel(row.meta.recurringInterval));
                 }
                 return cell;
             },
         .flex = 3,
         .sortKey = [](const ReminderRow& row) { return QVariant(row.meta.scheduledAt.toMSecsSinceEpoch()); },
         .shape = twoLines});
    columns.append({.label = u"Status",
                    .cell =
                        [](const ReminderRow& row) {
                            return TableCell::badge(reminderStatusLabel(row.meta), reminderStatusTone(row.meta), true);
                        },
                    .flex = 2,
                    .sortKey = [](const ReminderRow& row) { return QVariant(statusPosition(row.meta.status)); },
                    .shape = badgeShape});
    columns.append({.label = {},
                    .cell =
                        [this](const ReminderRow& row) {
                            TableCell cell;
                            const QList<InlineAction> actions = inlineActions(row.meta.status);
                            if (!actions.isEmpty()) {
                                // The row is captured by value because the painter runs after this
                                // function has returned, when the reference may no longer hold.
                                cell.paint = [this, row](QPainter& painter, const QRect& box) {
                                    paintButtons(painter, box, row);
                                };
                                // The painted buttons, by their tooltips.
                                QStringList spoken;
                                for (InlineAction action : actions)
                                    spoken << inlineTooltip(action).shown();
                                cell.spoken = UiText::asIs(spoken.join(QStringLiteral(", ")));
                            }
                            return cell;
                        },
                    .width = kButtonsWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                    .shape = TableCellShape{}});
    return columns;
}

void RemindersTable::paintButtons(QPainter& painter, const QRect& box, const ReminderRow& row) const
{
    const QList<InlineAction> shown = inlineActions(row.meta.status);
    QList<std::pair<InlineAction, QRect>> rects;
    // QRect::right() is the last pixel inside, so one is added to get the edge itself. For a box
    // from x 0 with width 76, right() is 75 and the edge 76: the last button covers 44 to 75 and
    // the one before it 12 to 43.
    int right = box.right() + 1;
    // The added 1 makes up for center() rounding down. In a box of height 48 from y 0 the centre
    // is 23, so top is 23 - 16 + 1 = 8, leaving 8 pixels above and below.
    const int top = box.center().y() - kButton / 2 + 1;
    // Right-aligned, in order: the last one ends at the cell's edge.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        const QRect rect(right - kButton, top, kButton, kButton);
        icons::paint(painter, rect, inlineIcon(*it), kButtonIcon, inlineColor(*it));
        // The loop runs from the last button to the first, so prepending brings the stored list
        // back to reading order.
        rects.prepend({*it, rect});
        right -= kButton;
    }
    // Replaces what an earlier paint stored for this reminder, as scrolling or resizing moves the
    // buttons. A row without buttons never comes here and leaves its former rectangles in place,
    // which is why buttonAt checks the status again.
    drawn_.insert(row.reminder->id, rects);
}

QRect RemindersTable::inlineRect(const QString& reminderId, InlineAction action) const
{
    for (const auto& [drawnAction, rect] : drawn_.value(reminderId)) {
        if (drawnAction == action)
            return rect;
    }
    return QRect();
}

// Finds the row under the point first and then searches only that row's rectangles. The action is
// written only on a hit, and the returned pointer refers into the table's rows, so it must not be
// used once they are rebuilt.
const ReminderRow* RemindersTable::buttonAt(const QPoint& point, InlineAction* action) const
{
    const QModelIndex index = view()->indexAt(point);
    if (!index.isValid() || index.row() >= rows().size())
        return nullptr;
    const ReminderRow& row = rowAt(index.row());
    for (const auto& [drawnAction, rect] : drawn_.value(row.reminder->id)) {
        // Only a button the row's status still offers.
        if (rect.contains(point) && inlineActions(row.meta.status).contains(drawnAction)) {
            *action = drawnAction;
            return &row;
        }
    }
    return nullptr;
}

bool RemindersTable::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A help event away from the buttons falls through to the base class, which may have its own
    // tooltip for the cell.
    if (watched == view()->viewport() && type == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        InlineAction action{};
        if (buttonAt(help->pos(), &action)) {
            QToolTip::showText(help->globalPos(), inlineTooltip(action).shown(), view()->viewport());
            return true;
        }
    }
    if (watched == view()->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        InlineAction action{};
        // Other mouse buttons count as no hit, so a right click over a button still reaches the
        // base table.
        const ReminderRow* found =
            mouse->button() == Qt::LeftButton ? buttonAt(mouse->position().toPoint(), &action) : nullptr;
        if (found) {
            // The button's click is the button's alone: the row's own tap never sees it.
            if (type == QEvent::MouseButtonRelease && actions_.inlineAction) {
                const ReminderRow row = *found;  // the action may rebuild the rows
                // Copied for the same reason as the row: the callable outlives the call even if
                // the action replaces the callbacks or destroys this table.
                auto run = actions_.inlineAction;
                run(row, action);
            }
            return true;
        }
    }
    return AppTable<ReminderRow>::eventFilter(watched, event);
}

}  // namespace reminders
