#pragma once

#include "core/money.h"

// The tax of one document line: CGST and SGST at half the rate each, or IGST at the whole rate,
// each rounded to the paisa on the line's taxable value. The line's GST is their sum.
struct LineTax {
    Money cgst;
    Money sgst;
    Money igst;

    Money total() const { return cgst + sgst + igst; }
};

// The rows a document shows, each a sum over its lines in whole paise. Its total is the exact sum
// of the shown rows, so what is printed adds up and the words read the same paise.
struct DocumentSums {
    Money subtotal;  // the lines' quantity × rate
    Money discountTotal;  // the lines' applied discounts
    Money cgst;
    Money sgst;
    Money igst;
    Money billDiscount;  // on the whole document
    Money roundOff;

    Money taxableTotal() const { return subtotal - discountTotal; }
    Money gstTotal() const { return cgst + sgst + igst; }
    // Every row but the round-off: what the round-off makes whole.
    Money beforeRoundOff() const { return taxableTotal() + gstTotal() - billDiscount; }
    Money total() const { return beforeRoundOff() + roundOff; }
};
