#pragma once

#include "features/billing/documents_model.h"
#include "ui/table/app_table.h"

#include <functional>

namespace billing {

// What the rows of a documents table do.
struct DocumentRowActions {
    std::function<void(const BillPtr&)> open;  // a row tap
    std::function<void(const BillPtr&)> recordPayment;  // bills
    std::function<void(const BillPtr&)> convert;  // estimates
    std::function<void(const BillPtr&)> edit;
    std::function<void(const BillPtr&)> duplicate;
    std::function<void(const BillPtr&)> share;
    std::function<void(const BillPtr&)> remove;
};

// The documents of one kind as a table: number and date, customer, due or valid-till date, status,
// total and (bills) balance; unsorted rows keep the order they are given in.
class DocumentsTable : public AppTable<DocumentRow> {
public:
    DocumentsTable(bool estimates, DocumentRowActions actions, QWidget* parent = nullptr);

private:
    QList<AppColumn<DocumentRow>> columns(bool estimates) const;

    DocumentRowActions actions_;
};

}  // namespace billing
