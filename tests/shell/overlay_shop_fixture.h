#pragma once

// A small shop in the real workspace with the application's own sheets and dialogs, driven from
// the keyboard: a customer and a supplier, a bill, a product, a payment, a reminder, a defaulter
// report and two entries.
#include "workspace_fixture.h"

#include "core/detached_task.h"
#include "features/transactions/transactions.h"
#include "support/focus_look.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/table/app_table_base.h"
#include "ui/table/table_view.h"
#include "ui/toast.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>

namespace workspace_test {

class OverlayShopTest : public WorkspaceTest {
public:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        realSheets = true;
        lists["/customers"] = QJsonArray{
            QJsonObject{{"_id", remoteId(1)}, {"name", "Asha Verma"}, {"phone", "9876543210"}, {"balance", 1234.6}}};
        lists["/suppliers"] =
            QJsonArray{QJsonObject{{"_id", remoteId(2)}, {"name", "Mill Co"}, {"phone", "9555500000"}}};
        lists["/bills"] =
            QJsonArray{QJsonObject{{"_id", remoteId(3)},
                                   {"billNumber", "MN-1"},
                                   {"customer", remoteId(1)},
                                   {"status", "sent"},
                                   {"billDate", "2026-08-01T10:00:00Z"},
                                   {"items", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 50}}}},
                                   {"totalAmount", 100}}};
        const QJsonObject rice{
            {"_id", remoteId(4)}, {"name", "Rice"}, {"price", 50}, {"stock", 10}, {"barcode", "8901234567890"}};
        lists["/products"] = QJsonArray{rice};
        serve("POST", "/products/" + remoteId(4) + "/barcode", FakeResponse::ok(QJsonObject{{"product", rice}}));
        listTheFirstCustomersSideRecords();
        lists["/transactions"] = QJsonArray{
            QJsonObject{{"_id", remoteId(8)},
                        {"party", QJsonObject{{"partyId", remoteId(1)}}},
                        {"type", "debit"},
                        {"remark", "Rice"},
                        {"totalAmount", 80},
                        {"lineItems", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 40}}}}},
            QJsonObject{{"_id", remoteId(9)},
                        {"party", QJsonObject{{"partyId", remoteId(1)}}},
                        {"type", "debit"},
                        {"remark", "Tea"},
                        {"totalAmount", 20}},
        };
    }

    void TearDown() override
    {
        closeOverlays();
        WorkspaceTest::TearDown();
    }

    // Closes the workspace's sheets and dialogs, waits for them to leave, and dismisses the toasts.
    void closeOverlays()
    {
        if (workspace) {
            for (OverlayRoute* route : layer()->openRoutes())
                route->close();
            spinUntil([&] { return layer()->openRoutes().isEmpty(); });
        }
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
    }

    Workspace& ws() { return *workspace; }
    OverlayLayer* layer() { return OverlayLayer::of(workspace.get()); }

    OverlayRoute* top()
    {
        const QList<OverlayRoute*> open = layer()->openRoutes();
        return open.isEmpty() ? nullptr : open.last();
    }

    // The topmost overlay has opened over `below` others and ended its entry.
    bool opened(int below)
    {
        return spinUntil([&] { return layer()->openRoutes().size() == below + 1 && top()->progress() >= 1.0; }, 5s);
    }

    // Where the keys start: the topmost overlay, else the page.
    QWidget* here() { return top() ? static_cast<QWidget*>(top()) : ws().sectionView(); }

    // The control named `name` in the topmost overlay (else the page), focused by Tab and pressed
    // with Space.
    bool press(const char* name)
    {
        auto* control = here()->findChild<QWidget*>(QString::fromLatin1(name));
        if (!control || !control->isVisible())
            return false;
        // Reached with Tab also when the program had put the focus there already.
        if (control->hasFocus())
            control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        return true;
    }

    // The first row of the table named `name`, opened with Enter from the keyboard.
    bool openFirstRow(const char* name)
    {
        auto* table = here()->findChild<AppTableBase*>(QString::fromLatin1(name));
        if (!table || !table->isVisible())
            return false;
        TableView* view = table->view();
        // Reached with Tab also when a closed sheet had handed the focus back to its row.
        if (view->hasFocus())
            view->clearFocus();
        view->setFocus(Qt::TabFocusReason);
        if (view->focusedHeading() >= 0)
            QTest::keyClick(view, Qt::Key_Tab);  // from the headings to the rows
        QTest::keyClick(view, Qt::Key_Return);
        return true;
    }

    // Presses Tab until the control named `name` (as describeStop names it) has the focus; at
    // most `limit` presses.
    static bool tabTo(const QString& name, int limit = 40)
    {
        for (int i = 0; i < limit; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                return false;
            QTest::keyClick(focus, Qt::Key_Tab);
            if (QApplication::focusWidget() && testing_support::describeStop(QApplication::focusWidget()) == name)
                return true;
        }
        return false;
    }

    // The record of `kind` whose id is remoteId(`n`), opened as a search result opens it.
    bool openResult(const char* kind, int n)
    {
        ws().openSearchResult(QString::fromLatin1(kind), remoteId(n));
        return opened(0);
    }

    // The shop's payment in the transactions' receipt sheet, as its entry's View receipt opens it.
    bool openPaymentReceipt()
    {
        runDetached(showPaymentReceipt(ws().sectionView(), ws().store(), *ws().store()->payments().value(0)),
                    QStringLiteral("payment receipt"));
        return opened(0);
    }

    // Declare defaulter, opened from the defaulters page and moved on to `step` with the keys:
    // the customer picked with Space, Next with Enter (the amount comes from the customer's balance).
    bool declareAt(int step)
    {
        if (!press("defaultersDeclare") || !opened(0))
            return false;
        if (!tabTo(QStringLiteral("declareCustomer.") + remoteId(1)))
            return false;
        key(Qt::Key_Space);
        if (!tabTo(QStringLiteral("declareNext")))
            return false;
        for (int i = 0; i < step; ++i)
            key(Qt::Key_Return);
        const QString shown = step == 0 ? QStringLiteral("declareSearch")
            : step == 1                 ? QStringLiteral("declareAmount")
                                        : QStringLiteral("declareConfirm");
        return spinUntil([&] {
            auto* page = top() ? top()->findChild<QWidget*>(shown) : nullptr;
            return page && page->isVisible();
        });
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, key, modifiers);
        else
            ADD_FAILURE() << "no widget has the focus: the keys go nowhere";
    }
};

}  // namespace workspace_test
