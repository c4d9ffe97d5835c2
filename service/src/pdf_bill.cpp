// The printed bill or estimate: letterhead, party and numbers, items, totals, words, notes, terms.
#include "checks.h"
#include "format.h"
#include "pdf_documents.h"

#include <algorithm>
#include <vector>

namespace svc::pdf {

namespace {

// One item's figures. With GST, either igst is filled (between states) or cgst and sgst are;
// without it all three stay zero.
struct Line {
    std::string name;
    double quantity = 0, rate = 0, gstRate = 0;
    Money gross;  // quantity x rate, rounded once
    Money applied;  // the discount as applied: never below 0 nor above the gross
    Money cgst, sgst, igst;
    // For a gross of 100 and a stored discount of 150, applied is 100 and this is 0.
    Money taxable() const { return gross - applied; }
};

// The document's figures by the written rules: each line's tax rounded to the paisa, rows summed
// over the lines, and a Total that is exactly the sum of the rows shown.
struct Figures {
    std::vector<Line> lines;
    bool includeGst = false, interState = false;
    Money subtotal, discountTotal, cgst, sgst, igst, billDiscount, roundOff, total;
    Money received, balanceDue;
};

Figures figuresOf(const json& doc, bool estimate)
{
    Figures f;
    // The stored gstAmount decides: when it is zero or missing no line is taxed, whatever its
    // gstRate.
    f.includeGst = moneyAt(doc, "gstAmount") > Money();
    // Only a JSON true counts; a missing key reads as null and means within the state.
    f.interState = doc.value("interState", json()) == true;
    Money storedDiscounts;
    for (const auto& item : doc.value("lineItems", json::array())) {
        Line l;
        // An item that is not an object still adds a line of zeros, which has no name and so
        // prints no row.
        if (item.is_object()) {
            l.name = textOf(item, "name");
            l.quantity = numberOf(item, "quantity");
            l.rate = numberOf(item, "rate");
            l.gstRate = numberOf(item, "gstRate");
            l.gross = Money::product(Decimal::of(l.quantity), Decimal::of(l.rate));
            Money discount = moneyAt(item, "discount");
            // Summed as stored, not as applied, to be set against discountAmount below.
            storedDiscounts += discount;
            l.applied = std::max(Money(), std::min(discount, l.gross));
            if (f.includeGst) {
                Decimal rate = Decimal::of(l.gstRate);
                if (f.interState) {
                    l.igst = l.taxable().percent(rate);
                } else {
                    // Each half is rounded by itself: 5% on 100.10 gives 2.50 and 2.50, while the
                    // single IGST gives 5.01.
                    l.cgst = l.taxable().percent(rate, 2);
                    l.sgst = l.taxable().percent(rate, 2);
                }
            }
        }
        f.subtotal += l.gross;
        f.discountTotal += l.applied;
        f.cgst += l.cgst;
        f.sgst += l.sgst;
        f.igst += l.igst;
        f.lines.push_back(l);
    }
    // discountAmount is taken to include the lines' discounts, and what exceeds them is the bill's
    // own: 50 stored with 30 on the lines leaves 20.
    f.billDiscount = std::max(Money(), moneyAt(doc, "discountAmount") - storedDiscounts);
    // The bill's own discount comes off after the tax, so it does not lower the tax.
    const Money beforeRounding = f.subtotal - f.discountTotal + f.cgst + f.sgst + f.igst - f.billDiscount;
    f.roundOff = moneyAt(doc, "roundOff");
    // A document keeps the total it was stored with (one saved before these rules may differ by a
    // paisa); the round-off row then carries the difference, so the rows still add up to it.
    auto stored = doc.find("totalAmount");
    if (stored != doc.end() && stored->is_number()) {
        // Rows adding up to 1180.40 under a stored total of 1180 give -0.40, in place of any
        // stored roundOff.
        f.roundOff = moneyAt(doc, "totalAmount") - beforeRounding;
    }
    f.total = beforeRounding + f.roundOff;
    // A paid bill counts as received in full, whatever paidAmount says.
    bool paid = !estimate && textOf(doc, "status") == "paid";
    f.received = paid ? f.total : moneyAt(doc, "paidAmount");
    // An overpaid bill owes nothing: a total of 500 with 600 received gives 0, not -100.
    f.balanceDue = estimate ? Money() : std::max(Money(), f.total - f.received);
    return f;
}

// A whole rate goes to gstNumber. Otherwise 12.3456 times 10 is 123.456, which rounds to 12346
// paise, and dividing by 1000 gives 12.346.
std::string rateText(double rate)
{
    if (rate == static_cast<double>(static_cast<long long>(rate))) {
        return fmt::gstNumber(rate);
    }
    // At most three decimals: ten times the rate to the paisa.
    return fmt::quantity(static_cast<double>(Money::product(Decimal::of(rate), Decimal{10, 0}).paise()) / 1000);
}

// The widths 44, 70 and 82 are not kept here but repeated where the edges are set and the header
// and rows are drawn, so they must change together.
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
    // The band is 20 high, and 4 more separate it from the first row.
    doc.y += 24;
}

void caption(Document& doc, const std::string& title, const std::string& body)
{
    // Measured before anything is drawn, so that title and body move to a new page together; the
    // 22 holds the gap of 8 and the title's line.
    double height = doc.measure(doc.width(), body, {10});
    doc.ensure(height + 22);
    doc.y += 8;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), title, {8.5, 700, kMuted});
    doc.y += doc.text(doc.left(), doc.y, doc.width(), body, {10});
}

// Answers nothing when the document has no buyer object; billPdf then falls back on the name and
// GSTIN stored on the document itself.
std::optional<PartyInfo> keptBuyer(const json& document)
{
    auto it = document.find("buyer");
    if (it == document.end() || !it->is_object()) {
        return std::nullopt;
    }
    return partyInfo("customer", *it);
}

}  // namespace

// Works out the figures first, then goes down the page, moving doc.y past each block. Throws
// TooLong past the bounds and Abandoned when the render is given up. The same steps serve the
// measuring and the drawing pass, so none may depend on which of them is running.
std::string billPdf(const json& document, bool estimate, const ShopProfile& shop, const std::optional<PartyInfo>& live)
{
    // The party as it is while it exists; once deleted, the buyer the document kept at its last save.
    const std::optional<PartyInfo> party = live ? live : keptBuyer(document);
    const Figures f = figuresOf(document, estimate);
    // A named line draws four texts of a line or more: a bill past the bound on lines is refused
    // before any text is laid out.
    if (4 * std::count_if(f.lines.begin(), f.lines.end(), [](const Line& l) { return !trim(l.name).empty(); }) >
        kMaxLines) {
        // 6250 named lines make 25000 texts and pass, 6251 do not. Document later counts the real
        // lines, with those that wrapping adds.
        throw TooLong();
    }
    Document doc;
    // An estimate keeps its own title even when it carries GST.
    letterhead(doc, shop, estimate ? "ESTIMATE" : f.includeGst ? "TAX INVOICE" : "INVOICE", f.includeGst);

    // Party at the left, numbers and dates at the right.
    const double half = doc.width() * 0.58;
    // text does not move doc.y, so the two columns go down separately from this common top, the
    // left one by y and the right one by ry.
    const double top = doc.y;
    const Style small{9.5, 400, kInk};
    double y = top + doc.text(doc.left(), top, half, "BILL TO", {8.5, 700, kMuted});
    std::string name = party ? party->name : trim(textOf(document, "partyName"));
    y += doc.text(doc.left(), y, half, name.empty() ? "Customer" : name, {12, 700});
    // A GSTIN stored on the document wins over the party's.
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
        // Adding the height that text answers lets a long value wrap without running into the next
        // row.
        ry += doc.text(doc.left() + half, ry, doc.width() - half, label + "  " + value, {9.5, 600, kInk, Align::right});
    };
    const std::int64_t now = nowSeconds() * 1000;
    number(estimate ? "Estimate no." : "Invoice no.", textOf(document, estimate ? "estimateNumber" : "billNumber"));
    number("Date", fmt::date(fmt::millisOf(document.value(estimate ? "estimateDate" : "billDate", json()), now)));
    // value turns a missing key into null, so past this test the key is known to exist, as the
    // const operator[] requires.
    if (!estimate && !document.value("dueDate", json()).is_null()) {
        number("Due date", fmt::date(fmt::millisOf(document["dueDate"], now)));
    }
    if (estimate && !document.value("validUntil", json()).is_null()) {
        number("Valid till", fmt::date(fmt::millisOf(document["validUntil"], now)));
    }
    // The longer of the two columns decides where the next block starts.
    doc.y = std::max(y, ry) + 10;
    if (gstin.empty()) {
        // Room to write the customer's GSTIN by hand.
        doc.text(doc.left(), doc.y + 3, 100, "Customer GSTIN:", small);
        doc.frame(doc.left() + 90, doc.y, 160, 16, kBorder);
        doc.y += 24;
    }

    // Items, continued on further pages under a repeated header.
    Columns c;
    // The edges are set from the right margin inwards: amount at 473.28, rate at 403.28, quantity
    // at 359.28, which leaves the item 311.28 after a gap of 8.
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
        if (l.applied > Money()) {
            detail = "Disc " + fmt::money(l.applied);
        }
        if (f.includeGst && l.gstRate > 0) {
            detail += (detail.empty() ? "" : "  ·  ") + std::string("GST ") + rateText(l.gstRate) + "%";
        }
        // Must use the same widths, sizes and weights as the drawing below, or the row would not
        // fit its height. The 8 spare points take the row's rule, drawn 3 above the next row.
        double height = doc.measure(c.itemWidth - 6, l.name, {10, 600}) +
            (detail.empty() ? 0 : doc.measure(c.itemWidth - 6, detail, {8.5, 400, kMuted})) + 8;
        if (doc.ensure(height)) {
            tableHeader(doc, c);
        }
        // Read only now, since a page break above moves y below the repeated header.
        double rowTop = doc.y;
        // The detail starts where the name ends, however many lines the name wraps to.
        double ny = rowTop + doc.text(c.item + 6, rowTop, c.itemWidth - 6, l.name, {10, 600});
        if (!detail.empty()) {
            doc.text(c.item + 6, ny, c.itemWidth - 6, detail, {8.5, 400, kMuted});
        }
        doc.text(c.qty, rowTop, 44, fmt::quantity(l.quantity), {10, 400, kInk, Align::right});
        // The rate as sent, never rounded: quantity x the printed rate is the line's amount.
        doc.text(c.rate, rowTop, 70, fmt::rate(l.rate), {10, 400, kInk, Align::right});
        // This is after the line's discount and before tax, while Subtotal below is before
        // discounts.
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
    auto money = [](Money v) { return fmt::money(v, true); };
    const Money zero;
    keyValue(doc, tx, 250, "Subtotal", money(f.subtotal));
    if (f.discountTotal > zero) {
        keyValue(doc, tx, 250, "Item discounts", money(-f.discountTotal));
    }
    // IGST stands in place of the CGST and SGST pair; without GST no tax row is shown.
    if (f.includeGst && f.interState) {
        keyValue(doc, tx, 250, "IGST", money(f.igst));
    } else if (f.includeGst) {
        keyValue(doc, tx, 250, "CGST", money(f.cgst));
        keyValue(doc, tx, 250, "SGST", money(f.sgst));
    }
    if (f.billDiscount > zero) {
        keyValue(doc, tx, 250, "Discount", money(-f.billDiscount));
    }
    if (f.roundOff != zero) {
        keyValue(doc, tx, 250, "Round off", (f.roundOff > zero ? "+" : "") + money(f.roundOff));
    }
    // Asked before the rule is drawn, so that near the foot of a page the rule moves to the next
    // one instead of closing this one.
    doc.ensure(24);
    doc.rule(doc.y + 2, tx, doc.right());
    doc.y += 6;
    keyValue(doc, tx, 250, "Total", money(f.total), {11, 700});
    // With nothing received both rows are left out, as the balance would only repeat the Total.
    if (!estimate && f.received > zero) {
        keyValue(doc, tx, 250, "Received", money(-f.received), {10, 400, kSuccess});
        keyValue(doc, tx, 250, "Balance due", money(f.balanceDue), {11, 700, f.balanceDue > zero ? kDanger : kSuccess});
    }

    if (!trim(textOf(document, "notes")).empty()) {
        caption(doc, "NOTES", trim(textOf(document, "notes")));
    }
    std::string terms = trim(textOf(document, "termsAndConditions"));
    // The document's own terms replace the shop's; the two are not joined.
    if (!terms.empty() || !shop.terms.empty()) {
        caption(doc, "TERMS & CONDITIONS", terms.empty() ? shop.terms : terms);
    }
    // Taken from the same f.total as the Total row, so the words and the figure state one amount.
    caption(doc, "AMOUNT IN WORDS", fmt::amountInWords(f.total));
    if (estimate) {
        doc.y += 4;
        doc.y += doc.text(doc.left(), doc.y, doc.width(), "This is an estimate, not a tax invoice.", {9, 400, kMuted});
    }

    // Room for the whole footer is asked at once, so the rule, the left-hand lines and the
    // signature block are not split between pages.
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
    // The 26 points leave blank space between the shop's name and this line.
    doc.text(sx, sy + 26, doc.width() / 2, "Authorized Signatory", {9, 400, kMuted, Align::right});
    // Empty in the measuring pass; the bytes come from the drawing one.
    return doc.finish();
}

}  // namespace svc::pdf
