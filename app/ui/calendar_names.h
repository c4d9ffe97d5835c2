#pragma once

#include <QString>

// English names of months and weekdays for chart labels, tooltips and range captions; each is
// shown through the translations (a chart takes one as UiText(name), never as data).
namespace calendar_names {

QString month(int month);  // 1 → "January"
QString shortMonth(int month);  // 1 → "Jan"
QString shortDay(int weekday);  // 1 (Monday) → "Mon"

}  // namespace calendar_names
