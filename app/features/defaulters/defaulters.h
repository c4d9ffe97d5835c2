#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;

// The defaulter registry's entry points: what the composition root and other areas open.
namespace defaulters {

// The amount rule of the declaration and of the edit sheet: valid (none) only for a text that
// reads as a finite number above zero; a null text counts as empty.
std::optional<UiText> amountAboveZero(const QString& text);

// Files a defaulter report against one of the shop's customers in a three-step sheet. `partyId`
// preselects the customer; `onDeclared` receives the saved report. Without customers it warns
// and opens nothing. Completes when the sheet has closed.
QCoro::Task<> showDeclareDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store,
                                        std::optional<QString> partyId = std::nullopt,
                                        std::function<void(DefaulterPtr)> onDeclared = {});

// Corrects one of the shop's reports (the store's record) in a side sheet; a refused save puts
// the record back as it was. Completes when the sheet has closed.
QCoro::Task<> showEditDefaulterSheet(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report);

// The Defaulters section over the store: the shop's reports and the registry search, with the
// declaration and edit sheets; `onOpenLedger` shows a party's ledger.
QWidget* defaultersWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store,
                                 std::function<void(const QString& partyId)> onOpenLedger);

}  // namespace defaulters
