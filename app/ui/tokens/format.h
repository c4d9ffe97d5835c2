#pragma once

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Rupees with Indian digit grouping: "₹12,34,567.50", "-₹2,500", "₹0". Paise are left out when
// they are ".00" unless `fixedPaise` is on. A double is read to the paisa by the money rule; its
// sign is taken before that rounding (-0.004 shows "-₹0"). Not finite: "₹0".
QString formatMoney(double value, bool fixedPaise = false);
QString formatMoney(Money amount, bool fixedPaise = false);
// A rate or price as it was written, never rounded: its shortest decimal form with at least two
// decimals, with ₹ and Indian grouping ("₹99.995", "₹100.00", "₹1,20,000.125", "-₹0.50"). Not
// finite: "₹0.00". Quantity × the shown rate is what a line works out.
QString formatRate(double rate);

// "dd/MM/yyyy" from the date's own fields (no time-zone conversion); empty for an invalid date.
QString formatDate(const QDate& date);
QString formatDate(const QDateTime& dateTime);

// Short formats of the payment, reminder, registry, dashboard and report screens. They return
// plain English (they translate nothing: show them as built, or put them in a text that leaves
// the application). Dates and times are read in the value's own zone, so pass local times; "now"
// and "today" come from the platform clock (platform::clock(), fixed by tests). An invalid
// QDateTime stands for "no time" and gives "-".
//
//   fmtTime(t)       "9:30 AM", "12:05 AM", "1:07 PM"
//   fmtDateTime(t)   "5 Mar, 9:30 AM" this year, "5 Mar 2025, 9:30 AM" another year
//   fmtDay(t)        "5 Mar 2026", always with the year
//   dueLabel(t)      "Today", "Tomorrow", "In 3 days", "1 day overdue", "5 days overdue":
//                    calendar days between today and the value's date, never hours
//   timeAgo(t)       "Just now" (also for a future time), "5m ago", "3h ago", "12d ago", then the
//                    plain date "3/1/2026": elapsed 24-hour spans, not calendar days
//   plainAmount(v)   "1500", "1500.50", "0.50": no sign, no grouping; for messages and links
QString fmtTime(const QDateTime& time);
QString fmtDateTime(const QDateTime& time);
QString fmtDay(const QDateTime& time);
QString dueLabel(const QDateTime& due);
QString timeAgo(const QDateTime& time);
QString plainAmount(double value);
QString plainAmount(Money amount);
