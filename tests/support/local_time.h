#pragma once

#include <QDateTime>

namespace testing_support {

// A local date-time, as tables of cases write them: at(2026, 6, 30, 23, 59, 59, 500).
inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

}  // namespace testing_support
