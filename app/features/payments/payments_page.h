#pragma once

#include "features/payments/payments.h"
#include "features/payments/payments_model.h"
#include "state/records.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;
class QHBoxLayout;

namespace payments {

class PaymentsTable;

// The payments section: the header with the collect, record and schedule sheets, four key figures
// over every payment, the filters and the table. It keeps its widgets across store changes (the
// typed search, the sort and the scroll position stay) and refreshes their data in place.
class PaymentsPage : public QWidget {
    Q_OBJECT
public:
    PaymentsPage(std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug, QWidget* parent = nullptr);

    const PaymentFilters& filters() const { return filters_; }
    const PaymentKpis& kpis() const { return kpis_; }
    void setFilters(PaymentFilters filters);

    // The row actions, as the table runs them.
    void complete(const PaymentPtr& payment);
    void cancel(const PaymentPtr& payment);
    void remove(const PaymentPtr& payment);

    // Parts, for tests.
    AppButton* scheduleButton() const { return schedule_; }
    AppButton* recordButton() const { return record_; }
    AppButton* collectButton() const { return collect_; }
    KpiCard* receivedCard() const { return received_; }
    KpiCard* paidCard() const { return paid_; }
    KpiCard* scheduledCard() const { return scheduled_; }
    KpiCard* netFlowCard() const { return net_; }
    bool netFlowNegative() const { return netNegative_; }
    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<DirectionFilter>* directionTabs() const { return direction_; }
    AppDropdown<QString>* statusField() const { return status_; }
    AppDropdown<QString>* methodField() const { return method_; }
    FilterBar* filterBar() const { return filterBar_; }
    PaymentsTable* table() const { return table_; }

private:
    void refresh();
    void refreshNetFlowCard(bool negative);
    void retranslateTexts();
    void openCollect();
    // Asks first; on confirmation runs `work` as the page's action and shows `done` after it.
    static QCoro::Task<> confirmThen(UiGuard<PaymentsPage> page, ConfirmDialogRequest request,
                                     std::function<QCoro::Task<>()> work, UiText done);

    std::shared_ptr<DemoStore> store_;
    OpenSectionSlug openSectionSlug_;
    PaymentFilters filters_;
    PaymentKpis kpis_;
    bool netNegative_ = false;
    std::optional<bool> storeWasEmpty_;

    AppButton* schedule_;
    AppButton* record_;
    AppButton* collect_;
    QHBoxLayout* kpiRow_;
    KpiCard* received_;
    KpiCard* paid_;
    KpiCard* scheduled_;
    KpiCard* netAbove_;  // the net flow at 0 or more
    KpiCard* netBelow_;  // and below 0
    KpiCard* net_ = nullptr;  // the one shown
    AppSearchField* search_;
    SegmentedTabs<DirectionFilter>* direction_;
    AppDropdown<QString>* status_;
    AppDropdown<QString>* method_;
    FilterBar* filterBar_;
    PaymentsTable* table_;
};

}  // namespace payments
