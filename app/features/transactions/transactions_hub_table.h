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

    enum Column { partyColumn, dateColumn, typeColumn, directionColumn, amountColumn };

private:
    static QList<AppColumn<HubRow>> columns();
};

}  // namespace transactions
