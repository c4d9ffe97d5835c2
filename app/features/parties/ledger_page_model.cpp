/*
 * Turns a party and its ledger into what the ledger page shows: the menu entries, the detail
 * lines, the balance summary and the defaulter notice. Nothing here creates widgets; labels are
 * mostly passed on as translation keys, while values are formatted on the spot. The party's kind
 * selects the wording throughout, and balanceSummary combines figures from the ledger walk and the
 * store into one result.
 */
#include "features/parties/ledger_page_model.h"

#include "features/parties/ledger_walk.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_rules.h"
#include "ui/tokens/format.h"

namespace parties {

// Edit and delete are always offered, the first and last entries; most others appear only when
// their opener is set, so the menu has no entry for a page that cannot be opened. A customer with
// an active report and no openers gets "edit", "undefault" and "delete". Suppliers never get the
// defaulter entries.
QList<LedgerMenuEntry> ledgerMenu(PartyKind kind, bool activeReport, const PartyOpeners& openers)
{
    const bool customer = kind == PartyKind::customer;
    QList<LedgerMenuEntry> entries;
    entries.append(
        {QStringLiteral("edit"),
         customer ? trKey(QStringLiteral("Edit customer details")) : trKey(QStringLiteral("Edit supplier details")),
         AppIcon("edit", IconStyle::outlined)});
    if (openers.itemizedEntry)
        entries.append(
            {QStringLiteral("itemized"), trKey(QStringLiteral("Add itemized entry")), AppIcon("playlist_add")});
    // The value "bill" stands for two actions: creating a bill for a customer, viewing all bills
    // for a supplier. Whoever handles the choice has to look at the kind as well.
    if (customer ? bool(openers.billForm) : bool(openers.openBills)) {
        entries.append({QStringLiteral("bill"),
                        customer ? trKey(QStringLiteral("Create bill")) : trKey(QStringLiteral("View all bills")),
                        AppIcon("description", IconStyle::outlined)});
    }
    if (openers.scheduleReminder) {
        entries.append(
            {QStringLiteral("schedule"),
             customer ? trKey(QStringLiteral("Schedule reminder")) : trKey(QStringLiteral("Schedule payment")),
             AppIcon("schedule")});
    }
    if (openers.statement)
        entries.append({QStringLiteral("statement"), trKey(QStringLiteral("Download statement")), AppIcon("download")});
    if (customer) {
        // Declaring needs the registry's sheet; updating the report its edit sheet.
        if (activeReport ? bool(openers.editDefaulter) : bool(openers.declareDefaulter)) {
            entries.append({QStringLiteral("defaulter"),
                            activeReport ? trKey(QStringLiteral("Update defaulter record"))
                                         : trKey(QStringLiteral("Declare as defaulter")),
                            AppIcon("gpp_maybe", IconStyle::outlined), true});
        }
        // Removing the flag depends on the report alone, not on an opener.
        if (activeReport) {
            entries.append({QStringLiteral("undefault"), trKey(QStringLiteral("Remove defaulter flag")),
                            AppIcon("remove_moderator", IconStyle::outlined)});
        }
    }
    entries.append({QStringLiteral("delete"),
                    customer ? trKey(QStringLiteral("Delete customer")) : trKey(QStringLiteral("Delete supplier")),
                    AppIcon("delete_outline"), true, true});
    return entries;
}

// Keeps the last four digits of a 12-character number: "123456789012" becomes "XXXX XXXX 9012".
// Other lengths come back unchanged, and an empty one stays empty, so partyDetailLines leaves its
// row out.
QString maskedAadhaar(const QString& aadhaar)
{
    if (aadhaar.size() != 12)
        return aadhaar;
    return QStringLiteral("XXXX XXXX ") + aadhaar.right(4);
}

QList<DetailLine> partyDetailLines(const Party& party)
{
    const bool customer = party.kind == PartyKind::customer;
    QList<DetailLine> lines;
    // Skips empty values, so optional details take no row. Mobile and "Added on" bypass it and are
    // always listed, as the first and last lines.
    const auto add = [&lines](const QString& label, const QString& value) {
        if (!value.isEmpty())
            lines.append({label, value});
    };
    lines.append({trKey(QStringLiteral("Mobile")), QStringLiteral("+91 ") + party.phone});
    if (!customer) {
        add(trKey(QStringLiteral("Alternate phone")), party.altPhone);
        add(trKey(QStringLiteral("Contact person")), party.contactPerson);
    }
    add(trKey(QStringLiteral("Email")), party.email);
    add(trKey(QStringLiteral("Address")), party.address);
    add(trKey(QStringLiteral("GSTIN")), party.gstin);
    if (customer)
        add(trKey(QStringLiteral("Aadhaar")), maskedAadhaar(party.aadhaar));
    if (!customer) {
        add(trKey(QStringLiteral("Category")), party.businessCategory);
        add(trKey(QStringLiteral("Payment terms")), party.paymentTerms);
    }
    lines.append({trKey(QStringLiteral("Added on")), formatDate(party.createdAt)});
    return lines;
}

QString openingValue(const Party& party)
{
    // Zero and negative openings both read as "None".
    if (!(party.opening > 0))
        return trText(QStringLiteral("None"));
    // The opening type is translated on its own before it goes into the pattern, which is itself
    // translatable so that a language can reorder the two parts.
    return trText(QStringLiteral("%1 (%2)"))
        .arg(formatMoney(party.opening), trText(openingTypeLabel(party.openingType)));
}

BalanceSummary balanceSummary(const DemoStore& store, const Party& party)
{
    const bool customer = party.kind == PartyKind::customer;
    const LedgerFigures figures = ledgerFigures(store, party);
    BalanceSummary summary;
    summary.balance = store.balanceFor(party.id);
    // Whether the ledger has entries is passed along with the balance, since a balance of zero
    // alone does not show if anything was ever recorded.
    summary.status = statusFor(summary.balance, figures.entries > 0);
    // The sign gives the direction, and its meaning depends on the kind. A balance of 250 is
    // outstanding from a customer but to be given to a supplier; -250 means the shop owes the
    // customer, or is to receive from the supplier.
    if (summary.balance == 0)
        summary.headline = trKey(QStringLiteral("Settled up"));
    else if (summary.balance > 0)
        summary.headline =
            customer ? trKey(QStringLiteral("Total outstanding balance")) : trKey(QStringLiteral("Total to give"));
    else
        summary.headline =
            customer ? trKey(QStringLiteral("You owe this customer")) : trKey(QStringLiteral("Total to receive"));

    summary.lines.append({trKey(QStringLiteral("Opening balance")), openingValue(party)});
    summary.lines.append({customer ? trKey(QStringLiteral("Total you gave")) : trKey(QStringLiteral("Total purchases")),
                          formatMoney(figures.increasing)});
    summary.lines.append({customer ? trKey(QStringLiteral("Total you got")) : trKey(QStringLiteral("Total payments")),
                          formatMoney(figures.reducing)});
    const double unpaid = PartyStore::unpaidBillsOf(store, party.id);
    // The line appears only for a positive amount, so a summary has three lines or four.
    if (unpaid > 0)
        summary.lines.append({trKey(QStringLiteral("Unpaid bills")), formatMoney(unpaid)});
    return summary;
}

UiText defaulterNotice(const DemoDefaulter& report)
{
    // The arguments fill the places in order: severity, amount, days. The severity is wrapped in
    // UiText so that it can be translated along with the sentence.
    return UiText(u"Declared defaulter (%1): %2 overdue %3 days")
        .arg(UiText(report.severity))
        .arg(formatMoney(report.dueAmount))
        .arg(report.daysOverdue);
}

}  // namespace parties
