#pragma once

#include "i18n/ui_text.h"

#include <QString>

#include <optional>

class PaymentProfile;

// The texts and checks of collecting a payment. The texts that leave the application (bank
// details, the QR's share text) are English; the confirmation is shown and so translated.
namespace payments {

// "Bank transfer details:" and one "Label: value" line per account detail, then "Amount: ₹…"
// when `amount` is above 0.
QString bankDetailsText(const PaymentProfile& profile, double amount);
// "Pay via UPI: <id>", " - ₹…" when `amount` is above 0, then a line break and the link.
QString shareQrText(const QString& upiId, double amount, const QString& link);
// "Record a ₹1250.50 payment from Asha via UPI?" ("to" a supplier).
UiText confirmMessage(double amount, bool toSupplier, const QString& partyName, const QString& mode);

// Messages of the shop's bank details form, none when valid; each takes the text as typed.
std::optional<UiText> accountNumberError(const QString& text);  // 6 to 18 digits
std::optional<UiText> ifscError(const QString& text);  // four letters, "0", six letters or digits

}  // namespace payments
