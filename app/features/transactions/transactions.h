#pragma once

#include "state/records.h"
#include "state/tx_meta.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// The transactions area's entry points: what the composition root and other areas open.

// ---- Recording entries: the transaction form and its item dialog ----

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

// ---- end of recording entries ----
