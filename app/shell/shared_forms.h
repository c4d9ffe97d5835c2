#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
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

// The schedule-payment sheet of the payments area over the window of `context`; the sheet's
// "View Reminders" opens a section through `openSectionSlug`. Until the payments area is part of
// the application it completes at once and opens nothing.
QCoro::Task<> schedulePaymentForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                  std::function<void(const QString& slug)> openSectionSlug);

// The party form for a new customer or supplier of `kind`. Completes with the saved party, or null
// when the form was closed without saving (or `context` is in no window).
QCoro::Task<PartyPtr> partyForm(QWidget* context, std::shared_ptr<DemoStore> store, PartyKind kind);

// The product form for a new product over the window of `context`; completes when it closes.
QCoro::Task<> productForm(QWidget* context, std::shared_ptr<DemoStore> store);

// The transaction form: a new entry, or an edit of `existing`. Completes when the form has closed.
QCoro::Task<> entryForm(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing = nullptr);
