#pragma once

#include "state/records.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

// The billing screens other areas open.

// What the invoice editor starts from. Named, so a call reads as what it does:
//   InvoiceEditorOptions options{.existing = bill};
//   co_await openInvoiceEditor(this, store, options);
// (a named value: g++ 12 destroys a braced temporary inside a co_await expression twice).
struct InvoiceEditorOptions {
    bool estimate = false;  // a new estimate rather than a new bill
    BillPtr existing{};  // a saved document to edit (its kind wins)
    BillPtr prefill{};  // an unsaved copy to start a new document from
};

// Opens the invoice editor as a full page over the window of `context` and completes when it
// closes. A saved estimate is announced with a toast while `context` is still shown.
QCoro::Task<> openInvoiceEditor(QWidget* context, std::shared_ptr<DemoStore> store, InvoiceEditorOptions options = {});

namespace billing {

// The side sheet of one bill or estimate: status banner, actions, the printed document, the bill
// it became, the payment history. It keeps the document's id and follows the store: every change
// rebuilds the body from the store's current copy, and a document that is gone shows "Document not
// found". Toasts and follow-up screens after the sheet closed go to `context` while it exists.
QCoro::Task<> showBillDetail(QWidget* context, std::shared_ptr<DemoStore> store, BillPtr document);

}  // namespace billing

// The "Bills & invoices" and "Estimates" sections; the callback opens the other one.
QWidget* billsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::function<void()> openEstimates);
QWidget* estimatesWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::function<void()> openBills);
