#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;
class QStackedLayout;

// The parties area's entry points: what the composition root and other areas open.

// What the party screens open elsewhere: other areas' sheets and sections, handed in by the
// composition root. Each is optional, and a control whose opener is missing is not shown, so no
// button leads nowhere. Every sheet opener completes when what it opened has closed.
struct PartyOpeners {
    using PartySheet = std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)>;

    std::function<void()> importContacts;  // the Import contacts section
    std::function<void()> openBills;  // the Bills section
    std::function<void(BillPtr)> showBill;  // the detail of a bill or an estimate

    // The quick entry; `increasesBalance` none lets the sheet ask for the direction.
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party,
                                std::optional<bool> increasesBalance)>
        entrySheet;
    PartySheet sendReminder;
    PartySheet scheduleReminder;
    PartySheet whatsApp;
    PartySheet statement;
    // Declares a customer a defaulter (the store's customer preselected).
    PartySheet declareDefaulter;
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report)> editDefaulter;
    std::function<QCoro::Task<>(QWidget* context, PartyPtr party)> call;
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, QString partyId)> itemizedEntry;
    // A new bill; the customer is chosen in the editor.
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store)> billForm;
    // The body of the ledger's Transactions tab; without it the tab is not offered.
    std::function<QWidget*(std::shared_ptr<DemoStore> store, QString partyId, QWidget* parent)> transactionsTab;

    // What the Transactions tab's rows open. Without one, what would open it does nothing.
    using EntrySheet = std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry)>;
    EntrySheet editEntry;  // the transaction form on a stored entry
    EntrySheet entryDetail;  // the detail of a stored entry
    // The receipt of the payment behind a row that stands for a payment.
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, PaymentPtr payment)> paymentReceipt;
};

namespace parties {
class PartyListView;
class PartyLedgerPage;
}  // namespace parties

// The screen of the Customers section (`kind` customer), of the Suppliers section (supplier), and,
// without a kind, the inside of the Ledger section with a Customers/Suppliers switch. Choosing a
// party shows its ledger page in place of the list until the page's back button; the list then
// returns with its kind, search, filter and sort. The screen follows the store by itself.
class PartyWorkspace : public QWidget {
    Q_OBJECT
public:
    PartyWorkspace(std::shared_ptr<DemoStore> store, std::optional<PartyKind> kind,
                   std::optional<QString> selectedPartyId, PartyOpeners openers, QWidget* parent = nullptr);
    ~PartyWorkspace() override;

    // The workspace's selection again (a search result, a notification): a new party is opened; an
    // unchanged or removed one leaves the screen as the user left it.
    void setSelectedPartyId(const std::optional<QString>& selectedPartyId);

    parties::PartyListView* listView() const { return list_; }
    // Null while the list shows.
    parties::PartyLedgerPage* ledgerPage() const;

private:
    void show(const std::optional<QString>& partyId);
    void refresh();

    std::shared_ptr<DemoStore> store_;
    PartyOpeners openers_;
    std::optional<QString> handedSelection_;
    QStackedLayout* stack_;
    parties::PartyListView* list_;
    QPointer<parties::PartyLedgerPage> page_;
};

// The Ledger section: a PartyWorkspace with no fixed kind.
class LedgerWorkspaceView : public QWidget {
    Q_OBJECT
public:
    LedgerWorkspaceView(std::shared_ptr<DemoStore> store, std::optional<QString> selectedPartyId, PartyOpeners openers,
                        QWidget* parent = nullptr);

    void setSelectedPartyId(const std::optional<QString>& selectedPartyId);
    PartyWorkspace* workspace() const { return workspace_; }

private:
    PartyWorkspace* workspace_;
};

// The quick entry: one amount given to or got from `party`, in a side sheet; `increasesBalance`
// only preselects the direction. Completes when the sheet has closed.
QCoro::Task<> showPartyEntrySheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party,
                                  bool increasesBalance = true);

// The ledger page's Transactions tab for `partyId` (a PartyTransactionsSection); its rows open
// the detail, form and receipt `openers` give.
QWidget* partyTransactionsSection(std::shared_ptr<DemoStore> store, QString partyId, PartyOpeners openers,
                                  QWidget* parent = nullptr);

// The party form in a side sheet: adds a party of `kind`, or edits `existing`. Completes with the
// saved party, or null when the sheet closed without saving, once the form has been released
// (shortly after the sheet closed).
QCoro::Task<PartyPtr> showPartyFormSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind,
                                         PartyPtr existing = nullptr);

// ---- party actions: each completes when what it opened has closed ----

// The read-only statement of the party as it stands now, with copy and CSV download.
QCoro::Task<> showStatementSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party);
// A reminder for a later day, saved on the account.
QCoro::Task<> showScheduleReminderSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party);
// Writes and sends a payment reminder at once.
QCoro::Task<> showSendReminderDialog(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party);
// Reminder, latest bill or statement, each opened once the options have closed.
QCoro::Task<> showWhatsAppOptions(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party);
// Dials the party's phone with the system's phone handler.
QCoro::Task<> callPartyPhone(QWidget* context, PartyPtr party);

namespace parties {
// The party's open defaulter report in the edit sheet, or, with none, a new declaration for it.
QCoro::Task<> showDeclareDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party);
}  // namespace parties
