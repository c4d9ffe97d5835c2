// Receipts of one ledger entry and of one payment, with the details their sheets show.
#include "checks.h"
#include "format.h"
#include "pdf_documents.h"

#include <cctype>
#include <vector>

namespace svc::pdf {

namespace {

// Pairs of stored value and printed label, built once and handed out by reference. The two readers
// treat an unlisted mode differently: metaOf prints "Other", paymentPdf prints the stored word in
// title form.
const std::vector<std::pair<std::string, std::string>>& paymentModes()
{
    static const std::vector<std::pair<std::string, std::string>> modes = {
        {"cash", "Cash"},     {"upi", "UPI"},   {"bank_transfer", "Bank Transfer"},
        {"cheque", "Cheque"}, {"card", "Card"}, {"other", "Other"}};
    return modes;
}

// The details a transaction form records, as the entry's JSON carries them, with its figures by
// the written rules: CGST and SGST each the half rate rounded to the paisa, per line for items.
struct TxMeta {
    std::string category = "simple";  // simple, gst, itemized
    std::string paymentMode = "Cash";
    std::string referenceNo;
    double gstRate = 0;
    Money discount, subtotal;
    struct Line {
        std::string name, unit;
        double quantity = 0, rate = 0, gstRate = 0;
        // Quantity times rate before tax and before any discount: 2 at 49.50 is 99.00.
        Money amount() const { return Money::product(Decimal::of(quantity), Decimal::of(rate)); }
        // The second argument halves the rate, so 1000.00 at 18 gives 90.00 for one of the two
        // taxes.
        Money half() const { return amount().percent(Decimal::of(gstRate), 2); }
    };
    std::vector<Line> lines;

    // CGST, equal to SGST.
    Money half() const
    {
        // One rate applies to the whole subtotal here; the line items play no part.
        if (category == "gst") {
            return subtotal.percent(Decimal::of(gstRate), 2);
        }
        Money sum;
        if (category == "itemized") {
            // Adds halves that are already rounded, so the sum can differ from the tax on the
            // whole. Three lines of 10.10 at 5% give 0.25 each, 0.75 together, while 2.5% of 30.30
            // would round to 0.76.
            for (const auto& l : lines) {
                sum += l.half();
            }
        }
        return sum;
    }
    // Doubling the rounded half, rather than applying the full rate once, keeps the printed CGST
    // and SGST adding up to exactly this figure.
    Money gstAmount() const { return half() + half(); }
    // The discount counts only for an itemized entry and comes off after the tax was worked out on
    // the full line amounts. A subtotal of 1000 with a discount of 100 and every line at 18% gives
    // 1000 - 100 + 180 = 1080.
    Money total() const
    {
        if (category == "gst") {
            return subtotal + gstAmount();
        }
        if (category == "itemized") {
            return subtotal - discount + gstAmount();
        }
        return subtotal;
    }
};

TxMeta metaOf(const json& entry)
{
    TxMeta m;
    // An entry with no payment mode at all counts as cash, while one with an unlisted mode keeps
    // the "Other" set below.
    std::string mode = entry.contains("paymentMode") ? textOf(entry, "paymentMode") : "cash";
    m.paymentMode = "Other";
    for (const auto& [wire, label] : paymentModes()) {
        if (wire == mode) {
            m.paymentMode = label;
        }
    }
    std::string category = textOf(entry, "category");
    // Any other category, a missing one included, stays "simple", so the rest of the file has just
    // three cases to handle.
    if (category == "gst" || category == "itemized") {
        m.category = category;
    }
    m.referenceNo = textOf(entry, "referenceNo");
    m.gstRate = numberOf(entry, "gstRate");
    m.discount = moneyAt(entry, "discountAmount");
    // An entry without a subtotal, or with a null one, uses its total instead, so total() of a
    // simple entry still gives the recorded amount.
    m.subtotal = entry.value("subtotal", json()).is_null() ? moneyAt(entry, "totalAmount") : moneyAt(entry, "subtotal");
    // A null list has nothing to walk and an item that is not an object is skipped, so m.lines can
    // be empty even for an itemized entry. Callers test for that.
    for (const auto& item : entry.value("lineItems", json::array())) {
        if (item.is_object()) {
            std::string unit = textOf(item, "unit");
            m.lines.push_back({textOf(item, "name"), unit.empty() ? "unit" : unit, numberOf(item, "quantity"),
                               numberOf(item, "rate"), numberOf(item, "gstRate")});
        }
    }
    return m;
}

// The note the user typed: an itemized entry of the old plain-text form keeps it after "Note: ".
std::string noteOf(const json& entry, const TxMeta& meta)
{
    std::string remark = textOf(entry, "remark");
    // The old form is recognised by its first line, and only when the entry has no line items of
    // its own; an entry with items keeps its remark whole even if it starts the same way.
    if (meta.lines.empty() && remark.rfind("Itemized transaction\n", 0) == 0) {
        auto at = remark.find("\nNote: ");
        // Seven is the length of the marker with its leading line break. Without the marker there
        // is no user note, and the generated listing is not passed off as one.
        return at == std::string::npos ? std::string() : remark.substr(at + 7);
    }
    return remark;
}

std::string upper(std::string text)
{
    for (auto& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

void heading(Document& doc, const std::string& text)
{
    doc.ensure(30);
    doc.y += doc.text(doc.left(), doc.y, doc.width(), text, {15, 700}) + 8;
}

void section(Document& doc, const std::string& title)
{
    // The 40 covers the gap of 8, the title line and the 4 below it, with some room over for the
    // start of the first row. It is asked for before doc.y moves.
    doc.ensure(40);
    doc.y += 8;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), title, {11, 600}) + 4;
}

}  // namespace

// Builds the sheet from top to bottom on one Document, each block leaving doc.y where the next
// begins, so the order of the calls is the order on paper. Without a party the entry is worded as
// a customer's, under the name "Unknown party".
std::string transactionPdf(const json& entry, const ShopProfile& shop, const std::optional<PartyInfo>& party)
{
    const TxMeta meta = metaOf(entry);
    // The headline and the closing receipt text show this recorded amount, while the Total rows
    // show meta.total(), worked out again from the subtotal, tax and discount.
    const Money amount = moneyAt(entry, "totalAmount");
    // Every type other than "debit" takes the other branch: a plus sign, the success colour and
    // the "You Got" or "Payment" wording.
    const bool increases = textOf(entry, "type") == "debit";
    const bool supplier = party && party->kind == "supplier";
    const std::string label = supplier ? (increases ? "Purchase" : "Payment") : (increases ? "You Gave" : "You Got");
    const std::string verb = supplier ? (increases ? "Purchase from" : "Payment made to")
                                      : (increases ? "Credit given to" : "Payment received from");
    const std::string categoryTitle = meta.category == "gst" ? "GST transaction"
        : meta.category == "itemized"                        ? "Itemized transaction"
                                                             : "Simple transaction";
    const bool gst = meta.category == "gst";
    // Decided once from the tax, so that the GST breakdown rows and the itemized total all get the
    // same money format.
    const bool fixedPaise = meta.gstAmount() != Money();

    Document doc;
    letterhead(doc, shop, "RECEIPT", false);
    heading(doc, "Transaction receipt");
    // Milliseconds, to match the dates read from the entry; it stands in when the entry has no
    // usable transaction date.
    const std::int64_t now = nowSeconds() * 1000;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), party ? party->name : "Unknown party", {12, 700});
    doc.y += doc.text(doc.left(), doc.y, doc.width(),
                      fmt::date(fmt::millisOf(entry.value("transactionDate", json()), now)), {9.5, 400, kMuted});
    doc.y += 6;
    doc.y += doc.text(doc.left(), doc.y, doc.width(), upper(label), {9, 700, increases ? kDanger : kSuccess});
    doc.y += doc.text(doc.left(), doc.y, doc.width(), (increases ? "-" : "+") + fmt::money(amount),
                      {22, 700, increases ? kDanger : kSuccess});
    if (gst) {
        doc.y += doc.text(doc.left(), doc.y, doc.width(), "incl. GST", {9, 400, kMuted});
    }
    doc.y += 8;

    section(doc, "Details");
    keyValue(doc, doc.left(), doc.width(), "Payment method", meta.paymentMode);
    if (!meta.referenceNo.empty()) {
        keyValue(doc, doc.left(), doc.width(), "Reference no.", meta.referenceNo);
    }
    keyValue(doc, doc.left(), doc.width(), "Type", categoryTitle);
    keyValue(doc, doc.left(), doc.width(), "Party type", supplier ? "Supplier" : "Customer");
    keyValue(doc, doc.left(), doc.width(), "Record ID", textOf(entry, "_id"));

    if (gst) {
        // The entry's rate is split evenly for display: 18 becomes 9 for each tax, and 5 becomes
        // 2.5.
        const std::string half = fmt::gstNumber(meta.gstRate / 2) + "%";
        section(doc, "GST breakdown");
        keyValue(doc, doc.left(), doc.width(), "Subtotal", fmt::money(meta.subtotal, fixedPaise));
        keyValue(doc, doc.left(), doc.width(), "CGST rate", half);
        keyValue(doc, doc.left(), doc.width(), "SGST rate", half);
        keyValue(doc, doc.left(), doc.width(), "CGST", fmt::money(meta.half(), fixedPaise));
        keyValue(doc, doc.left(), doc.width(), "SGST", fmt::money(meta.half(), fixedPaise));
        keyValue(doc, doc.left(), doc.width(), "Total", fmt::money(meta.total(), fixedPaise), {10, 700});
    }
    // An itemized entry without line items, such as one in the old plain-text form, gets no Items
    // section and so no Total row; its amount still shows in the headline.
    if (meta.category == "itemized" && !meta.lines.empty()) {
        section(doc, "Items");
        for (const auto& l : meta.lines) {
            std::string detail = fmt::quantity(l.quantity) + " " + l.unit + " × " + fmt::rate(l.rate);
            // A line with no tax shows only quantity, unit and rate. The amount beside it is
            // before tax in either case, with the tax of all lines gathered in the GST row below.
            if (l.gstRate > 0) {
                std::string half = fmt::gstNumber(l.gstRate / 2);
                detail += " · GST " + half + "% CGST + " + half + "% SGST";
            }
            // The line break puts the detail under the name in one label cell, and keyValue makes
            // the row as high as that cell needs.
            keyValue(doc, doc.left(), doc.width(), l.name + "\n" + detail, fmt::money(l.amount()));
        }
        keyValue(doc, doc.left(), doc.width(), "Subtotal", fmt::money(meta.subtotal));
        if (meta.discount > Money()) {
            keyValue(doc, doc.left(), doc.width(), "Discount", "-" + fmt::money(meta.discount), {10, 400, kSuccess});
        }
        if (meta.gstAmount() > Money()) {
            keyValue(doc, doc.left(), doc.width(), "GST", fmt::money(meta.gstAmount(), true));
        }
        keyValue(doc, doc.left(), doc.width(), "Total", fmt::money(meta.total(), fixedPaise), {10, 700});
    }
    const std::string note = noteOf(entry, meta);
    if (!note.empty()) {
        section(doc, "Note");
        doc.y += doc.text(doc.left(), doc.y, doc.width(), note, {10});
    }
    // The same line the share dialog sends.
    std::string receipt = verb + " " + (party ? party->name : "Unknown") + ": " + fmt::money(amount);
    if (!note.empty()) {
        receipt += "\n" + note;
    }
    section(doc, "Receipt");
    doc.y += doc.text(doc.left(), doc.y, doc.width(), receipt, {10});
    footer(doc, "This is a computer generated receipt of your account record.");
    return doc.finish();
}

// Covers payments that are done as well as pending or scheduled ones. The completed flag picks the
// title, the band's colour and text, and the label of the last amount.
std::string paymentPdf(const json& payment, const ShopProfile& shop, const std::optional<PartyInfo>& party)
{
    std::string status = textOf(payment, "status");
    // Must be read before the next statement, which replaces the stored status with its printed
    // form.
    const bool completed = status == "completed";
    status = status == "pending" && !payment.value("scheduledAt", json()).is_null() ? "Scheduled" : fmt::title(status);
    const bool received = textOf(payment, "type") == "received";
    const Money amount = moneyAt(payment, "amount");
    const std::string name = party ? party->name : "Removed party";
    std::string mode = textOf(payment, "paymentMode");
    std::string modeLabel = fmt::title(mode);
    // Starts from the title form of the stored word, so a mode missing from the list still prints
    // something telling. The raw mode is kept for the reference label further down.
    for (const auto& [wire, label] : paymentModes()) {
        if (wire == mode) {
            modeLabel = label;
        }
    }
    std::int64_t created = fmt::millisOf(payment.value("createdAt", json()), nowSeconds() * 1000);
    std::int64_t when = created;
    // The first of the two that is set wins: the time paid, then the time planned. With neither,
    // the creation time stands, and the present moment if that is missing too.
    for (const char* key : {"paidAt", "scheduledAt"}) {
        if (!payment.value(key, json()).is_null()) {
            when = fmt::millisOf(payment[key], created);
            break;
        }
    }

    Document doc;
    letterhead(doc, shop, "RECEIPT", false);
    heading(doc, completed ? "Payment receipt" : "Payment details");
    doc.fill(doc.left(), doc.y, doc.width(), 74, completed ? kSuccess : kMuted);
    const pdf::Colour white{1, 1, 1};
    // A separate cursor for the text on the band, which is painted first so that the text lies on
    // top. doc.y stays at the band's top until the 84 is added: 74 for the band and 10 of space.
    double by = doc.y + 8;
    by += doc.text(doc.left(), by, doc.width(), completed ? "Payment Successful!" : "Payment " + status,
                   {12, 700, white, Align::center});
    by += doc.text(doc.left(), by, doc.width(), fmt::money(amount), {20, 700, white, Align::center});
    doc.text(doc.left(), by, doc.width(), std::string(received ? "Received from" : "Paid to") + " " + name,
             {10, 400, white, Align::center});
    doc.y += 84;

    std::string id = textOf(payment, "_id");
    // Shows only the last eight characters of a longer id, in capitals: "ab12cd34ef56" becomes
    // CD34EF56. A shorter id is shown whole, since substr would throw on a start past its end.
    section(doc, "PAYMENT #" + upper(id.size() > 8 ? id.substr(id.size() - 8) : id));
    std::string reference = textOf(payment, "referenceNo");
    if (!reference.empty()) {
        keyValue(doc, doc.left(), doc.width(), mode == "bank_transfer" ? "UTR / Ref no." : "Reference No.", reference);
    }
    // The time of day is printed only for a payment with a paid time; a planned or creation date
    // appears as a date alone.
    keyValue(doc, doc.left(), doc.width(), "Date & Time",
             payment.value("paidAt", json()).is_null() ? fmt::date(when) : fmt::dateTime(when));
    keyValue(doc, doc.left(), doc.width(), "Payment Method", modeLabel);
    if (!textOf(payment, "upiId").empty()) {
        keyValue(doc, doc.left(), doc.width(), "UPI ID", textOf(payment, "upiId"));
    }
    json bank = payment.value("bankDetails", json());
    if (bank.is_object() && !textOf(bank, "bankName").empty()) {
        keyValue(doc, doc.left(), doc.width(), "Bank", textOf(bank, "bankName"));
    }
    keyValue(doc, doc.left(), doc.width(), party && party->kind == "supplier" ? "Supplier" : "Customer", name);
    keyValue(doc, doc.left(), doc.width(), "Direction", received ? "Received" : "Paid");
    keyValue(doc, doc.left(), doc.width(), "Status", status);
    if (!textOf(payment, "notes").empty()) {
        keyValue(doc, doc.left(), doc.width(), "Notes", textOf(payment, "notes"));
    }
    doc.y += 4;
    doc.rule(doc.y, doc.left(), doc.right());
    doc.y += 6;
    // Completion is tested before direction, so a payment still open reads "Planned amount"
    // whether it comes in or goes out.
    keyValue(doc, doc.left(), doc.width(),
             !completed     ? "Planned amount"
                 : received ? "Total Received"
                            : "Total Paid",
             fmt::money(amount), {11, 700, kSuccess});
    doc.y += 6;
    doc.y +=
        doc.text(doc.left(), doc.y, doc.width(),
                 "A recorded payment receipt reflects your ledger entry. Confirm the actual transfer with your bank.",
                 {8.5, 400, kMuted});
    footer(doc, "This is a computer generated receipt of your account record.");
    return doc.finish();
}

}  // namespace svc::pdf
