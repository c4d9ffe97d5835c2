// The printed bill or estimate: letterhead, party and numbers, items, totals, words, notes, terms.
#include "checks.h"
#include "format.h"
#include "pdf_documents.h"

#include <algorithm>
#include <vector>

namespace svc::pdf {

namespace {

struct Line {
    std::string name;
    double quantity = 0, rate = 0, discount = 0, gstRate = 0;
    double gross() const { return quantity * rate; }
    // The discount as applied: never below 0 nor above the line's value.
    double applied() const { return std::max(0.0, std::min(discount, gross())); }
    double taxable() const { return gross() - applied(); }
};

// The document's figures by the client's rules, never its stored "totalAmount".
struct Figures {
    std::vector<Line> lines;
    bool includeGst = false, interState = false;
    double subtotal = 0, discountTotal = 0, gstTotal = 0, billDiscount = 0, roundOff = 0, total = 0;
    double received = 0, balanceDue = 0;
};

Figures figuresOf(const json& doc, bool estimate)
{
    Figures f;
    f.includeGst = numberOf(doc, "gstAmount") > 0;
    f.interState = doc.value("interState", json()) == true;
    double storedDiscounts = 0;
    for (const auto& item : doc.value("lineItems", json::array())) {
        if (!item.is_object()) {
            f.lines.push_back({});
            continue;
        }
        Line l{textOf(item, "name"), numberOf(item, "quantity"), numberOf(item, "rate"), numberOf(item, "discount"),
               numberOf(item, "gstRate")};
        storedDiscounts += numberOf(item, "discount");
        f.lines.push_back(l);
    }
    for (const auto& l : f.lines) {
        f.subtotal += l.gross();
        f.discountTotal += l.applied();
        if (f.includeGst) {
            f.gstTotal += l.taxable() * l.gstRate / 100;
        }
    }
    f.billDiscount = std::max(0.0, numberOf(doc, "discountAmount") - storedDiscounts);
    f.roundOff = numberOf(doc, "roundOff");
    f.total = f.subtotal - f.discountTotal + f.gstTotal - f.billDiscount + f.roundOff;
    bool paid = !estimate && textOf(doc, "status") == "paid";
    f.received = paid ? f.total : numberOf(doc, "paidAmount");
    f.balanceDue = estimate ? 0 : std::max(0.0, f.total - f.received);
    return f;
}

std::string rateText(double rate)
{
    return rate == static_cast<double>(static_cast<long long>(rate)) ? fmt::gstNumber(rate)
                                                                       : fmt::quantity(fmt::roundMoney(rate * 10) / 10);
}

struct Columns {
    double item, qty, rate, amount;  // left edges
    double itemWidth;
};

void tableHeader(Document& doc, const Columns& c)
{
    doc.fill(doc.left(), doc.y, doc.width(), 20, kShade);
    const Style head{8.5, 700, kMuted};
    Style headRight = head;
    headRight.align = Align::right;
    doc.text(c.item + 6, doc.y + 5, c.itemWidth - 6, "ITEM", head);
    doc.text(c.qty, doc.y + 5, 44, "QTY", headRight);
    doc.text(c.rate, doc.y + 5, 70, "RATE", headRight);
    doc.text(c.amount, doc.y + 5, 82 - 6, "AMOUNT", headRight);
    doc.y += 24;
}

void caption(Document& doc, const std::string& title, const std::string& body)
{
    double height = doc.measure(doc.width(), body, {10});
    doc.ensure(height + 22);
    doc.y += 8;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), title, {8.5, 700, kMuted});
    doc.y += doc.text(doc.left(), doc.y, doc.width(), body, {10});
}

}  // namespace

std::string billPdf(const json& document, bool estimate, const ShopProfile& shop, const std::optional<PartyInfo>& party)
{
    const Figures f = figuresOf(document, estimate);
    Document doc;
    letterhead(doc, shop, estimate ? "ESTIMATE" : f.includeGst ? "TAX INVOICE" : "INVOICE", f.includeGst);

    // Party at the left, numbers and dates at the right.
    const double half = doc.width() * 0.58;
    const double top = doc.y;
    const Style small{9.5, 400, kInk};
    double y = top + doc.text(doc.left(), top, half, "BILL TO", {8.5, 700, kMuted});
    std::string name = party ? party->name : trim(textOf(document, "partyName"));
    y += doc.text(doc.left(), y, half, name.empty() ? "Customer" : name, {12, 700});
    std::string gstin = trim(textOf(document, "customerGstin"));
    if (gstin.empty() && party) {
        gstin = party->gstin;
    }
    if (party && !party->phone.empty()) {
        y += doc.text(doc.left(), y, half, party->phone, small);
    }
    if (party && !party->address.empty()) {
        y += doc.text(doc.left(), y, half, party->address, small);
    }
    if (!gstin.empty()) {
        y += doc.text(doc.left(), y, half, "GSTIN: " + gstin, small);
    }
    if (f.includeGst && !textOf(document, "placeOfSupply").empty()) {
        y += doc.text(doc.left(), y, half, "Place of supply: " + textOf(document, "placeOfSupply"), small);
    }
    double ry = top;
    auto number = [&](const std::string& label, const std::string& value) {
        ry += doc.text(doc.left() + half, ry, doc.width() - half, label + "  " + value, {9.5, 600, kInk, Align::right});
    };
    const std::int64_t now = nowSeconds() * 1000;
    number(estimate ? "Estimate no." : "Invoice no.", textOf(document, estimate ? "estimateNumber" : "billNumber"));
    number("Date", fmt::date(fmt::millisOf(document.value(estimate ? "estimateDate" : "billDate", json()), now)));
    if (!estimate && !document.value("dueDate", json()).is_null()) {
        number("Due date", fmt::date(fmt::millisOf(document["dueDate"], now)));
    }
    if (estimate && !document.value("validUntil", json()).is_null()) {
        number("Valid till", fmt::date(fmt::millisOf(document["validUntil"], now)));
    }
    doc.y = std::max(y, ry) + 10;
    if (gstin.empty()) {
        // Room to write the customer's GSTIN by hand.
        doc.text(doc.left(), doc.y + 3, 100, "Customer GSTIN:", small);
        doc.frame(doc.left() + 90, doc.y, 160, 16, kBorder);
        doc.y += 24;
    }

    // Items, continued on further pages under a repeated header.
    Columns c;
    c.amount = doc.right() - 82;
    c.rate = c.amount - 70;
    c.qty = c.rate - 44;
    c.item = doc.left();
    c.itemWidth = c.qty - c.item - 8;
    tableHeader(doc, c);
    bool anyNamed = false;
    for (const auto& l : f.lines) {
        if (trim(l.name).empty()) {
            continue;
        }
        anyNamed = true;
        std::string detail;
        if (l.applied() > 0) {
            detail = "Disc " + fmt::money(l.applied());
        }
        if (f.includeGst && l.gstRate > 0) {
            detail += (detail.empty() ? "" : "  ·  ") + std::string("GST ") + rateText(l.gstRate) + "%";
        }
        double height = doc.measure(c.itemWidth - 6, l.name, {10, 600}) +
                        (detail.empty() ? 0 : doc.measure(c.itemWidth - 6, detail, {8.5, 400, kMuted})) + 8;
        if (doc.ensure(height)) {
            tableHeader(doc, c);
        }
        double rowTop = doc.y;
        double ny = rowTop + doc.text(c.item + 6, rowTop, c.itemWidth - 6, l.name, {10, 600});
        if (!detail.empty()) {
            doc.text(c.item + 6, ny, c.itemWidth - 6, detail, {8.5, 400, kMuted});
        }
        doc.text(c.qty, rowTop, 44, fmt::quantity(l.quantity), {10, 400, kInk, Align::right});
        doc.text(c.rate, rowTop, 70, fmt::money(l.rate), {10, 400, kInk, Align::right});
        doc.text(c.amount, rowTop, 82 - 6, fmt::money(l.taxable()), {10, 600, kInk, Align::right});
        doc.y = rowTop + height;
        doc.rule(doc.y - 3, doc.left(), doc.right());
    }
    if (!anyNamed) {
        doc.y += doc.text(doc.left(), doc.y, doc.width(), "No items yet", {10, 400, kMuted, Align::center}) + 6;
    }

    // Totals, always with paise.
    doc.y += 8;
    const double tx = doc.right() - 250;
    auto money = [](double v) { return fmt::money(v, true); };
    keyValue(doc, tx, 250, "Subtotal", money(f.subtotal));
    if (f.discountTotal > 0) {
        keyValue(doc, tx, 250, "Item discounts", money(-f.discountTotal));
    }
    if (f.includeGst && f.interState) {
        keyValue(doc, tx, 250, "IGST", money(f.gstTotal));
    } else if (f.includeGst) {
        keyValue(doc, tx, 250, "CGST", money(f.gstTotal / 2));
        keyValue(doc, tx, 250, "SGST", money(f.gstTotal / 2));
    }
    if (f.billDiscount > 0) {
        keyValue(doc, tx, 250, "Discount", money(-f.billDiscount));
    }
    if (f.roundOff != 0) {
        keyValue(doc, tx, 250, "Round off", (f.roundOff > 0 ? "+" : "") + money(f.roundOff));
    }
    doc.ensure(24);
    doc.rule(doc.y + 2, tx, doc.right());
    doc.y += 6;
    keyValue(doc, tx, 250, "Total", money(f.total), {11, 700});
    if (!estimate && f.received > 0) {
        keyValue(doc, tx, 250, "Received", money(-f.received), {10, 400, kSuccess});
        keyValue(doc, tx, 250, "Balance due", money(f.balanceDue), {11, 700, f.balanceDue > 0 ? kDanger : kSuccess});
    }

    if (!trim(textOf(document, "notes")).empty()) {
        caption(doc, "NOTES", trim(textOf(document, "notes")));
    }
    std::string terms = trim(textOf(document, "termsAndConditions"));
    if (!terms.empty() || !shop.terms.empty()) {
        caption(doc, "TERMS & CONDITIONS", terms.empty() ? shop.terms : terms);
    }
    caption(doc, "AMOUNT IN WORDS", fmt::amountInWords(f.total));
    if (estimate) {
        doc.y += 4;
        doc.y += doc.text(doc.left(), doc.y, doc.width(), "This is an estimate, not a tax invoice.", {9, 400, kMuted});
    }

    doc.ensure(70);
    doc.y += 12;
    doc.rule(doc.y, doc.left(), doc.right());
    double footTop = doc.y + 8;
    double fy = footTop + doc.text(doc.left(), footTop, doc.width() / 2, "By Mintora", {10, 700, kBrand});
    doc.text(doc.left(), fy, doc.width() / 2,
             std::string("This is Computer Generated ") + (estimate ? "Estimate" : "Invoice") +
                 ", signature not required",
             {8.5, 400, kMuted});
    const double sx = doc.left() + doc.width() / 2;
    double sy = footTop + doc.text(sx, footTop, doc.width() / 2, "For " + shop.name, {10, 600, kInk, Align::right});
    doc.text(sx, sy + 26, doc.width() / 2, "Authorized Signatory", {9, 400, kMuted, Align::right});
    return doc.finish();
}

}  // namespace svc::pdf
