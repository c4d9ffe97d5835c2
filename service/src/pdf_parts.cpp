// Blocks every printed document shares: the shop's letterhead, label-value rows, the footer.
#include "checks.h"
#include "pdf_documents.h"

namespace svc::pdf {

namespace {

// An address stored as plain text comes back as it stands; an object is joined from its non-empty
// parts in this fixed order. With line1 "12 MG Road", city "Pune" and the rest blank the result is
// "12 MG Road, Pune". Any other type, null included, gives an empty text, which letterhead takes
// as no address line.
std::string joinAddress(const json& address)
{
    if (!address.is_object()) {
        return address.is_string() ? address.get<std::string>() : std::string();
    }
    std::string out;
    for (const char* key : {"line1", "line2", "city", "state", "pincode"}) {
        std::string part = textOf(address, key);
        if (!part.empty()) {
            out += (out.empty() ? "" : ", ") + part;
        }
    }
    return out;
}

}  // namespace

ShopProfile shopProfile(const json& business)
{
    ShopProfile shop;
    shop.name = textOf(business, "name");
    shop.phone = textOf(business, "phone");
    shop.email = textOf(business, "email");
    shop.terms = trim(textOf(business, "termsAndConditions"));
    json address = business.value("address", json());
    shop.address = joinAddress(address);
    shop.state = address.is_object() ? textOf(address, "state") : std::string();
    json gst = business.value("gst", json::object());
    // The flag is compared as JSON, so a missing flag, a text or a number simply leaves the GSTIN
    // empty instead of throwing. A GSTIN that is stored while GST is switched off is not printed.
    if (gst.is_object() && gst.value("enabled", json(false)) == true) {
        shop.gstin = textOf(gst, "gstin");
    }
    return shop;
}

// Works on its own copy of the current profile and overwrites only what the document's seller
// block holds. The email and the terms have no counterpart there, so they come from today's
// profile even on an issued document.
ShopProfile issuedBy(const json& document, ShopProfile current)
{
    auto it = document.find("seller");
    if (textOf(document, "status") == "draft" || it == document.end() || !it->is_object()) {
        return current;
    }
    const json& seller = *it;
    // Each of these fields is replaced even when the seller block has it blank, so a document
    // never mixes an old name with a newer phone or GSTIN.
    current.name = textOf(seller, "name");
    current.phone = textOf(seller, "phone");
    json address = seller.value("address", json());
    current.address = joinAddress(address);
    current.state = address.is_object() ? textOf(address, "state") : std::string();
    current.gstin = textOf(seller, "gstin");
    return current;
}

PartyInfo partyInfo(const std::string& kind, const json& party)
{
    return {kind, textOf(party, "name"), textOf(party, "phone"), trim(joinAddress(party.value("address", json()))),
            trim(textOf(party, "gstin"))};
}

// Draws two columns from the same top: the shop's lines in the left 62% and the title in the rest.
// Only the local y follows the left column; doc.y moves once both are drawn.
void letterhead(Document& doc, const ShopProfile& shop, const std::string& title, bool withState)
{
    const double leftWidth = doc.width() * 0.62;
    double top = doc.y;
    double y = top + doc.text(doc.left(), top, leftWidth, shop.name, {18, 700});
    const Style line{9.5, 400, kMuted};
    y += doc.text(doc.left(), y, leftWidth, "Phone: " + shop.phone, line);
    if (!shop.address.empty()) {
        y += doc.text(doc.left(), y, leftWidth, shop.address, line);
    }
    if (!shop.email.empty()) {
        y += doc.text(doc.left(), y, leftWidth, "Email: " + shop.email, line);
    }
    if (!shop.gstin.empty()) {
        y += doc.text(doc.left(), y, leftWidth, "GSTIN: " + shop.gstin, line);
    }
    if (withState) {
        y += doc.text(doc.left(), y, leftWidth, "State: " + shop.state, line);
    }
    double titleHeight =
        doc.text(doc.left() + leftWidth, top + 4, doc.width() - leftWidth, title, {12, 700, kBrand, Align::right});
    // The taller column sets where the rule goes. If the left column ends at 110 and the title at
    // 40, the rule is at 120 and the next block starts at 132.
    doc.y = std::max(y, top + 4 + titleHeight) + 10;
    doc.rule(doc.y, doc.left(), doc.right());
    doc.y += 12;
}

double keyValue(Document& doc, double x, double w, const std::string& label, const std::string& value,
                const Style& valueStyle)
{
    Style right = valueStyle;
    right.align = Align::right;
    double labelHeight = doc.measure(w * 0.45, label, {10, 400, kMuted});
    // Measured with the same style and width as the drawing below, so the height asked for is the
    // height used. Both cells must be measured before ensure, since the row advances by the taller
    // one: 12 against 36 moves doc.y by 40.
    double valueHeight = doc.measure(w * 0.55, value, right);
    double height = std::max(labelHeight, valueHeight);
    doc.ensure(height + 4);
    doc.text(x, doc.y, w * 0.45, label, {10, 400, kMuted});
    doc.text(x + w * 0.45, doc.y, w * 0.55, value, right);
    doc.y += height + 4;
    return height + 4;
}

void footer(Document& doc, const std::string& line)
{
    doc.ensure(40);
    doc.y += 10;
    doc.rule(doc.y, doc.left(), doc.right());
    doc.y += 8;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), "By Mintora", {10, 700, kBrand});
    doc.y += doc.text(doc.left(), doc.y, doc.width(), line, {8.5, 400, kMuted});
}

}  // namespace svc::pdf
