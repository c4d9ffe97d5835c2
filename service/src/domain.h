#pragma once

#include "util.h"

#include <string>
#include <vector>

namespace svc {

// The states the invoice editor offers, in its order.
const std::vector<std::string>& knownStates();

// Turns the shop editor's one-line address into the stored address: a part naming a known
// state moves to "state", a six-digit part after it to "pincode", the rest stays in "line1".
json parseShopAddress(const std::string& line);

// Default business profile of a new shop.
json defaultBusiness(const std::string& name, const std::string& phone);
// Default user settings.
json defaultUserBody(const std::string& name);

// The product categories every new shop starts with.
const json& defaultCategories();

// The type of the ledger entry linked to a completed payment: "debit" only for a payment paid
// to a customer; every other payment lowers the party's balance.
std::string linkedEntryType(const std::string& partyType, const std::string& paymentType);

// EAN-13 check digit of twelve digits.
char ean13CheckDigit(const std::string& twelveDigits);

}  // namespace svc
