#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/fields/input_filter.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QDate>
#include <QString>

#include <optional>

// Rules every payment screen shares: reading typed amounts, checking UPI ids, the tone of a
// status and the texts of days. No widgets.
namespace payments {

// The largest amount a payment may record: one thousand million rupees.
inline constexpr double kMaxAmount = 1e9;

// The trimmed text as a plain decimal ("1500", "250.5", ".5", "7."): digits with at most one
// point. None for anything else ("", ".", "1.2.3").
std::optional<double> readDecimal(const QString& text);
// readDecimal, or 0 when the text reads as no number: the amount a sheet works with.
double amountValue(const QString& text);
// What the amount fields accept as typed or pasted: digits and points only.
InputFilter amountFilter();

// The message of an amount field, none when valid: above zero and at most kMaxAmount.
std::optional<UiText> amountError(const QString& text);
// name@bank: two or more of letters, digits, ".", "_" or "-", then "@" and two or more letters or
// digits. The text is trimmed first.
bool isUpiId(const QString& text);

// "Completed" success, "Scheduled" warning, "Failed" danger, "Refunded" info, anything else neutral.
BadgeTone statusTone(const QString& status);
// "Paid" for a supplier, "Received" for a customer or no party.
QString directionFor(const PartyPtr& party);
// The icon of a stored mode (payModeIcon); three dots for a name the icon font lacks.
AppIcon modeIcon(const QString& mode);

// "Mar 17": the English month name and the day without a leading zero, as messages write it.
QString monthDay(const QDate& date);

}  // namespace payments
