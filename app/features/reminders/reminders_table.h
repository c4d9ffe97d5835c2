#pragma once

#include "features/reminders/reminders_model.h"
#include "ui/table/app_table.h"

#include <QHash>
#include <QList>
#include <QRect>

#include <functional>

namespace reminders {

// The inline buttons a reminder's row offers by status, in order.
enum class InlineAction { send, retry, markDone, reopen };
QList<InlineAction> inlineActions(ReminderStatus status);

// What the rows of the reminders table do.
struct ReminderRowActions {
    std::function<void(const ReminderRow&)> open;  // a row tap
    std::function<void(const ReminderRow&)> viewLedger;
    std::function<void(const ReminderRow&)> edit;
    std::function<void(const ReminderRow&)> remove;
    std::function<void(const ReminderRow&, InlineAction)> inlineAction;
};

// The reminders as a table: party, message, channel, schedule, status and the inline buttons of
// the row's status; the row actions view ledger, edit and delete. The inline buttons are painted
// by the delegate like every cell and answer the clicks that fall where they were last drawn.
class RemindersTable : public AppTable<ReminderRow> {
public:
    explicit RemindersTable(ReminderRowActions actions, QWidget* parent = nullptr);

    // Where a row's inline button was last drawn, in the view's viewport (empty when not).
    QRect inlineRect(const QString& reminderId, InlineAction action) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<AppColumn<ReminderRow>> columns();
    void paintButtons(QPainter& painter, const QRect& box, const ReminderRow& row) const;
    const ReminderRow* buttonAt(const QPoint& point, InlineAction* action) const;

    ReminderRowActions actions_;
    mutable QHash<QString, QList<std::pair<InlineAction, QRect>>> drawn_;
};

}  // namespace reminders
