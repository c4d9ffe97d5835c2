#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "state/tx_meta.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// The transactions area's entry points: what the composition root and other areas open.

// The transaction form in a side sheet: a new entry of `category` (for `partyId`, when given), or
// an edit of `existing`. Completes when the sheet has closed; the store's reload shows the entry.
QCoro::Task<> showTransactionForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                  TxCategory category = TxCategory::simple, EntryPtr existing = nullptr,
                                  std::optional<QString> partyId = std::nullopt);
// The form on "Itemized" with the party chosen.
QCoro::Task<> itemizedTransactionForm(QWidget* context, std::shared_ptr<DemoStore> store, QString partyId);
// The dialog of one item line: completes with the new line, or none when cancelled. `line` is
// never changed.
QCoro::Task<std::optional<TxLine>> showTxItemDialog(QWidget* context, std::shared_ptr<DemoStore> store,
                                                    std::optional<TxLine> line = std::nullopt);

// Every sheet and dialog completes when it closes; changes reach the screens through the store's
// reload.

// The transaction form as the composition root hands it in: a new entry (of a category, or the
// form's default) or an existing one. A screen hides the control whose opener is unset.
struct TransactionFormOpeners {
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, std::optional<TxCategory> category)>
        newEntry;
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing)> editEntry;
};

// One stored entry in a side sheet, following the store: it turns into "Transaction not found"
// once the entry is gone. Delete, share the receipt, edit (with `forms.editEntry`, over the
// sheet), and "View customer" / "View supplier" with `onViewParty`, which gets the party's id.
QCoro::Task<> showTransactionDetail(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry,
                                    std::function<void(const QString& partyId)> onViewParty = {},
                                    TransactionFormOpeners forms = {});

// The receipt share dialog of one entry: its receipt text and its PDF "Transaction_<id>.pdf".
QCoro::Task<> showTransactionShare(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry);

// The receipt share dialog: the message, "Copy text", "WhatsApp" and "Download PDF" (the service's
// PDF at `pdfPath`, saved as `fileStem` + ".pdf").
QCoro::Task<> showShareReceiptDialog(QWidget* context, QString fileStem, QString pdfPath, UiText subtitle,
                                     QString message);

// A receipt of the payment as given (a copy: a reload of the store does not change it), with
// "Share receipt".
QCoro::Task<> showPaymentReceipt(QWidget* context, std::shared_ptr<DemoStore> store, DemoPayment payment);

namespace transactions {
class TransactionsHub;
}

// The Transactions section: builds the hub over the store, with the section opener (by slug),
// the party opener (by party id, the party's ledger) and the transaction form's openers.
class TransactionsWorkspaceView : public QWidget {
    Q_OBJECT
public:
    TransactionsWorkspaceView(std::shared_ptr<DemoStore> store,
                              std::function<void(const QString& slug)> openSectionSlug,
                              std::function<void(const QString& partyId)> openParty, TransactionFormOpeners forms = {},
                              QWidget* parent = nullptr);

    transactions::TransactionsHub* hub() const { return hub_; }

private:
    transactions::TransactionsHub* hub_;
};
