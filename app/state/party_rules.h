#pragma once

#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Small rules and form validators of the party screens. Validators take the field's text (a null
// text counts as empty) and give nothing when it is valid, else the message to show.

// The digits of a phone text; the last ten when more remain.
QString lastTenDigits(const QString& text);
// The first character upper-cased, the rest unchanged.
QString titleCase(const QString& text);
// "You gave" for "credit", "You got" for anything else.
QString openingTypeLabel(const QString& openingType);
// The help sentence under the opening balance field.
QString openingTypeExplain(PartyKind kind, const QString& openingType);

std::optional<QString> validateAmountOrEmpty(const QString& text);
std::optional<QString> validateGstin(const QString& text);
std::optional<QString> validateTenDigitPhone(const QString& text);
std::optional<QString> validateEmail(const QString& text);
std::optional<QString> validateAadhaar(const QString& text);

// Puts the text on the system clipboard as plain text.
QCoro::Task<> copyToClipboard(QString text);
