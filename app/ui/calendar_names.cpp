/*
 * Turns month and weekday numbers into names: each function holds a fixed table of English names
 * and leaves the range check and the trKey call to one shared helper.
 */
#include "ui/calendar_names.h"

#include "i18n/i18n.h"

#include <array>

namespace calendar_names {

namespace {

// Numbers count from 1, so 1 reads element 0. Anything outside 1 to N, such as month 0 or 13,
// gives an empty string instead of reading past the table.
template <std::size_t N>
QString pick(const std::array<const char*, N>& names, int oneBased)
{
    return oneBased >= 1 && oneBased <= int(N) ? trKey(QString::fromLatin1(names[std::size_t(oneBased - 1)]))
                                               : QString();
}

}  // namespace

QString month(int month)
{
    static const std::array<const char*, 12> names{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
    return pick(names, month);
}

QString shortMonth(int month)
{
    static const std::array<const char*, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return pick(names, month);
}

QString shortDay(int weekday)
{
    static const std::array<const char*, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return pick(names, weekday);
}

}  // namespace calendar_names
