// The figures, segment counts, rows and refusals of the bills and estimates lists, over the
// fixture shop on the fixed clock.
#include "documents_fixture.h"

#include "features/billing/documents_model.h"
#include "support/shown_text.h"

namespace billing_test {
namespace {

using billing::DocumentFilters;
using billing::DocumentsModel;

// Keeps the order of the rows, so each comparison with a list also checks the sorting.
QStringList numbers(const QList<billing::DocumentRow>& rows)
{
    QStringList out;
    for (const billing::DocumentRow& row : rows)
        out.append(row.document->number);
    return out;
}

using DocumentsModelTest = DocumentsTest;

// Each bill of the fixture stands for one case, so a figure that is off points to the bill counted
// wrongly. The model is built straight on the store, with no view or filter between.
TEST_F(DocumentsModelTest, BillFiguresCountEachCaseWhereItBelongs)
{
    const billing::BillKpis k = DocumentsModel(*store, false).billKpis();
    // Unpaid: the overdue part-paid bill's 600 and the sent bill's 200; not the cancelled one's 400.
    EXPECT_DOUBLE_EQ(k.unpaid.rupees(), 800);
    // MN-2026-001 and MN-2026-005; the draft's 250 is not yet owed.
    EXPECT_EQ(k.unpaidCount, 2);
    // Received: 400 + the cancelled bill's 100 + the whole 300 of the paid bill without records.
    EXPECT_DOUBLE_EQ(k.received.rupees(), 800);
    // MN-2026-003 alone: the part-paid and the cancelled bill have money received but are not
    // settled.
    EXPECT_EQ(k.paidInFull, 1);
    // The same 600 is also part of the unpaid figure, so the two figures overlap and must not be
    // added up.
    EXPECT_DOUBLE_EQ(k.overdue.rupees(), 600);
    EXPECT_EQ(k.overdueCount, 1);
    EXPECT_EQ(k.drafts, 1);
}

TEST_F(DocumentsModelTest, EstimateFiguresCountAnExpiredOneAsPendingAndExpired)
{
    const billing::EstimateKpis k = DocumentsModel(*store, true).estimateKpis();
    // The expired estimate's 700 (7 at 100) plus the draft's 60.
    EXPECT_DOUBLE_EQ(k.pending.rupees(), 760);
    EXPECT_EQ(k.pendingCount, 2);
    EXPECT_EQ(k.accepted, 1);
    EXPECT_DOUBLE_EQ(k.acceptedTotal.rupees(), 150);
    EXPECT_EQ(k.converted, 1);
    // EST-2026-001, valid until 10 January, which is already among the two pending ones.
    EXPECT_EQ(k.expired, 1);
}

// Segments go by the status shown on the clock's day, not by the stored one: MN-2026-001 is stored
// as partial, yet it is listed under both Unpaid and Overdue. The cancelled bill appears under All
// but in none of the other segments tried here.
TEST_F(DocumentsModelTest, SegmentsListEachDocumentUnderItsShownStatusWhateverTheOtherFilters)
{
    const DocumentsModel bills(*store, false);
    const DocumentsModel estimates(*store, true);
    // Model, segment, expected count, and expected numbers with the newest document first.
    const QList<std::tuple<const DocumentsModel*, QString, int, QStringList>> cases{
        {&bills, "All", 5, {"MN-2026-005", "MN-2026-004", "MN-2026-003", "MN-2026-002", "MN-2026-001"}},
        {&bills, "Unpaid", 2, {"MN-2026-005", "MN-2026-001"}},
        {&bills, "Paid", 1, {"MN-2026-003"}},
        {&bills, "Overdue", 1, {"MN-2026-001"}},
        {&bills, "Draft", 1, {"MN-2026-004"}},
        {&estimates, "Sent", 0, {}},  // the sent estimate is shown as Expired
        {&estimates, "Expired", 1, {"EST-2026-001"}},
        {&estimates, "Accepted", 1, {"EST-2026-002"}},
        {&estimates, "Converted", 1, {"EST-2026-003"}},
        {&estimates, "Rejected", 0, {}},
    };
    // Each segment is tried twice: with filters that match nothing, where the count must hold
    // while the rows vanish, and with the segment alone, where the rows must agree with the count.
    for (const auto& [model, segment, count, listed] : cases) {
        // The counts ignore the search and the dates.
        DocumentFilters narrowed{
            .search = QStringLiteral("nothing like this"), .status = segment, .from = QDate(2030, 1, 1)};
        EXPECT_EQ(model->segmentCount(segment), count) << segment.toStdString();
        EXPECT_TRUE(model->rows(narrowed).isEmpty()) << segment.toStdString();
        EXPECT_EQ(numbers(model->rows(DocumentFilters{.status = segment})), listed) << segment.toStdString();
    }
}

TEST_F(DocumentsModelTest, DatesAndSearchNarrowTheRows)
{
    const DocumentsModel bills(*store, false);
    // The same day as from and to: that day only, up to 23:59:59.
    EXPECT_EQ(numbers(bills.rows({.from = QDate(2026, 1, 14), .to = QDate(2026, 1, 14)})), QStringList{"MN-2026-005"});
    // Both end days are included: the bills of 7 and 12 January are listed, those of the 6th and
    // the 14th are not.
    EXPECT_EQ(numbers(bills.rows({.from = QDate(2026, 1, 7), .to = QDate(2026, 1, 12)})),
              (QStringList{"MN-2026-004", "MN-2026-003"}));
    // An item name, in any case and with blanks around it, finds every document with that line.
    EXPECT_EQ(numbers(bills.rows({.search = QStringLiteral("  RICE ")})), (QStringList{"MN-2026-005", "MN-2026-001"}));
    // Number, party, notes and shown status are searched too.
    EXPECT_EQ(numbers(bills.rows({.search = QStringLiteral("friday")})), QStringList{"MN-2026-005"});
    // Found through the shown status, since the stored one is partial.
    EXPECT_EQ(numbers(bills.rows({.search = QStringLiteral("overdue")})), QStringList{"MN-2026-001"});
    // Search and segment apply together: a row has to satisfy both.
    EXPECT_EQ(numbers(bills.rows({.search = QStringLiteral("ravi"), .status = QStringLiteral("Draft")})),
              QStringList{"MN-2026-004"});
}

// An empty table has two causes, and the texts must tell them apart: a shop with no such documents
// is offered to create one, while filters that hide everything lead to advice to change them.
TEST_F(DocumentsModelTest, TheEmptyTableSaysWhyItIsEmpty)
{
    struct Case {
        bool estimates;
        // Whether the shop has any document of this kind before filtering; it decides between the
        // two groups of texts.
        bool hasDocuments;
        QString status;
        QString title;
        bool offersCreate;
    };
    for (const Case& c :
         {Case{false, false, "All", "No bills yet", true}, Case{true, false, "All", "No estimates yet", true},
          Case{false, true, "Paid", "No invoices in this category", false},
          Case{true, true, "All", "No estimates", false},
          Case{true, true, "Accepted", "No accepted estimates", false}}) {
        // A plain function of three values, so every case runs without changing the fixture's
        // records.
        const billing::EmptyListTexts texts = billing::emptyListTexts(c.estimates, c.hasDocuments, c.status);
        EXPECT_EQ(texts.title.shown(), c.title);
        EXPECT_EQ(texts.offersCreate, c.offersCreate) << c.title.toStdString();
        // The advice is the same for bills and estimates and for every status; only the title
        // varies.
        if (c.hasDocuments)
            EXPECT_EQ(texts.message.shown(), QStringLiteral("Try changing the search, status or date filters."));
    }
    EXPECT_EQ(billing::emptyListTexts(false, false, "All").message.shown(),
              QStringLiteral("Create your first bill to start collecting payments."));
}

TEST_F(DocumentsModelTest, RefusalsAndQuestionsNameTheDocument)
{
    EXPECT_EQ(testing_support::shown(billing::recordPaymentRefusal(*doc("MN-2026-002"))),
              QStringLiteral("MN-2026-002 has nothing left to collect."));  // cancelled with a balance
    // Marked as paid without any payment record, so its status alone has to settle the 300.
    EXPECT_EQ(testing_support::shown(billing::recordPaymentRefusal(*doc("MN-2026-003"))),
              QStringLiteral("MN-2026-003 has nothing left to collect."));
    // No value means no refusal: 600 of this bill can still be collected.
    EXPECT_EQ(testing_support::shown(billing::recordPaymentRefusal(*doc("MN-2026-001"))), std::nullopt);

    EXPECT_EQ(testing_support::shown(billing::convertRefusal(*doc("EST-2026-003"))),
              QStringLiteral("EST-2026-003 is already converted to a bill."));
    EXPECT_EQ(testing_support::shown(billing::convertRefusal(*doc("EST-2026-002"))), std::nullopt);
    // A copy, so the link set below does not reach the store's own estimate.
    DemoBill relinked = *doc("EST-2026-002");
    relinked.status = QStringLiteral("Draft");
    // The same estimate was convertible a moment ago; with the link set it is refused although its
    // status is Draft, so the refusal does not depend on the word Converted.
    relinked.convertedToId = doc("MN-2026-001")->id;
    EXPECT_EQ(testing_support::shown(billing::convertRefusal(relinked)),
              QStringLiteral("EST-2026-002 is already converted to a bill."));

    const ConfirmDialogRequest bill = billing::deleteConfirmation(*doc("MN-2026-004"));
    EXPECT_EQ(bill.title.shown(), QStringLiteral("Delete bill"));
    EXPECT_EQ(bill.message.shown(), QStringLiteral("Delete MN-2026-004? This cannot be undone."));
    EXPECT_EQ(bill.confirmLabel.shown(), QStringLiteral("Delete"));
    EXPECT_TRUE(bill.danger);
    // The kind of document changes the title, so an estimate is never announced as a bill.
    EXPECT_EQ(billing::deleteConfirmation(*doc("EST-2026-004")).title.shown(), QStringLiteral("Delete estimate"));
}

}  // namespace
}  // namespace billing_test
