#pragma once

#include "state/records.h"

#include <QString>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

// The dashboard area's entry point: the dashboard section with its greeting, key figures, recent
// activity, quick actions, follow-ups, stock watch, extra panels and counts.

namespace dashboard {
using OpenSection = std::function<void(const QString& slug)>;
}

// The forms and sheets the dashboard opens, handed over by the composition root, each over the
// window of `from`. A control whose opener is unset is not shown.
struct DashboardOpeners {
    std::function<void(QWidget* from, PartyKind kind)> partyForm;
    std::function<void(QWidget* from)> entryForm;  // a new transaction
    std::function<void(QWidget* from)> billForm;  // a new draft bill
    std::function<void(QWidget* from)> reminderForm;
    std::function<void(QWidget* from)> productForm;
    std::function<void(QWidget* from)> estimateForm;  // the invoice editor for a new estimate
    std::function<void(QWidget* from)> collectPayment;  // no party, no amount
    std::function<void(QWidget* from)> schedulePayment;
    std::function<void(QWidget* from)> bulkReminders;
};

// DashboardWorkspaceView over the store; it follows the store on its own.
QWidget* dashboardWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, dashboard::OpenSection onOpenSection,
                                DashboardOpeners openers);
