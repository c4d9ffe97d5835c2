/*
 * Supplies the fixed lists, starting records and small rules that a shop's data is built from.
 * Each function works from its arguments and constants alone, so they can be called in any order.
 * The state and category lists are built on first use and shared by reference from then on, while
 * the default records are made anew for each call. The address parser relies on the state list
 * both to find the state in free text and to choose the spelling it stores.
 */
#include "domain.h"

#include <sstream>

namespace svc {

const std::vector<std::string>& knownStates()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. The
    // spelling here is what parsed addresses store.
    static const std::vector<std::string> states = {"Andhra Pradesh",
                                                    "Arunachal Pradesh",
                                                    "Assam",
                                                    "Bihar",
                                                    "Chhattisgarh",
                                                    "Delhi",
                                                    "Goa",
                                                    "Gujarat",
                                                    "Haryana",
                                                    "Himachal Pradesh",
                                                    "Jammu and Kashmir",
                                                    "Jharkhand",
                                                    "Karnataka",
                                                    "Kerala",
                                                    "Madhya Pradesh",
                                                    "Maharashtra",
                                                    "Manipur",
                                                    "Meghalaya",
                                                    "Mizoram",
                                                    "Nagaland",
                                                    "Odisha",
                                                    "Punjab",
                                                    "Rajasthan",
                                                    "Sikkim",
                                                    "Tamil Nadu",
                                                    "Telangana",
                                                    "Tripura",
                                                    "Uttar Pradesh",
                                                    "Uttarakhand",
                                                    "West Bengal"};
    return states;
}

// Splits a one-line address at its commas, using a known state as the anchor. "12 MG Road, Pune,
// maharashtra, 411001" gives state "Maharashtra", pincode "411001" and line1 "12 MG Road, Pune";
// the city stays empty because nothing here tells it apart from the street. All five keys are
// present in every answer, even for an empty line.
json parseShopAddress(const std::string& line)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, ',')) {
        part = trim(part);
        // Blank pieces from doubled or trailing commas are dropped, so they leave no stray
        // separators when line1 is joined again.
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    // The answer when no part is a known state: the whole trimmed text stays in line1, including a
    // pincode if there is one.
    json address = {{"line1", trim(line)}, {"line2", ""}, {"city", ""}, {"state", ""}, {"pincode", ""}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (const auto& state : knownStates()) {
            if (toLower(parts[i]) != toLower(state)) {
                continue;
            }
            address["state"] = state;
            // An index past the end stands for "no pincode found", so the join below then skips
            // the state alone.
            std::size_t pin = parts.size();
            // The search starts after the state, so a six-digit part before it stays in line1. A
            // part must be exactly six digits: "Pune 411001" without a comma does not match.
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                if (parts[j].size() == 6 && isDigits(parts[j])) {
                    pin = j;
                    address["pincode"] = parts[j];
                    break;
                }
            }
            std::string rest;
            for (std::size_t j = 0; j < parts.size(); ++j) {
                if (j == i || j == pin) {
                    continue;
                }
                rest += rest.empty() ? "" : ", ";
                rest += parts[j];
            }
            address["line1"] = rest;
            // The leftmost state wins; a second state name later in the line remains part of
            // line1.
            return address;
        }
    }
    return address;
}

json defaultBusiness(const std::string& name, const std::string& phone)
{
    // The address has the same five keys as a parsed one, so either can stand in the other's
    // place. The logo is null, not an empty string like the unset text fields.
    return {{"name", name},
            {"type", "retail"},
            {"phone", phone},
            {"email", ""},
            {"address", {{"line1", ""}, {"line2", ""}, {"city", ""}, {"state", ""}, {"pincode", ""}}},
            {"gst", {{"enabled", false}, {"gstin", ""}, {"defaultRate", 18}}},
            {"upiId", ""},
            {"bankDetails", {{"accountHolderName", ""}, {"accountNumber", ""}, {"ifsc", ""}, {"bankName", ""}}},
            {"logo", nullptr},
            {"termsAndConditions", ""}};
}

json defaultUserBody(const std::string& name)
{
    return {
        {"name", name},
        {"email", ""},
        {"language", "en"},
        {"notificationPreferences", {{"paymentReminders", true}, {"defaulterAlerts", true}, {"weeklyReport", false}}}};
}

const json& defaultCategories()
{
    // Shared and read-only: a caller that needs to add fields must work on a copy.
    static const json categories = json::array({
        {{"name", "General"}, {"nameHi", "सामान्य"}, {"nameMr", "सामान्य"}},
        {{"name", "Groceries"}, {"nameHi", "किराना"}, {"nameMr", "किराणा"}},
        {{"name", "Beverages"}, {"nameHi", "पेय पदार्थ"}, {"nameMr", "पेये"}},
        {{"name", "Dairy"}, {"nameHi", "डेयरी"}, {"nameMr", "दुग्धजन्य पदार्थ"}},
        {{"name", "Snacks"}, {"nameHi", "नाश्ता"}, {"nameMr", "अल्पोपहार"}},
        {{"name", "Personal Care"}, {"nameHi", "व्यक्तिगत देखभाल"}, {"nameMr", "वैयक्तिक काळजी"}},
        {{"name", "Household"}, {"nameHi", "घरेलू सामान"}, {"nameMr", "घरगुती वस्तू"}},
        {{"name", "Stationery"}, {"nameHi", "लेखन सामग्री"}, {"nameMr", "लेखन साहित्य"}},
        {{"name", "Electronics"}, {"nameHi", "इलेक्ट्रॉनिक्स"}, {"nameMr", "इलेक्ट्रॉनिक्स"}},
        {{"name", "Clothing"}, {"nameHi", "कपड़े"}, {"nameMr", "कपडे"}},
    });
    return categories;
}

std::string linkedEntryType(const std::string& partyType, const std::string& paymentType)
{
    // Debit needs both conditions; every other pair, including any unrecognised text, falls
    // through to credit.
    return partyType == "customer" && paymentType == "paid" ? "debit" : "credit";
}

// Weights the digits 1, 3, 1, 3 and so on from the left. For 400638133393 the sum is 20 + 3 * 23 =
// 89, so the check digit is 1. The input must be plain digits, as characters are converted without
// a check.
char ean13CheckDigit(const std::string& twelveDigits)
{
    int sum = 0;
    for (std::size_t i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        int d = twelveDigits[i] - '0';
        sum += (i % 2 == 0) ? d : 3 * d;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten; without it
    // the result would be the character after '9'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace svc
