/*
 * Works out a bill's money from its lines upward: gross, discount, taxable value, tax, then the
 * sums and the amount due. Each line's figures are computed as Money first and only then added, so
 * the sums match the lines shown.
 */
#include "state/records.h"

#include <algorithm>

Money BillLine::gross() const
{
    return Money::times(quantity, rate);
}

Money BillLine::appliedDiscount() const
{
    const Money limit = gross();
    // A zero or negative gross leaves nothing to discount.
    if (limit <= Money())
        return {};
    // Keeps the taxable amount from going negative: a discount of 250 on a gross of 200 counts as
    // 200, and a negative discount as 0.
    return std::clamp(Money::fromRupees(discount), Money(), limit);
}

Money BillLine::taxableAmount() const
{
    return gross() - appliedDiscount();
}

LineTax BillLine::tax(bool interState) const
{
    const Money taxable = taxableAmount();
    if (interState)
        return {.igst = taxable.percent(gstRate)};
    // Halved once and used for both parts, so they are always equal: 1000 at 18 % gives 90 and 90.
    const Money half = taxable.halfPercent(gstRate);
    return {.cgst = half, .sgst = half};
}

LineTax DemoBill::lineTax(const BillLine& line) const
{
    return includeGst ? line.tax(interState) : LineTax{};
}

DocumentSums DemoBill::sums() const
{
    DocumentSums sums;
    for (const BillLine& line : lines) {
        const Money gross = line.gross();
        sums.subtotal += gross;
        sums.discountTotal += line.appliedDiscount();
        const LineTax tax = lineTax(line);
        sums.cgst += tax.cgst;
        sums.sgst += tax.sgst;
        sums.igst += tax.igst;
    }
    sums.billDiscount = Money::fromRupees(billDiscount);
    sums.roundOff = Money::fromRupees(roundOff);
    return sums;
}

Money DemoBill::total() const
{
    // A stored total wins over the lines, even where their sum differs.
    return storedTotal ? Money::fromRupees(*storedTotal) : sums().total();
}

Money DemoBill::dueAmount() const
{
    return std::max(Money(), total() - Money::fromRupees(paidAmount));
}
