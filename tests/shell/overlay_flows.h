/*
 * Holds a table that pairs each overlay with the section it starts from and a function that opens
 * it by pressing named controls. A test shows the section's page, calls `open` with its own
 * fixture, and walks the overlay only if the result is true. Steps are joined with &&, so the
 * first failure skips the rest. The number given to `opened` is the overlay's place in the stack:
 * 0 for the first, 1 for one opened over it.
 */
#pragma once

// The sheets and dialogs of the everyday flows, each opened from the page of its section the way a
// user opens it, for the tests that walk every one of them.
#include "overlay_shop_fixture.h"

#include <functional>

namespace workspace_test {

struct Flow {
    const char* name;
    // The page to show before `open` runs, since the functions press controls without naming a
    // section themselves.
    Section section;
    // Opens the overlay to walk, from the page of `section`; false when a step could not be made.
    std::function<bool(OverlayShopTest&)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Flow's namespace.
// Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const Flow& flow, std::ostream* os)
{
    *os << flow.name;
}

// Being inline, the table is one object shared by all sources that include this header. The
// functions capture nothing and get the fixture as an argument, so the table can be built before
// any test exists.
inline const Flow kFlows[] = {
    {"PartyForm", Section::ledger, [](OverlayShopTest& t) { return t.press("partyAdd") && t.opened(0); }},
    {"EntrySheet", Section::customers,
     [](OverlayShopTest& t) {
         // The entry button belongs to a party's ledger, so a party is selected first.
         t.ws().state().selectParty(remoteId(1));
         // The button may not be ready right after the selection, so the press is retried until it
         // succeeds. Only then is the sheet waited for.
         return spinUntil([&] { return t.press("ledgerGave"); }) && t.opened(0);
     }},
    {"TransactionDetail", Section::transactions, [](OverlayShopTest& t) { return t.openResult("transactions", 8); }},
    {"TransactionForm", Section::transactions, [](OverlayShopTest& t) { return t.openResult("transactions", 9); }},
    {"PaymentReceiptSheet", Section::transactions, [](OverlayShopTest& t) { return t.openPaymentReceipt(); }},
    {"ShareReceiptDialog", Section::transactions,
     [](OverlayShopTest& t) {
         // The receipt stays open underneath at 0, which puts the share dialog at 1.
         return t.openPaymentReceipt() && t.press("paymentReceiptShareOrDownload") && t.opened(1);
     }},
    {"BillDetail", Section::bills, [](OverlayShopTest& t) { return t.openFirstRow("documentsTable") && t.opened(0); }},
    {"RecordBillPayment", Section::bills,
     [](OverlayShopTest& t) {
         // The button is on the bill's detail, so that has to be open before the press. The print
         // and send rows below follow the same path with another button.
         return t.openFirstRow("documentsTable") && t.opened(0) && t.press("detailRecordPayment") && t.opened(1);
     }},
    {"PrintPreview", Section::bills,
     [](OverlayShopTest& t) {
         return t.openFirstRow("documentsTable") && t.opened(0) && t.press("detailPrintPreview") && t.opened(1);
     }},
    {"BillSendDialog", Section::bills,
     [](OverlayShopTest& t) {
         return t.openFirstRow("documentsTable") && t.opened(0) && t.press("detailShare") && t.opened(1);
     }},
    {"ProductForm", Section::products, [](OverlayShopTest& t) { return t.press("productsAdd") && t.opened(0); }},
    {"ProductFromSearch", Section::search, [](OverlayShopTest& t) { return t.openResult("products", 4); }},
    {"StockDialog", Section::search,
     [](OverlayShopTest& t) { return t.openResult("products", 4) && t.press("productDetailStockIn") && t.opened(1); }},
    {"ProductLabels", Section::search,
     [](OverlayShopTest& t) { return t.openResult("products", 4) && t.press("productDetailLabels") && t.opened(1); }},
    {"CollectPayment", Section::payments, [](OverlayShopTest& t) { return t.press("paymentsCollect") && t.opened(0); }},
    {"SchedulePayment", Section::payments,
     [](OverlayShopTest& t) { return t.press("paymentsSchedule") && t.opened(0); }},
    {"PartyPicker", Section::payments,
     [](OverlayShopTest& t) {
         // The picker opens from the party card inside the schedule sheet, so this row repeats the
         // SchedulePayment steps and ends one level higher.
         return t.press("paymentsSchedule") && t.opened(0) && t.press("partyCard") && t.opened(1);
     }},
    {"RecordPayment", Section::payments, [](OverlayShopTest& t) { return t.press("paymentsRecord") && t.opened(0); }},
    {"PaymentReceipt", Section::payments,
     [](OverlayShopTest& t) { return t.openFirstRow("paymentsTable") && t.opened(0); }},
    {"ReminderForm", Section::reminders, [](OverlayShopTest& t) { return t.press("remindersNew") && t.opened(0); }},
    {"ReminderDetail", Section::reminders,
     [](OverlayShopTest& t) { return t.openFirstRow("remindersTable") && t.opened(0); }},
    {"BulkReminders", Section::reminders, [](OverlayShopTest& t) { return t.press("remindersBulk") && t.opened(0); }},
    {"DeclareDefaulter", Section::defaulters,
     [](OverlayShopTest& t) { return t.press("defaultersDeclare") && t.opened(0); }},
    {"DeclareDefaulterDetails", Section::defaulters, [](OverlayShopTest& t) { return t.declareAt(1); }},
    {"DeclareDefaulterConfirm", Section::defaulters, [](OverlayShopTest& t) { return t.declareAt(2); }},
    {"DefaulterDetail", Section::defaulters,
     [](OverlayShopTest& t) { return t.openFirstRow("defaultersTable") && t.opened(0); }},
    {"RaiseTicket", Section::help, [](OverlayShopTest& t) { return t.press("helpRaiseTicket") && t.opened(0); }},
    {"ContactDialog", Section::help, [](OverlayShopTest& t) { return t.press("contactCard") && t.opened(0); }},
    {"EditShop", Section::settings, [](OverlayShopTest& t) { return t.press("settingsEditShop") && t.opened(0); }},
};

}  // namespace workspace_test
