#pragma once

#include <QCoroTask>

#include <memory>

class DemoStore;
class QWidget;

// The shared entry points that open the main forms for new records from any screen, without the
// caller knowing where those forms live. Each completes once the form it opened has closed.

// The "Add reminder" dialog over the window of `context`; the dialog keeps the store alive while
// a save it started still runs. Completes at once when `context` is in no window that can show it.
QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store);

// The invoice editor for a new bill with no customer chosen, over the window of `context`;
// completes when the editor has closed.
QCoro::Task<> billForm(QWidget* context, std::shared_ptr<DemoStore> store);
