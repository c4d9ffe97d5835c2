#pragma once

#include "features/reminders/reminders.h"
#include "i18n/ui_text.h"
#include "state/records.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class AppButton;
class ChangeIntents;
class AppCard;
class AppPanel;
class DemoStore;
class QCheckBox;
class QVBoxLayout;

namespace reminders {

// Whom a bulk send goes to: every active report, or those of one severity.
enum class BulkGroup { all, critical, high };
const QList<BulkGroup>& bulkGroups();

// A report counts only while its status is exactly "Active".
bool isActiveReport(const DemoDefaulter& report);
// The group's active reports, in the store's order.
QList<DefaulterPtr> groupMembers(const QList<DefaulterPtr>& reports, BulkGroup group);

struct BulkOutcome {
    int sent = 0;
    int failed = 0;
};

// The summary's title, a text (so the open summary follows the language), and its text (translated).
UiText bulkSummaryTitle(const BulkOutcome& outcome);
UiText bulkSummaryText(const BulkOutcome& outcome);

// Creates and sends one WhatsApp payment reminder per report, strictly one after another; a
// report whose party is gone, a refused creation and a failed send each count one failure and
// never stop the loop.
// `changes`: a change per report and one per report's delivery. Pressed again after its answer
// was lost, a reminder is first looked for in the reminders read afresh (resend::press) and made
// again, under the key it had, only when it is not there; a delivery whose answer was lost is
// asked for again of the same reminder, which is read afresh first (ReminderService::send).
QCoro::Task<BulkOutcome> sendBulkReminders(std::shared_ptr<DemoStore> store, QList<DefaulterPtr> reports,
                                           std::shared_ptr<ChangeIntents> changes);
// The bulk sheet's changes, kept for the next sheet.
std::shared_ptr<ChangeIntents> bulkReminderChanges();

// The bulk sheet's body: the groups, the recipients with their ticks, and the send button.
class BulkReminderBody : public QWidget {
    Q_OBJECT
public:
    BulkReminderBody(std::shared_ptr<DemoStore> store, QPointer<QWidget> opener, OpenSectionSlug openSectionSlug,
                     QWidget* parent = nullptr);

    BulkGroup group() const { return group_; }
    void setGroup(BulkGroup group);
    // Ticks or unticks one report of the group.
    void setIncluded(const QString& reportId, bool included);
    QList<DefaulterPtr> members() const;
    QList<DefaulterPtr> selection() const;
    bool sending() const { return sending_; }
    void send();

    // Parts, for tests.
    AppCard* groupCard(BulkGroup group) const;
    AppPanel* recipientsPanel() const { return recipients_; }
    QList<QCheckBox*> checkBoxes() const;
    AppButton* sendButton() const { return send_; }

private:
    void refresh();
    static QCoro::Task<> sendWork(QPointer<BulkReminderBody> body, std::shared_ptr<DemoStore> store,
                                  QPointer<QWidget> opener, OpenSectionSlug openSectionSlug,
                                  QList<DefaulterPtr> selection);

    std::shared_ptr<DemoStore> store_;
    QPointer<QWidget> opener_;
    OpenSectionSlug openSectionSlug_;
    BulkGroup group_ = BulkGroup::all;
    QSet<QString> excluded_;
    bool sending_ = false;

    QList<AppCard*> groupCards_;
    AppPanel* recipients_;
    QWidget* rowsHost_;
    QPointer<QWidget> rows_;  // the rows shown now; older ones are on their way out
    AppButton* send_;
};

}  // namespace reminders
