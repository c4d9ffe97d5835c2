#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Rupees with Indian digit grouping: "₹12,34,567.50", "-₹2,500", "₹0". Paise are left out when
// they are ".00" unless `fixedPaise` is on. A value that is not a finite number shows as "₹0".
QString formatMoney(double value, bool fixedPaise = false);

// "dd/MM/yyyy" from the date's own fields (no time-zone conversion); empty for an invalid date.
QString formatDate(const QDate& date);
QString formatDate(const QDateTime& dateTime);
