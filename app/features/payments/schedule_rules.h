#pragma once

#include "i18n/ui_text.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts and times of scheduling a payment. No widgets.
namespace payments {

// "On the day", "1 day", "2 days", "3 days", "1 week": how long before the day to remind.
const QStringList& reminderLeads();
// Days before the payment day: 1, 2, 3 or 7; 0 for "On the day" and any other text.
int offsetDays(const QString& lead);
// 10:00 local time on the reminder's day: the payment day, less the lead while reminding.
QDateTime reminderTime(const QDate& paymentDay, const QString& lead, bool remind);

// The reminder's message, sent in English: "Payment of ₹500 due on Jun 5 via Bank Transfer." and
// the note after a blank, as `amountText` was typed; the note alone without an amount.
QString scheduleMessage(const QString& amountText, const QDate& paymentDay, const QString& mode, const QString& note);

// The success toast's message: "Payment reminder for Asha scheduled for Mar 17" while reminding,
// else "Payment scheduled for Mar 20".
UiText scheduledToastText(bool remind, const QString& partyName, const QDate& reminderDay, const QDate& paymentDay);

}  // namespace payments
