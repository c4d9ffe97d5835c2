#pragma once

#include "features/transactions/transactions_model.h"
#include "ui/table/app_table.h"

#include <functional>

namespace transactions {

// What the rows' taps and icon buttons run; an unset one is not offered.
struct HubRowActions {
    std::function<void(const HubRow&)> open;
    std::function<void(const HubRow&)> edit;
    std::function<void(const HubRow&)> share;
    std::function<void(const HubRow&)> remove;
    // Rows that offer Delete; none: every row.
    std::function<bool(const HubRow&)> removable;
};

// The hub's entries table: party and note, date, type and method, direction and amount. Rows
// come newest first; the Date heading starts sorted that way, and a sort keeps that order for
// equal keys.
class TransactionsHubTable : public AppTable<HubRow> {
    Q_OBJECT
public:
    explicit TransactionsHubTable(HubRowActions actions, QWidget* parent = nullptr);
    ~TransactionsHubTable() override;

    enum Column { partyColumn, dateColumn, typeColumn, directionColumn, amountColumn };

    // The rows and the source whose lists they point into, always together.
    void showRows(QList<HubRow> rows, std::shared_ptr<const HubSource> source);
    // What the rows shown read; none before the first rows.
    const std::shared_ptr<const HubSource>& source() const { return source_; }

private:
    QList<AppColumn<HubRow>> columns();
    // The row as its cells show it.
    HubEntry entryOf(HubRow row) const { return source_->entryOf(row); }

    std::shared_ptr<const HubSource> source_;
};

}  // namespace transactions
