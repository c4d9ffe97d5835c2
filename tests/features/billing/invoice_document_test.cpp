// The printed document: the amount in words and what the card shows for bills and estimates.
#include "billing_fixture.h"

#include "features/billing/invoice_document.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"

#include <QLabel>
#include <QRegularExpression>

#include <limits>

namespace billing_test {
namespace {

using billing::InvoiceDocument;

TEST(AmountInWords, IndianEnglishWholePaiseAndNoCrash)
{
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "Zero Rupees Only"},
        {105, "One Hundred Five Rupees Only"},
        {1234567.50, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Rupees and Fifty Paise Only"},
        {10000000, "One Crore Rupees Only"},
        {12500000000.0, "Twelve Hundred Fifty Crore Rupees Only"},
        {38.9994, "Thirty Nine Rupees Only"},
        {0.5, "Fifty Paise Only"},
        {-1180.4, "One Thousand One Hundred Eighty Rupees and Forty Paise Only"},
        {200000000000.0, "Twenty Thousand Crore Rupees Only"},
        {21, "Twenty One Rupees Only"},
        {1999.99, "One Thousand Nine Hundred Ninety Nine Rupees and Ninety Nine Paise Only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceDocument::amountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;

    EXPECT_EQ(InvoiceDocument::amountInWords(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(InvoiceDocument::amountInWords(std::numeric_limits<double>::quiet_NaN()), QString());
    // A 150-digit amount is written in digits.
    const QString words = InvoiceDocument::amountInWords(1e150);
    ASSERT_TRUE(words.endsWith(QStringLiteral(" Rupees Only"))) << words.toStdString();
    const QString digits = words.chopped(QStringLiteral(" Rupees Only").size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{150,151}$")).match(digits).hasMatch()) << words.toStdString();
    EXPECT_DOUBLE_EQ(digits.toDouble(), 1e150);
}

class DocumentView : public BillingStoreTest {
protected:
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        setParties();
        load();
    }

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
        doc.lines = {BillLine{.name = "Rice", .quantity = 2, .rate = 500, .gstRate = 18},
                     BillLine{.name = "  ", .quantity = 1, .rate = 100},
                     BillLine{.name = "Oil", .quantity = 1.5, .rate = 120, .discount = 30}};
        return doc;
    }
};

TEST_F(DocumentView, ABillWithoutGstHasNoTaxRowsAndShowsItsBalance)
{
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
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
    EXPECT_EQ(named(view, "totalBalanceDue"), QStringLiteral("₹750.00"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalBalanceDue"))->palette().color(QPalette::WindowText),
              AppColors::danger);
    EXPECT_EQ(view.findChild<StatusBadge*>(QStringLiteral("documentStatus"))->shownText(), QStringLiteral("Partial"));
    EXPECT_EQ(named(view, "documentAmountInWords"),
              QStringLiteral("One Thousand Two Hundred Fifty Rupees Only"));
}

TEST_F(DocumentView, AGstBillSplitsItsTaxByPlaceOfSupply)
{
    InvoiceDocument view(store, false);
    DemoBill doc = bill(true);
    doc.partyId = QStringLiteral("c2");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTitle"), QStringLiteral("TAX INVOICE"));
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
    EXPECT_EQ(details, (QStringList{"GST 18%", "Disc ₹30"}));
    QStringList numbers;
    for (const QLabel* l : view.findChildren<QLabel*>(QStringLiteral("documentItemNumber")))
        numbers.append(l->text());
    EXPECT_EQ(numbers, (QStringList{"2", "₹500", "₹1,000", "1.5", "₹120", "₹150"}));

    doc.interState = true;
    view.setDocument(doc);
    EXPECT_EQ(named(view, "totalIgst"), QStringLiteral("₹180.00"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalCgst")), nullptr);
}

TEST_F(DocumentView, AnEstimateNeverShowsPaymentsAndFallsBackToShopTerms)
{
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
    doc.isEstimate = true;
    doc.paidAmount = 300;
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
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("documentTerms")), nullptr);
}

class DocumentWithShopTerms : public DocumentView {
protected:
    QJsonObject profile() const override
    {
        return obj(R"({"business": {"businessName": "Sharma Stores", "termsAndConditions": "No returns"}, "user": {}})");
    }
};

TEST_F(DocumentWithShopTerms, BlankTermsFallBackToTheShops)
{
    InvoiceDocument view(store, true);
    DemoBill doc = bill(false);
    doc.termsAndConditions = QStringLiteral("   ");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTerms"), QStringLiteral("No returns"));
    doc.termsAndConditions = QStringLiteral(" Pay in 7 days ");
    view.setDocument(doc);
    EXPECT_EQ(named(view, "documentTerms"), QStringLiteral("Pay in 7 days"));
}

}  // namespace
}  // namespace billing_test
