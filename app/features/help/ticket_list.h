#pragma once

#include "features/help/ticket_model.h"
#include "ui/app_panel.h"
#include "ui/table/app_table.h"

namespace help {

using TicketTable = AppTable<TicketPtr>;

// The panel "My tickets": the account store's tickets in its order, following every change of
// the store; a row opens its ticket's sheet.
class TicketList : public QWidget {
    Q_OBJECT
public:
    explicit TicketList(QWidget* parent = nullptr);

    AppPanel* panel() const { return panel_; }
    TicketTable* table() const { return table_; }

private:
    void refresh();

    TicketTable* table_;
    AppPanel* panel_;
};

}  // namespace help
