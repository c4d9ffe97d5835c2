#pragma once

#include "ui/table/app_table.h"

// The rows the table's tests share: a name and an amount that sort, and a note that does not.
namespace table_test {

struct Row {
    QString name;
    double amount;
    int id;
};

inline QList<AppColumn<Row>> columns()
{
    return {
        {u"Name", [](const Row& r) { return TableCell::plain(r.name); }, 3, std::nullopt,
         Qt::AlignLeft | Qt::AlignVCenter, [](const Row& r) { return QVariant(r.name); }},
        {u"Note", [](const Row& r) { return TableCell::plain(QString::number(r.id)); }, 1},
        {u"Amount", [](const Row& r) { return TableCell::plain(QString::number(r.amount)); }, 1, 96.0,
         Qt::AlignRight | Qt::AlignVCenter, [](const Row& r) { return QVariant(r.amount); }},
    };
}

}  // namespace table_test
