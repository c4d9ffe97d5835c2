#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QString>

// What the settings page and the shop editor show of a profile, as plain functions. Fixed captions
// come back translated into the current language; values the user typed come back unchanged.
namespace settings {

struct BusinessTypeOption {
    QString value;  // as stored on the service
    QString label;  // English; shown through businessTypeLabel
};

// "retail", "wholesale", "service", "manufacturing", "other", in this order.
const QList<BusinessTypeOption>& businessTypes();
// The translated label of a known type; any other stored value unchanged.
UiText businessTypeLabel(const QString& value);

// The value, or "Not Added" when it is empty after trimming (the value itself is not trimmed).
QString valueOrNotAdded(const QString& value);
// The shop name, or "Not set" when it is empty (not trimmed: a name of spaces is shown as it is).
QString shopNameOrNotSet(const QString& name);
// "••••" and the last four characters; the whole number after the dots when it has four or fewer;
// "Not Added" when it is blank.
QString maskedAccountNumber(const QString& number);

// A rate in its shortest decimal form: 18 gives "18", 2.5 gives "2.5".
QString shortestRate(double rate);
// The "Default GST" row: "18%  (9% CGST + 9% SGST)".
QString defaultGstText(double rate);

// The text "Refer to Friends" puts on the clipboard: the translated invitation line, a line break
// and the store link of the build.
QString inviteMessage();
// The link to the application's listing, a setting of the build.
QString storeLink();

}  // namespace settings
