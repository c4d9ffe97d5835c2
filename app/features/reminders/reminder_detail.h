#pragma once

#include "features/reminders/reminder_rules.h"
#include "features/reminders/reminders.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AppButton;
class DemoStore;

namespace reminders {

// The activity of a reminder: one row per event, a circle with the event's icon and a line down
// to the next row; an event still to come is grey.
class Timeline : public QWidget {
    Q_OBJECT
public:
    explicit Timeline(QList<TimelineEvent> events, QWidget* parent = nullptr);
    const QList<TimelineEvent>& events() const { return events_; }

private:
    QList<TimelineEvent> events_;
};

// The detail sheet's body: looks the reminder up again on every store change and redraws, or
// says it is gone. `openLedger` closes the sheet before it opens the ledger.
class ReminderDetailBody : public QWidget {
    Q_OBJECT
public:
    ReminderDetailBody(std::shared_ptr<DemoStore> store, QString reminderId, OpenLedger openLedger,
                       QWidget* parent = nullptr);

    bool found() const { return found_; }
    // The shown content (a fresh widget after every change).
    QWidget* content() const { return content_; }
    // Where the focus goes when the program moves it into the detail: its first control.
    QWidget* firstControl() const;

private:
    void refresh();
    QWidget* buildContent(const ReminderPtr& reminder);

    std::shared_ptr<DemoStore> store_;
    QString id_;
    OpenLedger openLedger_;
    QWidget* slot_;
    QWidget* content_ = nullptr;
    bool found_ = false;
};

// The sheet's action bar, rebuilt by status on every store change: delete, edit, then reopen,
// mark done or the send button; "Close" alone once the reminder is gone.
class ReminderDetailBar : public QWidget {
    Q_OBJECT
public:
    // `detail`: the body of the same sheet, which takes the focus when a rebuild or a send takes
    // it from the bar (the new bar's main action would send or reopen at one key).
    ReminderDetailBar(std::shared_ptr<DemoStore> store, QString reminderId, QPointer<ReminderDetailBody> detail = {},
                      QWidget* parent = nullptr);

    // The buttons shown now, in order (object names tell them apart).
    QList<QWidget*> buttons() const { return buttons_; }

private:
    void refresh();

    QWidget* detailControl() const;

    std::shared_ptr<DemoStore> store_;
    QString id_;
    QPointer<ReminderDetailBody> detail_;
    QWidget* row_;
    QList<QWidget*> buttons_;
};

}  // namespace reminders
