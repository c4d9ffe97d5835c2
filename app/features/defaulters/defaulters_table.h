#pragma once

#include "features/defaulters/defaulters_model.h"
#include "state/records.h"
#include "ui/table/app_table.h"

#include <functional>
#include <memory>

namespace defaulters {

// What the rows of the reports table do; an empty edit leaves its action out.
struct ReportRowActions {
    std::function<void(const DefaulterPtr&)> open;  // a row tap and "View report"
    std::function<void(const DefaulterPtr&)> edit;
    std::function<void(const DefaulterPtr&)> remove;
};

// The shop's reports as a table: customer, severity, days overdue, amount due, status and the
// declaration date, first sorted by the amount due, highest first.
class DefaultersTable : public AppTable<DefaulterPtr> {
public:
    enum Column { customerColumn, severityColumn, overdueColumn, amountColumn, statusColumn, declaredColumn };

    explicit DefaultersTable(ReportRowActions actions, QWidget* parent = nullptr);

    // The parties the rows name; set before the rows that need them.
    void setParties(ReportParties parties);

private:
    QList<AppColumn<DefaulterPtr>> columns();

    ReportRowActions actions_;
    std::shared_ptr<ReportParties> parties_ = std::make_shared<ReportParties>();
};

}  // namespace defaulters
