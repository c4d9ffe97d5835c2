/*
 * Fills the receipt share dialog for a ledger entry: the entry's id gives the file name and the
 * PDF path, and the store and the entry give the subtitle and the message.
 */
#include "features/transactions/transaction_share.h"

#include "api/api_paths.h"
#include "features/transactions/transactions.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/tx_meta_store.h"
#include "ui/tokens/format.h"

namespace transactions {

QString transactionShareSubtitle(const DemoStore& store, const LedgerEntry& entry)
{
    // A party missing from the store is shown as a translated "Unknown".
    const PartyPtr party = store.partyFor(entry.partyId);
    return (party ? party->name : trText(QStringLiteral("Unknown"))) + QStringLiteral(" — ") +
        formatMoney(entry.amount);
}

}  // namespace transactions

QCoro::Task<> showTransactionShare(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry)
{
    if (!store || !entry)
        co_return;
    // The id "42" gives the stem "Transaction_42", to which the dialog adds ".pdf".
    const QString id = entry->id;
    co_await showShareReceiptDialog(context, QStringLiteral("Transaction_") + id,
                                    recordPath(QStringLiteral("/transactions"), id, QStringLiteral("pdf")),
                                    UiText::asIs(transactions::transactionShareSubtitle(*store, *entry)),
                                    receiptText(*store, *entry));
}
