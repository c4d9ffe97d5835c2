#pragma once

#include "state/records.h"

#include <QCoroTask>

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
    BillPtr existing{};     // a saved document to edit (its kind wins)
    BillPtr prefill{};      // an unsaved copy to start a new document from
};

// Opens the invoice editor as a full page over the window of `context` and completes when it
// closes. A saved estimate is announced with a toast while `context` is still shown.
QCoro::Task<> openInvoiceEditor(QWidget* context, std::shared_ptr<DemoStore> store, InvoiceEditorOptions options = {});
