#pragma once

#include <QStringList>

namespace testing_support {

// The ids of a list of records, in its order.
template <typename List>
QStringList idsOf(const List& records)
{
    QStringList ids;
    for (const auto& record : records)
        ids.append(record->id);
    return ids;
}

}  // namespace testing_support
