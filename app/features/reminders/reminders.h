#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "state/reminder_meta.h"
#include "ui/tokens/badge_tone.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DemoStore;

// The reminders area's entry points: what the composition root and other areas open. Sheets
// complete when they close; changes reach the screens through the store's reload.
namespace reminders {

// "Due Soon" (warning) or "Scheduled" (info) for a pending reminder, else the status's own
// label and tone. English.
UiText reminderStatusLabel(const ReminderMeta& meta);
BadgeTone reminderStatusTone(const ReminderMeta& meta);

// The opener of a workspace section by its slug ("reminders").
using OpenSectionSlug = std::function<void(const QString& slug)>;
// Shows a party's ledger in the workspace.
using OpenLedger = std::function<void(const QString& partyId)>;

// The reminders section: key figures, tabs, filters and the table of every reminder, with the
// form, detail, bulk, collect and schedule sheets.
QWidget* remindersWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug,
                                OpenLedger onOpenLedger);

// Asks with a preview of the message, then sends the reminder now. When the dialog closes to send,
// the focus goes to `afterSend` (when given) rather than back to the button that opened it, which
// a screen that follows the store replaces by one that sends again.
QCoro::Task<> sendReminderFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                               QPointer<QWidget> afterSend = nullptr);
// Asks, then marks the reminder completed.
QCoro::Task<> markReminderDoneFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder);
// Asks, then deletes it; true only once the service confirmed the deletion.
QCoro::Task<bool> deleteReminderFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder);
// The desktop places no calls: copies the party's phone and says so, or says there is none.
QCoro::Task<> callPartyFlow(QWidget* context, PartyPtr party);

// The reminder form in a side sheet: a new reminder, or `existing` to edit. Without parties in
// the store it only warns.
QCoro::Task<> showReminderForm(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr existing = nullptr);

// Everything about one reminder, following the store while open. An id the store lacks shows
// "Reminder not found." and opens nothing.
QCoro::Task<> showReminderDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString reminderId,
                                 OpenLedger onOpenLedger);

// One WhatsApp payment reminder to each chosen active defaulter, then a summary on `context`.
// Without active defaulters it only tells so.
QCoro::Task<> showBulkReminderSheet(QWidget* context, std::shared_ptr<DemoStore> store,
                                    OpenSectionSlug openSectionSlug);

}  // namespace reminders
