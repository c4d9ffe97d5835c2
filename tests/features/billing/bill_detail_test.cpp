// The bill detail sheet: what it offers and says per kind and status, and its flows against the
// scripted service.
#include "documents_fixture.h"

#include "features/billing/billing.h"
#include "features/billing/detail_parts.h"
#include "features/billing/detail_rules.h"
#include "state/billing_bill.h"
#include "shell/shell_composition.h"
#include "shell/workspace.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/empty_state.h"
#include "ui/side_sheet.h"
#include "ui/tr.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace billing_test {
namespace {

using billing::DetailAction;
using testing_support::spinUntil;
using testing_support::toastMessages;
using namespace std::chrono_literals;

// Checks what the bill detail offers and says, first as plain rules and then on an open sheet. The
// rule tests pass records straight to the functions that choose the buttons, the footer and the
// banner, and this helper builds such a record with a single line of quantity 1, so the rate is
// the line's amount. The sheet tests open a document by its number, press buttons found by object
// name, and compare the banner, the toasts and the request bodies with what is expected. Where a
// test edits the scripted records itself, it calls load() to bring the change into the store.
DemoBill document(bool estimate, const QString& status, double rate, double paid = 0)
{
    DemoBill d;
    d.id = QStringLiteral("d1");
    d.number = QStringLiteral("MN-2026-009");
    d.isEstimate = estimate;
    d.status = status;
    d.date = QDateTime(QDate(2026, 1, 3), QTime(9, 0));
    BillLine line;
    line.name = QStringLiteral("Rice");
    line.quantity = 1;
    line.rate = rate;
    d.lines.append(line);
    d.paidAmount = paid;
    return d;
}

// Adds the link to a bill but leaves the status alone, which gives an estimate whose status and
// link disagree. It works on its own copy.
DemoBill linked(DemoBill estimate)
{
    estimate.convertedToId = QStringLiteral("b00000000000000000000009");
    return estimate;
}

TEST(DetailRules, TheButtonsFollowTheKindAndTheStoredStatus)
{
    // Order matters here: the lists are compared element by element, so a moved button fails the
    // test as a missing one does.
    const QList<DetailAction> common{DetailAction::edit,    DetailAction::share,       DetailAction::printPreview,
                                     DetailAction::viewPdf, DetailAction::downloadPdf, DetailAction::duplicate};
    // Puts the status-dependent actions between the common ones and Delete, which stays last.
    auto with = [&](QList<DetailAction> extra) { return common + extra + QList<DetailAction>{DetailAction::delete_}; };
    struct Case {
        const char* name;
        DemoBill doc;
        QList<DetailAction> actions;
        bool convert;
        bool record;
    };
    // The stored status decides, not the amounts alone. The paid bill has a rate of 100 and a paid
    // amount of 0, yet it offers no payment, while the partial one with 40 of 100 paid does. The
    // two draft estimates have the same buttons and differ just in whether the footer converts.
    const QList<Case> cases{
        {"draft estimate", document(true, "Draft", 100),
         with({DetailAction::markSent, DetailAction::markAccepted, DetailAction::markRejected}), true, false},
        {"sent estimate", document(true, "Sent", 100), with({DetailAction::markAccepted, DetailAction::markRejected}),
         true, false},
        {"accepted estimate", document(true, "Accepted", 100),
         with({DetailAction::markSent, DetailAction::markRejected}), true, false},
        {"converted estimate", document(true, "Converted", 100), with({}), false, false},
        // Saved again as a draft it still names its bill: no second conversion.
        {"draft estimate that names its bill", linked(document(true, "Draft", 100)),
         with({DetailAction::markSent, DetailAction::markAccepted, DetailAction::markRejected}), false, false},
        {"zero-total bill", document(false, "Sent", 0), with({}), false, false},
        {"draft bill", document(false, "Draft", 100), with({DetailAction::markSent, DetailAction::markPaid}), false,
         true},
        {"partial bill", document(false, "Partial", 100, 40), with({DetailAction::markUnpaid, DetailAction::markPaid}),
         false, true},
        {"paid bill", document(false, "Paid", 100), with({DetailAction::markUnpaid}), false, false},
        // Mark as paid stays for a cancelled bill with a balance; the footer's payment does not.
        {"cancelled bill with a balance", document(false, "Cancelled", 100, 40),
         with({DetailAction::markUnpaid, DetailAction::markPaid}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(billing::detailActions(c.doc), c.actions) << c.name;
        EXPECT_EQ(billing::detailFooter(c.doc).convert, c.convert) << c.name;
        EXPECT_EQ(billing::detailFooter(c.doc).recordPayment, c.record) << c.name;
    }
}

using DetailTest = DocumentsTest;

TEST_F(DetailTest, TheBannerSaysWhatTheShownStatusMeans)
{
    // These are copies, so the edits below leave the store's own documents as they were loaded.
    DemoBill withDue = *doc("MN-2026-005");
    DemoBill partialInTime = *doc("MN-2026-001");
    // Moves the due date from 10/01 to 01/02. The expected texts put the test's current day after
    // 10/01 and not past 20/01, so this turns the overdue bill into one that is partially paid and
    // still in time.
    partialInTime.dueDate = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    DemoBill draft = *doc("MN-2026-004");
    DemoBill noDue = *doc("MN-2026-005");
    noDue.dueDate.reset();
    DemoBill paidWithPayments = *doc("MN-2026-001");
    // Changes the status and keeps the payments, so the banner takes its date from the last
    // payment, 06/01, and not from the bill.
    paidWithPayments.status = QStringLiteral("Paid");
    const QList<std::pair<DemoBill, QString>> cases{
        {*doc("MN-2026-001"), "Overdue: ₹600.00 by 10/01/2026. Payment pending."},  // part-paid and overdue
        {partialInTime, "Due: ₹600.00 by 01/02/2026. Partially paid."},
        {withDue, "Due: ₹200.00 by 20/01/2026. Payment pending."},
        {noDue, "Due: ₹200.00. Payment pending."},
        {*doc("MN-2026-002"), "Due: ₹400.00. Payment pending."},  // cancelled
        {draft, "Draft. Due ₹250.00 once sent"},
        {*doc("MN-2026-003"), "Payment received on 07/01/2026"},  // no payments: the bill date
        {paidWithPayments, "Payment received on 06/01/2026"},  // the last payment's date
        {*doc("EST-2026-001"), "This estimate has passed its validity date"},
        {*doc("EST-2026-002"), "Customer accepted this estimate. Convert it to a bill."},
        {*doc("EST-2026-003"), "This estimate was converted to a bill"},
        {*doc("EST-2026-004"), "Draft estimate. Not yet sent."},
        {document(true, "Sent", 10), "Estimate sent. Waiting for the customer."},
        {document(true, "Rejected", 10), "Customer rejected this estimate"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(billing::statusBanner(d).text.shown(), text)
            << d.number.toStdString() << " " << d.status.toStdString();
    // The tone is checked apart from the text: an overdue bill warns, a converted estimate does
    // not.
    EXPECT_EQ(billing::statusBanner(*doc("MN-2026-001")).tone, BadgeTone::danger);
    EXPECT_EQ(billing::statusBanner(*doc("EST-2026-003")).tone, BadgeTone::brand);
}

// Opens the sheet over a real main window. The helpers look in the last open route, so they follow
// whichever overlay is on top at the moment of the call and give null or an empty text when it
// lacks the widget.
class DetailSheet : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        window = std::make_unique<MainWindow>();
        // Owned by the window's widget and deleted with it.
        opener = new QWidget(&window->widget);
    }
    void TearDown() override
    {
        // Overlays close while their window still exists, and the window goes before the base
        // class tears down the store that the sheet reads.
        closeAllOverlays(*window);
        window.reset();
        DocumentsTest::TearDown();
    }

    // Gives null if the sheet has not appeared within a second, so callers assert on the result
    // before using it.
    QWidget* open(const QString& number)
    {
        // Started without waiting for the task to end, because the test has to act while the sheet
        // is open.
        QCoro::connect(billing::showBillDetail(opener, store, doc(number)), &window->widget, [] {});
        spinUntil([&] { return body() != nullptr; }, 1000ms);
        return body();
    }
    QWidget* body() const
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<QWidget*>(QStringLiteral("billDetail"));
    }
    // Searches the whole route and not just the body, so buttons placed outside the body, such as
    // those in a footer, are found too.
    AppButton* button(const char* name) const
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<AppButton*>(QString::fromLatin1(name));
    }
    QString bannerText() const
    {
        auto* banner = body() ? body()->findChild<billing::StatusBannerBox*>() : nullptr;
        // Visibility is judged relative to the body, so a banner the sheet has hidden reads as
        // empty even though the widget still exists.
        return banner && banner->isVisibleTo(body()) ? banner->text() : QString();
    }
    void press(AppButton* b)
    {
        // A failed assertion here returns from press() alone. The test itself runs on, and its
        // next wait or check fails as well.
        ASSERT_NE(b, nullptr);
        b->activate();
    }

    std::unique_ptr<MainWindow> window;
    QWidget* opener = nullptr;
};

// Saved before each line's CGST and SGST were rounded on their own: stored as 10.71, today's rows
// make 10.72. The detail and its print preview show the paisa as the round-off, as the PDF does.
TEST_F(DetailSheet, AStoredTotalThatDiffersFromTodaysRowsShowsTheDifferenceAsItsRoundOff)
{
    billRecords->append(obj(QStringLiteral(R"({"_id": "%1", "customer": "c1", "billNumber": "MN-2026-006",
        "status": "sent", "billDate": "2026-01-13T11:00:00", "gstAmount": 0.51, "totalAmount": 10.71, "roundOff": 0,
        "lineItems": [{"name": "Soap", "quantity": 1, "rate": 10.20, "gstRate": 5}]})")
                                .arg(billId(6))
                                .toUtf8()
                                .constData()));
    // The record was added to the service's list, and the store learns of it through this refresh.
    load();
    // The sheet and the print preview use the same object names for these labels, so one list
    // serves both.
    const QStringList names{"totalSubtotal", "totalCgst",  "totalSgst",
                            "totalRoundOff", "totalTotal", "documentAmountInWords"};
    // Half of the 5% on 10.20 is 0.255, which rounds to 0.26 for CGST and again for SGST. 10.20 +
    // 0.26 + 0.26 makes 10.72, and the stored 10.71 is reached with a round-off of -0.01.
    const QStringList expected{"₹10.20", "₹0.26", "₹0.26", "-₹0.01", "₹10.71", "Ten Rupees and Seventy One Paise Only"};
    const auto rowsIn = [&names](QWidget* where) {
        QStringList rows;
        for (const QString& name : names) {
            const auto* label = where ? where->findChild<QLabel*>(name) : nullptr;
            // A missing label becomes a visible entry, so the comparison shows which row is absent
            // instead of crashing on a null pointer.
            rows.append(label ? label->text() : QStringLiteral("<none>"));
        }
        return rows;
    };
    QWidget* detail = open(QStringLiteral("MN-2026-006"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(rowsIn(detail), expected);

    press(button("detailPrintPreview"));
    QWidget* printed = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // The preview opens as a route of its own, so the search follows the last route until the
        // preview is there.
        printed = window->layer->openRoutes().last()->findChild<QWidget*>(QStringLiteral("printPreview"));
        return printed != nullptr;
    }));
    EXPECT_EQ(rowsIn(printed), expected);
}

TEST_F(DetailSheet, AConvertedEstimateWhoseBillWasDeletedSaysSoAndOffersNoConvert)
{
    // The estimate keeps its converted status and its link while the bill it points to is gone, so
    // no number can be looked up.
    dropRecord(*billRecords, billId(5));
    load();
    ASSERT_NE(open("EST-2026-003"), nullptr);
    auto* number = body()->findChild<QLabel*>(QStringLiteral("detailConvertedNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("a deleted bill"));
    // Losing the bill does not reopen the estimate: it can be neither converted again nor marked
    // as sent, just deleted.
    EXPECT_EQ(button("detailConvert"), nullptr);
    EXPECT_EQ(button("detailMarkSent"), nullptr);
    EXPECT_NE(button("detailDelete"), nullptr);
}

TEST_F(DetailSheet, ADocumentDeletedElsewhereShowsNotFoundAndKeepsItsFooter)
{
    ASSERT_NE(open("MN-2026-001"), nullptr);
    // Shows that the sheet had the bill before it vanished, so the not-found state below comes
    // from the refresh and not from a failed opening.
    EXPECT_EQ(bannerText(), QStringLiteral("Overdue: ₹600.00 by 10/01/2026. Payment pending."));
    dropRecord(*billRecords, billId(1));
    // The refresh runs to its end before this returns, and the open sheet must already have
    // followed it.
    load();
    auto* notFound = body()->findChild<EmptyState*>(QStringLiteral("detailNotFound"));
    ASSERT_NE(notFound, nullptr);
    EXPECT_TRUE(notFound->isVisibleTo(body()));
    EXPECT_EQ(notFound->titleLabel()->english(), QStringLiteral("Document not found"));
    EXPECT_NE(button("detailRecordPayment"), nullptr);
}

TEST_F(DetailSheet, AFailedStatusChangeIsPutBackAndToldInAToast)
{
    // The refusal's message is what the toast has to repeat.
    serve("PUT", "/estimates/" + estimateId(4), FakeResponse::refuse(500, QStringLiteral("Estimate is locked")));
    ASSERT_NE(open("EST-2026-004"), nullptr);
    press(button("detailMarkAccepted"));
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Estimate is locked"});
    // The store is back at the old status, and the request body below proves that the change was
    // really sent and not stopped beforehand. The service is sent lower-case words, while the
    // store holds capitalised ones.
    EXPECT_EQ(doc("EST-2026-004")->status, QStringLiteral("Draft"));
    EXPECT_EQ(lastBody("PUT", "/estimates/" + estimateId(4)).value("status").toString(), QStringLiteral("accepted"));
    EXPECT_EQ(bannerText(), QStringLiteral("Draft estimate. Not yet sent."));
}

TEST_F(DetailSheet, MarkPaidSettlesTheBalanceAndMarkUnpaidClearsItAfterAsking)
{
    // Plays a service that accepts the change: it sends back the body it received with the id
    // added, so the answer agrees with what the sheet asked for.
    serve("PUT", "/bills/" + billId(1), [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", billId(1));
        return FakeResponse::ok(QJsonObject{{"bill", saved}});
    });
    ASSERT_NE(open("MN-2026-001"), nullptr);
    press(button("detailMarkPaid"));
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"MN-2026-001 has been marked as paid"});
    const QJsonObject paid = lastBody("PUT", "/bills/" + billId(1));
    EXPECT_EQ(paid.value("status").toString(), QStringLiteral("paid"));
    // The whole total: 400 already received plus the 600 still due.
    EXPECT_DOUBLE_EQ(paid.value("paidAmount").toDouble(), 1000);

    // The old success toast has to go, or the next wait for one would end at once and the checks
    // would read the first change.
    for (const ToastData& toast : AppToast::items())
        AppToast::dismiss(toast.id);
    press(button("detailMarkUnpaid"));
    AppButton* confirm = nullptr;
    // Marking as paid went through without a question. Marking as unpaid drops the recorded
    // amount, so nothing is sent until this is confirmed.
    ASSERT_TRUE(spinUntil([&] { return (confirm = topOverlayButton(window->layer, "Confirm")) != nullptr; }));
    confirm->activate();
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"MN-2026-001 has been marked as unpaid"});
    const QJsonObject unpaid = lastBody("PUT", "/bills/" + billId(1));
    // There is no stored word for unpaid here: the bill goes back to sent with nothing received.
    EXPECT_EQ(unpaid.value("status").toString(), QStringLiteral("sent"));
    EXPECT_DOUBLE_EQ(unpaid.value("paidAmount").toDouble(), 0);
}

TEST_F(DetailSheet, TheFirstClickAfterAToastAndEscCounts)
{
    serve("PUT", "/bills/" + billId(1), [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert("_id", billId(1));
        return FakeResponse::ok(QJsonObject{{"bill", saved}});
    });
    int pagePresses = 0;
    // Sits on the page itself, outside the sheet, to receive the click once the sheet has gone.
    auto* pageButton = new AppButton(u"Customers", AppButtonVariant::ghost, AppButtonSize::md, &window->widget);
    pageButton->setGeometry(10, 300, 120, 34);
    pageButton->setOnPressed([&] { ++pagePresses; });
    pageButton->show();
    ASSERT_NE(open("MN-2026-001"), nullptr);
    // The sheet has to finish sliding in first, because the click goes to a position and a moving
    // button would be missed.
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().last()->progress() >= 1.0; }));
    // As the pointer does it: through the window, which picks the widget under the pointer.
    QWindow* handle = window->widget.windowHandle();
    const auto clickAt = [handle, this](QWidget* w) {
        const QPoint at = w->mapTo(&window->widget, w->rect().center());
        QTest::mouseMove(handle, at);
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    };
    clickAt(button("detailMarkPaid"));
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }, 3000ms));
    // Sent to whatever holds the focus after the toast appeared, as a real key press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Looks for the route objects in the widget tree and not in the layer's list, so the click
    // waits until no closing route is left that could still catch it.
    ASSERT_TRUE(spinUntil([&] { return window->widget.findChildren<OverlayRoute*>().isEmpty(); }));
    clickAt(pageButton);
    // One click, one press: a click swallowed by a leftover overlay would leave this at 0.
    EXPECT_EQ(pagePresses, 1);
}

TEST_F(DetailSheet, DeletingClosesTheSheetAndTellsTheOpener)
{
    serve("DELETE", "/bills/" + billId(4), [this](const FakeRequest&) {
        // The record leaves the scripted list as well, so a refresh after the deletion cannot
        // bring the bill back.
        dropRecord(*billRecords, billId(4));
        return FakeResponse::ok();
    });
    ASSERT_NE(open("MN-2026-004"), nullptr);
    press(button("detailDelete"));
    AppButton* confirm = nullptr;
    // The confirmation's Delete, over the sheet, not the sheet's own.
    ASSERT_TRUE(spinUntil([&] {
        return window->layer->openRoutes().size() == 2 &&
            (confirm = topOverlayButton(window->layer, "Delete")) != nullptr;
    }));
    confirm->activate();
    // Confirming has to close both routes, the question and the sheet beneath it.
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().isEmpty(); }, 3000ms));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"MN-2026-004 removed"});
    EXPECT_EQ(AppToast::items().last().title.shown(), QStringLiteral("Deleted"));
    EXPECT_EQ(billWithNumber("MN-2026-004"), nullptr);
}

TEST_F(DetailSheet, ConvertingOpensTheNewBillsSheet)
{
    const QString newId = billId(9);
    // Plays both halves of a conversion: a new draft bill is added, and the estimate is marked as
    // converted and linked to it. A refresh then sees the same state as the answer describes.
    serve("POST", "/estimates/" + estimateId(2) + "/convert", [this, newId](const FakeRequest&) {
        const QJsonObject bill{
            {"_id", newId},
            {"customer", "c2"},
            {"billNumber", "MN-2026-006"},
            {"status", "draft"},
            {"billDate", "2026-01-15T10:00:00"},
            {"lineItems", QJsonArray{QJsonObject{{"name", "Sand"}, {"quantity", 1}, {"rate", 150}}}}};
        billRecords->append(bill);
        for (qsizetype i = 0; i < estimateRecords->size(); ++i) {
            // toObject() gives a copy, so the edited object is written back into the array below.
            QJsonObject e = (*estimateRecords)[i].toObject();
            if (e.value("_id").toString() == estimateId(2)) {
                e.insert("status", "converted");
                e.insert("convertedBill", newId);
                (*estimateRecords)[i] = e;
            }
        }
        return FakeResponse::ok(QJsonObject{{"bill", bill}});
    });
    ASSERT_NE(open("EST-2026-002"), nullptr);
    press(button("detailConvert"));
    AppButton* confirm = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (confirm = topOverlayButton(window->layer, "Convert")) != nullptr; }));
    confirm->activate();
    // The one line of 1 at 150 gives this text, which tells the new bill's sheet from the accepted
    // estimate's.
    ASSERT_TRUE(spinUntil([&] { return bannerText() == QStringLiteral("Draft. Due ₹150.00 once sent"); }, 3000ms))
        << bannerText().toStdString();
    // The bill's sheet takes the place of the estimate's and does not pile up on it.
    EXPECT_EQ(window->layer->openRoutes().size(), 1);
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"Estimate converted to bill MN-2026-006"});
    EXPECT_EQ(count("POST", "/estimates/" + estimateId(2) + "/convert"), 1);
}

TEST_F(DetailSheet, TheWorkspaceOpensItForABillFoundElsewhereAndBuildsBothLists)
{
    const RecordSheets sheets = workspaceRecordSheets();
    // The entry is a callable that may be empty, so it is checked before the call.
    ASSERT_TRUE(sheets.billDetail);
    sheets.billDetail(opener, store, doc("MN-2026-005"));
    ASSERT_TRUE(spinUntil([&] { return body() != nullptr; }));
    EXPECT_EQ(bannerText(), QStringLiteral("Due: ₹200.00 by 20/01/2026. Payment pending."));

    WorkspaceContext context;
    context.store = store;
    // Builds each list through the shell's composition and looks for its root by object name,
    // which shows that the section is wired to the right page.
    for (const auto& [section, name] :
         {std::pair{Section::bills, "section-bills"}, std::pair{Section::estimates, "section-estimates"}}) {
        const SectionView view = shellComposition().sectionView(section, opener, context);
        ASSERT_NE(view.widget, nullptr);
        EXPECT_NE(view.widget->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

}  // namespace
}  // namespace billing_test
