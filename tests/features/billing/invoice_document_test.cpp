// The printed document: the amount in words and what the card shows for bills and estimates.
#include "billing_fixture.h"

#include "features/billing/documents_model.h"
#include "features/billing/invoice_document.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"

#include <QLabel>
#include <QRegularExpression>

#include <limits>

namespace billing_test {
namespace {

using billing::InvoiceDocument;

// Amounts go in as whole paise and come out in the Indian grouping of thousand, lakh and crore.
// 123456750 paise is 1,234,567 rupees and 50 paise: 12 lakh, 34 thousand, 567. A zero part is left
// out, so 50 reads without rupees and 10500 without paise, while 0 still reads as Zero Rupees.
TEST(AmountInWords, IndianEnglishWholePaiseAndNoCrash)
{
    // The large rows pin how the crore count is itself read: 1,250 crore is "Twelve Hundred
    // Fifty", 20,000 crore is "Twenty Thousand", and 100,000 crore is "One Lakh". The negative row
    // expects the words of its absolute value, with no word for the sign.
    const struct {
        std::int64_t paise;
        const char* words;
    } cases[] = {
        {0, "Zero Rupees Only"},
        {10500, "One Hundred Five Rupees Only"},
        {123456750, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Rupees and Fifty Paise Only"},
        {1000000000, "One Crore Rupees Only"},
        {1250000000000, "Twelve Hundred Fifty Crore Rupees Only"},
        {309, "Three Rupees and Nine Paise Only"},  // 0.25 x 12.34, as its Total shows it
        {50, "Fifty Paise Only"},
        {-118040, "One Thousand One Hundred Eighty Rupees and Forty Paise Only"},
        {20000000000000, "Twenty Thousand Crore Rupees Only"},
        {100'000'000'000'000, "One Lakh Crore Rupees Only"},
        {2100, "Twenty One Rupees Only"},
        {199999, "One Thousand Nine Hundred Ninety Nine Rupees and Ninety Nine Paise Only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceDocument::amountInWords(Money::fromPaise(c.paise)), QString::fromUtf8(c.words)) << c.paise;

    // Far beyond any amount the words are still words.
    EXPECT_TRUE(
        InvoiceDocument::amountInWords(Money::times(1e300, 1e300)).endsWith(QStringLiteral(" Crore Rupees Only")));
}

// Base for the card tests: a loaded store with known parties, one sample bill that each test
// alters, and helpers that read the card through its labels. Rows are looked up by object name, so
// renaming a label in InvoiceDocument breaks these tests even when the print looks the same.
class DocumentView : public BillingStoreTest {
protected:
    // The parties are put in place before load(), so that the loaded store can resolve "c1" and
    // "c2" when a card asks for their name or GSTIN.
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        setParties();
        load();
    }

    // Collects the text of each label at any depth of the card. The tests join it to check that a
    // piece of text such as "State:" appears nowhere, which a lookup by object name could not
    // show.
    QStringList texts(const InvoiceDocument& view) const
    {
        QStringList out;
        for (const QLabel* label : view.findChildren<QLabel*>())
            out.append(label->text());
        return out;
    }
    QString named(const InvoiceDocument& view, const char* name) const
    {
        const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The sample all the card tests start from. GST is the one choice left to the caller, because
    // it changes both the title and the tax rows.
    DemoBill bill(bool gst) const
    {
        DemoBill doc;
        doc.id = QStringLiteral("preview");
        doc.partyId = QStringLiteral("c1");
        doc.number = QStringLiteral("MN-2026-001");
        doc.date = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        doc.status = QStringLiteral("Partial");
        doc.includeGst = gst;
        doc.placeOfSupply = QStringLiteral("Maharashtra");
        // Before discounts the lines come to 1000 + 100 + 180 = 1,280; Oil's discount of 30 brings
        // the total to 1,250. Rice alone has a tax rate, so with GST on the tax is 18% of 1000, or
        // 180. The line with the blank name still carries 100, to show that leaving a line undrawn
        // does not take it out of the sums.
        doc.lines = {BillLine{.name = "Rice", .quantity = 2, .rate = 500, .gstRate = 18},
                     BillLine{.name = "  ", .quantity = 1, .rate = 100},
                     BillLine{.name = "Oil", .quantity = 1.5, .rate = 120, .discount = 30}};
        return doc;
    }
};

TEST_F(DocumentView, ABillWithoutGstHasNoTaxRowsAndShowsItsBalance)
{
    // The second argument decides whether the card has a status badge: this test finds one with
    // true, and the GST test below finds none with false.
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
    // Spaces alone count as no GSTIN, so the card falls back to the one in the party's ledger
    // record.
    doc.customerGstin = QStringLiteral("  ");
    doc.paidAmount = 500;
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTitle"), QStringLiteral("INVOICE"));
    EXPECT_EQ(named(view, "documentPartyName"), QStringLiteral("Asha Traders"));
    EXPECT_EQ(named(view, "documentCustomerGstin"), QStringLiteral("GSTIN: 27AAAAA0000A1Z5"))
        << "the party's GSTIN when the document has none";
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("documentGstinWriteIn")), nullptr);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalCgst")), nullptr);
    EXPECT_FALSE(texts(view).join('|').contains(QStringLiteral("State:")));
    EXPECT_FALSE(texts(view).join('|').contains(QStringLiteral("GST 18%")));
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("documentItemName")).size(), 2) << "a blank line is not drawn";
    EXPECT_EQ(named(view, "totalSubtotal"), QStringLiteral("₹1,280.00")) << "but is counted";
    EXPECT_EQ(named(view, "totalReceived"), QStringLiteral("-₹500.00"));
    // The total of 1,250 less the 500 received. The words further down read the total, not this
    // balance.
    EXPECT_EQ(named(view, "totalBalanceDue"), QStringLiteral("₹750.00"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalBalanceDue"))->palette().color(QPalette::WindowText),
              AppColors::danger);
    EXPECT_EQ(view.findChild<StatusBadge*>(QStringLiteral("documentStatus"))->shownText(), QStringLiteral("Partial"));
    EXPECT_EQ(named(view, "documentAmountInWords"), QStringLiteral("One Thousand Two Hundred Fifty Rupees Only"));
}

// A document with neither a ledger party nor a typed name names its party "Customer" in the
// user's language; a typed name stays as typed in every language.
TEST_F(DocumentView, ANamelessPartyReadsCustomerInTheUsersLanguage)
{
    const struct {
        const char* code;
        const char* nameless;
    } cases[] = {{"en", "Customer"}, {"hi", "ग्राहक"}, {"mr", "ग्राहक"}};
    // The language is set before the view is built, and each row then gives the same view two
    // documents: one without a name, then one with a typed name. hasNoPartyName must agree with
    // the card both times.
    for (const auto& c : cases) {
        i18n->setCode(QString::fromLatin1(c.code));
        InvoiceDocument view(store, true);
        DemoBill doc = bill(false);
        doc.partyId = QString();
        doc.partyName = QStringLiteral("  ");
        view.setDocument(doc);
        EXPECT_EQ(named(view, "documentPartyName"), QString::fromUtf8(c.nameless)) << c.code;
        EXPECT_TRUE(billing::hasNoPartyName(*store, doc));
        doc.partyName = QStringLiteral("Walk-in");
        // The second setDocument has to replace what the first drew; a label left over from it
        // could be the one findChild returns.
        view.setDocument(doc);
        EXPECT_EQ(named(view, "documentPartyName"), QStringLiteral("Walk-in")) << c.code;
        EXPECT_FALSE(billing::hasNoPartyName(*store, doc));
    }
    // The last row left the language at Marathi.
    i18n->setCode(QStringLiteral("en"));
}

TEST_F(DocumentView, AGstBillSplitsItsTaxByPlaceOfSupply)
{
    InvoiceDocument view(store, false);
    DemoBill doc = bill(true);
    // For c2 the card draws the GSTIN write-in box, which was absent for c1, whose GSTIN could be
    // printed.
    doc.partyId = QStringLiteral("c2");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTitle"), QStringLiteral("TAX INVOICE"));
    // The tax of 180 on Rice is shared equally between CGST and SGST.
    EXPECT_EQ(named(view, "totalCgst"), QStringLiteral("₹90.00"));
    EXPECT_EQ(named(view, "totalSgst"), QStringLiteral("₹90.00"));
    EXPECT_NE(view.findChild<QLabel*>(QStringLiteral("documentGstinWriteIn")), nullptr);
    EXPECT_EQ(view.findChild<StatusBadge*>(), nullptr);
    const QStringList details = [&] {
        QStringList out;
        for (const QLabel* l : view.findChildren<QLabel*>(QStringLiteral("documentItemDetail")))
            out.append(l->text());
        return out;
    }();
    // Rice has a rate but no discount and Oil a discount but no rate, so each drawn line gives one
    // detail.
    EXPECT_EQ(details, (QStringList{"GST 18%", "Disc ₹30"}));
    QStringList numbers;
    for (const QLabel* l : view.findChildren<QLabel*>(QStringLiteral("documentItemNumber")))
        numbers.append(l->text());
    // Three cells for each drawn line: quantity, rate and amount. A rate keeps two decimals, while
    // a whole amount drops them. Oil's amount is after its discount: 1.5 × 120 − 30 = 150.
    EXPECT_EQ(numbers, (QStringList{"2", "₹500.00", "₹1,000", "1.5", "₹120.00", "₹150"}));

    // Changing this flag alone turns the two halves into one IGST row of the full 180, and the
    // CGST row must go from the redrawn card.
    doc.interState = true;
    view.setDocument(doc);
    EXPECT_EQ(named(view, "totalIgst"), QStringLiteral("₹180.00"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalCgst")), nullptr);
}

// Rounding each half on its own can add a paisa: 5% of 10.20 is 0.51, but each half is 0.255 and
// prints as 0.26, so the total is 10.72 and not 10.71. IGST is rounded once: 5% of 20.10 is 1.005,
// printed as 1.01. For 0.25 at 18% each half is 0.0225, printed as 0.02, and the round-off of
// −0.29 brings 0.29 to zero.
TEST_F(DocumentView, ThePrintedRowsAddUpToTheTotalAndTheWordsReadIt)
{
    // Worked out by hand: each line rounded once, CGST and SGST at half the rate each, rounded.
    const struct {
        const char* what;
        BillLine line;
        bool gst;
        bool interState;
        double roundOff;
        QStringList rows;  // subtotal, then CGST and SGST or IGST, then round-off when there is one
        const char* total;
        const char* words;
        // Without a stored total the expected total is the sum of the rows. With one, the stored
        // figure is printed and the round-off row becomes the difference: 11.00 − 10.72 = 0.28,
        // even though the document says 0.29. The default lets the earlier cases leave this out.
        std::optional<double> storedTotal = std::nullopt;
    } cases[] = {
        {"0.25 x 12.34",
         BillLine{.name = "Tea", .quantity = 0.25, .rate = 12.34},
         false,
         false,
         0,
         {"₹3.09"},
         "₹3.09",
         "Three Rupees and Nine Paise Only"},
        {"5 % of 10.20",
         BillLine{.name = "Soap", .quantity = 1, .rate = 10.20, .gstRate = 5},
         true,
         false,
         0,
         {"₹10.20", "₹0.26", "₹0.26"},
         "₹10.72",
         "Ten Rupees and Seventy Two Paise Only"},
        {"18 % of 0.25, rounded off",
         BillLine{.name = "Clip", .quantity = 1, .rate = 0.25, .gstRate = 18},
         true,
         false,
         -0.29,
         {"₹0.25", "₹0.02", "₹0.02", "-₹0.29"},
         "₹0.00",
         "Zero Rupees Only"},
        {"IGST of half a paisa",
         BillLine{.name = "Pen", .quantity = 1, .rate = 20.10, .gstRate = 5},
         true,
         true,
         0,
         {"₹20.10", "₹1.01"},
         "₹21.11",
         "Twenty One Rupees and Eleven Paise Only"},
        // Stored under an earlier rule as 10.71; today's rows make 10.72, so the round-off row
        // carries the paisa between them, as the service's PDF prints it.
        {"stored 10.71 for rows of 10.72",
         BillLine{.name = "Soap", .quantity = 1, .rate = 10.20, .gstRate = 5},
         true,
         false,
         0,
         {"₹10.20", "₹0.26", "₹0.26", "-₹0.01"},
         "₹10.71",
         "Ten Rupees and Seventy One Paise Only",
         10.71},
        // Rounded to 11.00 from 10.71 with 0.29; from today's 10.72 the row shows the 0.28 that makes it.
        {"stored 11.00 with a round-off",
         BillLine{.name = "Soap", .quantity = 1, .rate = 10.20, .gstRate = 5},
         true,
         false,
         0.29,
         {"₹10.20", "₹0.26", "₹0.26", "₹0.28"},
         "₹11.00",
         "Eleven Rupees Only",
         11.00},
        {"stored total equal to the rows",
         BillLine{.name = "Soap", .quantity = 1, .rate = 10.20, .gstRate = 5},
         true,
         false,
         0,
         {"₹10.20", "₹0.26", "₹0.26"},
         "₹10.72",
         "Ten Rupees and Seventy Two Paise Only",
         10.72},
    };
    for (const auto& c : cases) {
        InvoiceDocument view(store, false);
        DemoBill doc;
        doc.id = QStringLiteral("preview");
        doc.number = QStringLiteral("MN-2026-002");
        doc.date = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        doc.includeGst = c.gst;
        doc.interState = c.interState;
        doc.roundOff = c.roundOff;
        doc.lines = {c.line};
        doc.storedTotal = c.storedTotal;
        view.setDocument(doc);
        QStringList rows{named(view, "totalSubtotal")};
        // A row joins the list when its label exists, so an unexpected tax or round-off row fails
        // the comparison just as a missing one does. The order comes from this list of names, not
        // from the layout of the card.
        for (const char* name : {"totalCgst", "totalSgst", "totalIgst", "totalRoundOff"}) {
            if (view.findChild<QLabel*>(QString::fromLatin1(name)))
                rows.append(named(view, name));
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(named(view, "totalTotal"), QString::fromUtf8(c.total)) << c.what;
        EXPECT_EQ(named(view, "documentAmountInWords"), QString::fromUtf8(c.words)) << c.what;
    }
}

// The rate is printed as it was written, so quantity × the printed rate reads as the line's
// amount, which is rounded once.
TEST_F(DocumentView, TheRateColumnShowsTheRateUnrounded)
{
    InvoiceDocument view(store, false);
    DemoBill doc = bill(false);
    // The rates cover a third decimal, a whole number, and a third decimal together with lakh
    // grouping.
    doc.lines = {BillLine{.name = "Ghee", .quantity = 7, .rate = 99.995},
                 BillLine{.name = "Salt", .quantity = 3, .rate = 100},
                 BillLine{.name = "Bulk", .quantity = 1, .rate = 120000.125}};
    view.setDocument(doc);
    QStringList numbers;
    for (const QLabel* l : view.findChildren<QLabel*>(QStringLiteral("documentItemNumber")))
        numbers.append(l->text());
    // 7 × 99.995 = 699.965, a half rounded away from zero; 120000.125 rounds to 120000.13.
    EXPECT_EQ(numbers,
              (QStringList{"7", "₹99.995", "₹699.97", "3", "₹100.00", "₹300", "1", "₹1,20,000.125", "₹1,20,000.13"}));
    // 699.97 + 300 + 120000.13
    EXPECT_EQ(named(view, "totalSubtotal"), QStringLiteral("₹1,21,000.10"));
}

TEST_F(DocumentView, AnEstimateNeverShowsPaymentsAndFallsBackToShopTerms)
{
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
    doc.isEstimate = true;
    // An amount paid is set on purpose: an estimate must not draw the received row even when the
    // record holds a payment.
    doc.paidAmount = 300;
    // No party has this id, so the card uses the typed name, with the spaces around it trimmed.
    doc.partyId = QStringLiteral("gone");
    doc.partyName = QStringLiteral(" Walk-in ");
    doc.billDiscount = 80;
    doc.roundOff = -0.5;
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTitle"), QStringLiteral("ESTIMATE"));
    EXPECT_EQ(named(view, "documentPartyName"), QStringLiteral("Walk-in"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalReceived")), nullptr);
    EXPECT_EQ(named(view, "totalDiscount"), QStringLiteral("-₹80.00"));
    EXPECT_EQ(named(view, "totalRoundOff"), QStringLiteral("-₹0.50"));
    EXPECT_NE(view.findChild<QLabel*>(QStringLiteral("documentEstimateNote")), nullptr);
    // bill() writes no terms on the document, and the label is then absent, not drawn empty. The
    // fixture below gives the shop terms of its own.
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("documentTerms")), nullptr);
}

class DocumentWithShopTerms : public DocumentView {
protected:
    // Overriding the profile gives the shop its terms while the inherited SetUp still does the
    // loading.
    QJsonObject profile() const override
    {
        return obj(
            R"({"business": {"businessName": "Sharma Stores", "termsAndConditions": "No returns"}, "user": {}})");
    }
};

TEST_F(DocumentWithShopTerms, BlankTermsFallBackToTheShops)
{
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
    doc.termsAndConditions = QStringLiteral("   ");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTerms"), QStringLiteral("No returns"));
    // The document's own terms win over the shop's, and are trimmed. The same view is used again,
    // so the shop's text must be gone.
    doc.termsAndConditions = QStringLiteral(" Pay in 7 days ");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTerms"), QStringLiteral("Pay in 7 days"));
}

}  // namespace
}  // namespace billing_test
