// Declaring a defaulter: the draft's rules, the three steps and the declaration against the
// scripted service, failed uploads and retries included.
#include "features/defaulters/declare_draft.h"
#include "features/defaulters/declare_sheet.h"
#include "features/defaulters/defaulters.h"
#include "features/defaulters/mark_row.h"
#include "features/defaulters/report_banner.h"
#include "features/defaulters/severity_picker.h"

#include "defaulters_fixture.h"
#include "support/focus_look.h"
#include "support/scoped_language.h"
#include "support/shown_text.h"

#include "ui/app_stepper.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/ui_action.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

namespace defaulters_test {
namespace {

using namespace defaulters;
using testing_support::FakePart;

// Both checks return nothing for good input and a message for bad input. The amount has to be
// there and be a number above zero, while the days may be left out.
TEST(DeclareRules, AmountsAndDaysAreCheckedAsTyped)
{
    // Spaces around the number are tolerated, as " 99.99 " shows.
    for (const char* valid : {"1", "0.5", "12500", " 99.99 "})
        EXPECT_EQ(testing_support::shown(amountAboveZero(QString::fromLatin1(valid))), std::nullopt) << valid;
    // "." and "1.2.3" are not numbers, and "0.00" is one but is not above zero; all get the same
    // message.
    for (const char* invalid : {"", "0", ".", "1.2.3", "0.00", "abc"})
        EXPECT_EQ(testing_support::shown(amountAboveZero(QString::fromLatin1(invalid))),
                  QStringLiteral("Enter an amount above zero"))
            << invalid;
    // This is a null QString, while "" in the loop above gives an empty one that is not null; both
    // are refused alike.
    EXPECT_EQ(testing_support::shown(amountAboveZero(QString())), QStringLiteral("Enter an amount above zero"));

    // Empty passes because the days are optional, and 36500 is the last value allowed.
    for (const char* valid : {"", "0", "36500"})
        EXPECT_EQ(testing_support::shown(declareDaysValid(QString::fromLatin1(valid))), std::nullopt) << valid;
    // 36501 is one past the limit. The twenty nines do not fit a 64-bit integer, so a conversion
    // that overflows must be refused and not read as 0.
    for (const char* invalid : {"36501", "-1", "99999999999999999999"})
        EXPECT_EQ(testing_support::shown(declareDaysValid(QString::fromLatin1(invalid))),
                  QStringLiteral("Enter zero or more days"))
            << invalid;
}

TEST(DeclareRules, TheAmountAndDaysSuggestASeverity)
{
    struct Case {
        const char* amount;
        const char* days;
        const char* severity;
    };
    // Amounts step up at 2000 and 5000, days at 30, 60 and 90, and reaching the number is enough:
    // 29 days is Low, 30 is Medium. An empty or unreadable value adds nothing, so "abc" without
    // days stays Low.
    const QList<Case> cases{
        {"12500", "", "Critical"}, {"1999", "29", "Low"},     {"", "30", "Medium"},
        {"2000", "", "Medium"},    {"", "60", "High"},        {"5000", "", "High"},
        {"", "90", "Critical"},    {"9999.99", "89", "High"}, {"abc", "", "Low"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestedSeverity(QString::fromLatin1(c.amount), QString::fromLatin1(c.days)),
                  QLatin1String(c.severity))
            << c.amount << " / " << c.days;
}

class DeclareTest : public RegistryTest {};

// The balance is brought in as the amount text when the draft is made for a customer who owes. For
// k2 and k3 the field stays empty, so the amount has to be typed.
TEST_F(DeclareTest, APreselectedCustomerBringsItsBalanceOnlyWhenItOwes)
{
    EXPECT_EQ(DeclareDraft(store, QStringLiteral("k1")).amountText(), QStringLiteral("1235"));
    EXPECT_EQ(DeclareDraft(store, QStringLiteral("k2")).amountText(), QString());
    EXPECT_EQ(DeclareDraft(store, QStringLiteral("k3")).amountText(), QString());

    // Typed text is never replaced by another customer's balance.
    DeclareDraft draft(store, std::nullopt);
    // The order matters: the text is there before k1, whose balance would be 1235, is picked.
    draft.setAmountText(QStringLiteral("700"));
    draft.pick(QStringLiteral("k1"));
    EXPECT_EQ(draft.amountText(), QStringLiteral("700"));
}

// next() returns nothing when the draft moves on and a message when it stays. The suggestion keeps
// following the amount and days, while a severity chosen by hand is what is shown and stored.
TEST_F(DeclareTest, AChosenSeveritySurvivesAmountChangesAndNextStoresTheSuggestionOtherwise)
{
    DeclareDraft chosen(store, QStringLiteral("k1"));
    // This first next() only leaves the customer step; the second one, from the details step,
    // settles the severity.
    ASSERT_EQ(chosen.next(), std::nullopt);
    chosen.setSeverity(QStringLiteral("Low"));
    // 20000 alone suggests Critical, so the choice of Low and the suggestion now differ and the
    // checks can tell them apart.
    chosen.setAmountText(QStringLiteral("20000"));
    EXPECT_EQ(chosen.shownSeverity(), QStringLiteral("Low"));
    EXPECT_EQ(chosen.suggestion(), QStringLiteral("Critical"));
    ASSERT_EQ(chosen.next(), std::nullopt);
    EXPECT_EQ(chosen.severity(), QStringLiteral("Low"));

    DeclareDraft suggested(store, QStringLiteral("k1"));
    ASSERT_EQ(suggested.next(), std::nullopt);
    // k1's 1235 is below 2000 and would suggest Low by itself; 61 days is past the 60 mark, so
    // High can only come from the days.
    suggested.setDaysText(QStringLiteral("61"));
    ASSERT_EQ(suggested.next(), std::nullopt);
    EXPECT_EQ(suggested.severity(), QStringLiteral("High"));
    EXPECT_EQ(suggested.step(), DeclareDraft::confirmStep);

    // A draft without a customer cannot leave the first step. Once k3 is picked it moves on, but
    // the details step then holds it twice, first for the amount and then for the days.
    DeclareDraft stuck(store, std::nullopt);
    EXPECT_EQ(testing_support::shown(stuck.next()), QStringLiteral("Select a customer to continue."));
    stuck.pick(QStringLiteral("k3"));
    ASSERT_EQ(stuck.next(), std::nullopt);
    EXPECT_EQ(testing_support::shown(stuck.next()), QStringLiteral("Fix the highlighted fields."))
        << "no amount for a customer in advance";
    // The amount is now valid, so the refusal that follows is due to the days alone, one over the
    // limit.
    stuck.setAmountText(QStringLiteral("10"));
    stuck.setDaysText(QStringLiteral("36501"));
    EXPECT_EQ(testing_support::shown(stuck.next()), QStringLiteral("Fix the highlighted fields."));
    EXPECT_EQ(stuck.step(), DeclareDraft::detailsStep);
}

TEST_F(DeclareTest, NotesJoinTheReasonAndTheTrimmedDetails)
{
    // A new draft already has a reason, "Refuses to pay", so the notes are not empty even when
    // nothing was entered.
    DeclareDraft draft(store, QStringLiteral("k1"));
    // Details of spaces only trim to nothing, and then the ": " that would join them is left out
    // too.
    draft.setDetailsText(QStringLiteral("   "));
    EXPECT_EQ(draft.notes(), QStringLiteral("Refuses to pay"));
    draft.setReason(QStringLiteral("Gave bad cheque"));
    draft.setDetailsText(QStringLiteral("  paid half "));
    EXPECT_EQ(draft.notes(), QStringLiteral("Gave bad cheque: paid half"));
}

TEST_F(DeclareTest, AShopWithoutCustomersIsWarnedAndGetsNoSheet)
{
    // The store keeps the customers it has loaded until it is refreshed, so the empty list must be
    // served first and fetched before the sheet is asked for.
    serveList("/customers", "customers", {});
    runSync(store->refresh());
    runSync(showDeclareDefaulterSheet(&w.widget, store));
    EXPECT_FALSE(w.layer->hasOpenRoute());
    EXPECT_EQ(toastsOf(ToastTone::warning),
              QStringList{QStringLiteral("No customers: Add a customer before declaring a defaulter.")});
}

TEST_F(DeclareTest, TheCustomerStepSearchesAndNoticesAnActiveReport)
{
    start(showDeclareDefaulterSheet(&w.widget, store));
    DeclareSheetBody* body = openBody<DeclareSheetBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->customerRows().size(), 3) << "customers only";

    // The text typed leaves a single row, and the click on it shows that it is k2, the customer
    // with an active report.
    QTest::keyClicks(body->searchField()->editor(), QStringLiteral("98222 333"));
    ASSERT_EQ(body->customerRows().size(), 1);
    QTest::mouseClick(body->customerRows()[0], Qt::LeftButton);
    EXPECT_EQ(body->draft()->partyId(), QStringLiteral("k2"));
    // customerRows() hands out Interactive pointers, so this cast holds only while the rows are
    // MarkRow objects.
    EXPECT_TRUE(static_cast<MarkRow*>(body->customerRows()[0])->marked());
    // isHidden() reads the widget's own flag, where isVisible() would also depend on its parents
    // being on screen.
    EXPECT_FALSE(body->activeReportNotice()->isHidden());

    // Typed keys are added to what is in the field, so the earlier search has to be cleared first.
    body->searchField()->editor()->clear();
    QTest::keyClicks(body->searchField()->editor(), QStringLiteral("nobody"));
    EXPECT_TRUE(body->customerRows().isEmpty());
    EXPECT_FALSE(body->noMatches()->isHidden());
}

// Who owes whom is the one thing the list may not turn around: in Marathi a customer who owes
// the shop reads as money to receive, one who does not as a plain balance.
TEST_F(DeclareTest, InMarathiACustomerWhoOwesReadsAsMoneyToReceive)
{
    // Set before the sheet opens, so its captions are built in Marathi.
    testing_support::ScopedLanguage marathi(QStringLiteral("mr"));
    start(showDeclareDefaulterSheet(&w.widget, store));
    DeclareSheetBody* body = openBody<DeclareSheetBody>();
    ASSERT_NE(body, nullptr);
    // Finds the caption by object name within the customer's own row. A missing row or label gives
    // "no caption", which fails the comparison readably instead of following a null pointer.
    const auto caption = [body](const QString& id) {
        auto* row = body->findChild<QWidget*>(QStringLiteral("declareCustomer.") + id);
        auto* label = row ? row->findChild<QLabel*>(QStringLiteral("declareBalanceCaption")) : nullptr;
        return label ? label->text() : QStringLiteral("no caption");
    };
    EXPECT_EQ(caption(QStringLiteral("k1")), QStringLiteral("तुम्हाला येणे"));
    EXPECT_EQ(caption(QStringLiteral("k2")), QStringLiteral("शिल्लक"));
}

// Tab from the search goes through the customers listed, in their order, then to the sheet's
// buttons; after a search the rows found follow the search, and Space on one picks it. Opening
// the sheet shows no window of its own (a footer button shown before it had a parent did), which
// took the keyboard from the window.
TEST_F(DeclareTest, TabFromTheSearchReachesTheCustomersThenTheButtons)
{
    // Records the name of each top-level widget that gets a show event. It returns false so the
    // events still reach their receivers, and it checks isWidgetType() before the cast because an
    // application-wide filter sees objects of other kinds too.
    struct WindowsShown : QObject {
        QStringList names;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                names << o->objectName();
            return false;
        }
    } shown;
    // Installed just before the sheet opens and removed before the first assertion, so only the
    // opening is recorded and an early return cannot leave the filter in place.
    qApp->installEventFilter(&shown);
    start(showDeclareDefaulterSheet(&w.widget, store));
    DeclareSheetBody* body = openBody<DeclareSheetBody>();
    qApp->removeEventFilter(&shown);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(shown.names, QStringList());
    QWidget* search = body->searchField()->editor();
    // Walks the tab order anew on each call and joins the stops into one string, so a missing,
    // extra or misplaced stop shows up in one comparison.
    const auto stopsFromSearch = [&] {
        QStringList names;
        for (QWidget* stop : testing_support::tabWalk(search))
            names << testing_support::describeStop(stop);
        return names.join(" | ").toStdString();
    };
    EXPECT_EQ(stopsFromSearch(),
              "QLineEdit in declareSearch | declareCustomer.k1 | declareCustomer.k2 | declareCustomer.k3 | "
              "declareCancel | declareNext | AppIconButton in overlayHeader");

    QTest::keyClicks(search, QStringLiteral("98222 333"));
    const std::string found = "QLineEdit in declareSearch | declareCustomer.k2 | declareCancel | declareNext | "
                              "AppIconButton in overlayHeader";
    // The wait's result is not checked, because the comparison after it fails with both strings
    // printed.
    spinUntil([&] { return stopsFromSearch() == found; });  // the rows found are shown
    EXPECT_EQ(stopsFromSearch(), found);
    // One Tab from the search must land on k2's row, and Space goes to whichever widget then has
    // the focus.
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(body->draft()->partyId(), QStringLiteral("k2"));
}

// Enter or Space on a customer chooses it and leaves the keys on its row, now marked, so the row
// itself says which customer was chosen; another one moves the mark, not the keys.
TEST_F(DeclareTest, EnterOrSpaceOnACustomerMarksItsRowAndTheKeysStayThere)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Space");
        start(showDeclareDefaulterSheet(&w.widget, store));
        DeclareSheetBody* body = openBody<DeclareSheetBody>();
        ASSERT_NE(body, nullptr);
        // Kept to compare with the list after each key. The same pointers mean that choosing did
        // not rebuild the rows; a rebuild would destroy the row that holds the focus.
        const QList<Interactive*> rows = body->customerRows();
        ASSERT_EQ(rows.size(), 3);
        // Choosing 1 and then 2 shows that the second choice also takes the mark off the first.
        // Row 0 must stay unmarked throughout.
        for (int chosen : {1, 2}) {
            rows[chosen]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(rows[chosen], key);
            EXPECT_EQ(body->customerRows(), rows) << "the rows stay";
            EXPECT_EQ(QApplication::focusWidget(), rows[chosen]);
            for (int i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(static_cast<MarkRow*>(rows[i])->marked(), i == chosen) << i;
                // The mark must also reach assistive technology as the checked state, not just be
                // painted.
                EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[i])->state().checked, i == chosen) << i;
            }
        }
        // The next round opens a sheet of its own, so this one must be gone before openBody()
        // looks for it.
        closeAllOverlays(w);
    }
}

// Scripts a service that stores reports: a POST echoes the body with a new id, and a PUT echoes it
// with the id from its path. Tests compare `creates` with the requests received to tell a new
// report from an update.
class DeclarationTest : public RegistryTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp(), so the base one has to be called explicitly,
        // and before the handlers are added.
        RegistryTest::SetUp();
        serve("POST", QStringLiteral("/defaulters"), [this](const FakeRequest& request) {
            // The counter goes up first, so the first report gets remoteId(501), the id that the
            // PUT below and the evidence paths rely on.
            ++creates;
            QJsonObject saved = request.json();
            saved.insert(QStringLiteral("_id"), remoteId(500 + creates));
            return FakeResponse::ok(QJsonObject{{QStringLiteral("defaulter"), saved}});
        });
        const auto update = [](const FakeRequest& request) {
            QJsonObject saved = request.json();
            // The id is whatever follows the last slash of the path.
            saved.insert(QStringLiteral("_id"), request.path.section(u'/', -1));
            return FakeResponse::ok(QJsonObject{{QStringLiteral("defaulter"), saved}});
        };
        serve("PUT", QStringLiteral("/defaulters/") + remoteId(501), update);
    }

    // Opens the sheet for `partyId` and moves to the last step with an amount.
    DeclareSheetBody* openAtConfirm(const QString& partyId)
    {
        // The callback keeps the finished report in `declared`, which stays null until a
        // declaration goes through.
        start(showDeclareDefaulterSheet(&w.widget, store, partyId, [this](DefaulterPtr report) { declared = report; }));
        DeclareSheetBody* body = openBody<DeclareSheetBody>();
        if (!body)
            return nullptr;
        press(QStringLiteral("Next"));
        // A customer who owes has brought an amount already, such as k1's 1235, and it is kept;
        // 800 is typed only into an empty field, as the details step refuses to go on without one.
        if (body->amountField()->text().isEmpty())
            QTest::keyClicks(body->amountField()->editor(), QStringLiteral("800"));
        press(QStringLiteral("Next"));
        return body;
    }

    // Scripts the picker's answer, then attaches and waits for the pick to end. `size` is given
    // apart from the 16 bytes of content, so the limit can be tried without files of several
    // megabytes.
    void attach(DeclareSheetBody* body, const QString& name, qint64 size)
    {
        files().answer({{name, QByteArray(16, 'x'), size}});
        body->attachEvidence();
        spinUntil([&] { return !uiActionRunning(body, QStringLiteral("pick")); });
    }

    testing_support::ScriptedFilePicker& files() { return *doubles.files; }

    int creates = 0;
    DefaulterPtr declared;
};

// Ticking and then unticking shows that the button follows the box both ways, and that neither
// click sends anything.
TEST_F(DeclarationTest, DeclareIsEnabledOnlyWhileTheBoxIsTicked)
{
    DeclareSheetBody* body = openAtConfirm(QStringLiteral("k1"));
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->draft()->step(), DeclareDraft::confirmStep);
    AppButton* declare = overlayButton(QStringLiteral("Declare defaulter"));
    ASSERT_NE(declare, nullptr);
    EXPECT_FALSE(declare->isActionable());
    QTest::mouseClick(body->confirmBox(), Qt::LeftButton);
    EXPECT_TRUE(declare->isActionable());
    QTest::mouseClick(body->confirmBox(), Qt::LeftButton);
    EXPECT_FALSE(declare->isActionable());
    EXPECT_EQ(creates, 0);
}

TEST_F(DeclarationTest, FiveFilesOfAtMostFiveMegabytesAreTaken)
{
    DeclareSheetBody* body = openAtConfirm(QStringLiteral("k1"));
    ASSERT_NE(body, nullptr);
    // One byte over the limit is refused, while exact.png below, at the limit itself, is taken.
    attach(body, QStringLiteral("big.png"), kEvidenceMaxBytes + 1);
    EXPECT_TRUE(body->draft()->evidence().isEmpty());
    EXPECT_EQ(files().reads, 0) << "a file too large is never read";
    EXPECT_TRUE(toastsOf(ToastTone::error).contains(QStringLiteral("Choose an evidence file smaller than 5 MB.")));

    attach(body, QStringLiteral("exact.png"), kEvidenceMaxBytes);
    // Four more files join exact.png to make five.
    for (int i = 2; i <= 5; ++i)
        attach(body, QStringLiteral("chat%1.jpg").arg(i), 100);
    ASSERT_EQ(body->draft()->evidence().size(), 5);
    EXPECT_EQ(body->evidenceRows().size(), 5);
    // Called directly and not through attach(), because no picker should open and so no answer is
    // scripted.
    body->attachEvidence();
    EXPECT_TRUE(toastsOf(ToastTone::warning).contains(QStringLiteral("Limit reached: You can attach up to 5 files.")));
    // The six requests are big.png, exact.png and the four chat files.
    EXPECT_EQ(files().requests.size(), 6) << "the sixth was refused before the picker opened";

    // Removing one file frees a place, and the new file goes to the end of the list.
    body->draft()->removeEvidence(0);
    attach(body, QStringLiteral("another.pdf"), 100);
    EXPECT_EQ(body->draft()->evidence().size(), 5);
    EXPECT_EQ(body->draft()->evidence().last().fileName, QStringLiteral("another.pdf"));
}

// The report is created but its evidence is refused, so the draft keeps both the saved report and
// the files. Declaring again must then update that report with a PUT, even though the customer has
// changed, and upload the files again, not create a second report.
TEST_F(DeclarationTest, AFailedUploadThenARetryLeavesOneReportWithTheEvidenceOnTheConfirmedCustomer)
{
    // The first upload is refused and the second accepted; the path uses 501 because that is the
    // id of the first report created.
    server.onSequence(
        "POST", kApi + QStringLiteral("/defaulters/") + remoteId(501) + QStringLiteral("/evidence"),
        {FakeResponse::refuse(500, QStringLiteral("Unable to upload. Check your connection and try again.")),
         FakeResponse::ok(obj(R"({"evidence": ["/uploads/a.png"]})"))});
    DeclareSheetBody* body = openAtConfirm(QStringLiteral("k1"));
    ASSERT_NE(body, nullptr);
    attach(body, QStringLiteral("chat.png"), 100);
    attach(body, QStringLiteral("bill.pdf"), 100);
    QTest::mouseClick(body->confirmBox(), Qt::LeftButton);
    press(QStringLiteral("Declare defaulter"));
    ASSERT_TRUE(spinUntil([&] {
        return toastsOf(ToastTone::error)
            .contains(QStringLiteral("Unable to upload. Check your connection and try again."));
    }));
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(body->draft()->evidence().size(), 2) << "kept for the retry";
    ASSERT_NE(body->draft()->saved(), nullptr);

    // Back to the first step, another customer, and declare again.
    body->draft()->goTo(DeclareDraft::customerStep);
    // k3 brings no balance, yet both presses of Next go through because the amount from k1 is
    // still in the draft. The box is not clicked again either: its tick lasts through the change
    // of steps.
    body->draft()->pick(QStringLiteral("k3"));
    press(QStringLiteral("Next"));
    press(QStringLiteral("Next"));
    ASSERT_EQ(body->draft()->step(), DeclareDraft::confirmStep);
    EXPECT_EQ(body->reviewRows().first(), qMakePair(QStringLiteral("Customer"), QStringLiteral("Mohan Lal")));
    press(QStringLiteral("Declare defaulter"));
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));

    EXPECT_EQ(creates, 1) << "one report";
    // The update carries the customer picked for the retry, not k1, for whom the report was first
    // created.
    EXPECT_EQ(
        lastBody("PUT", QStringLiteral("/defaulters/") + remoteId(501)).value(QStringLiteral("customer")).toString(),
        QStringLiteral("k3"));
    const QList<FakeRequest> uploads =
        requestsTo(QStringLiteral("/defaulters/") + remoteId(501) + QStringLiteral("/evidence"));
    // One refused upload and one retry. This has to be an assertion that stops the test, since
    // last() below needs a list that is not empty.
    ASSERT_EQ(uploads.size(), 2);
    QStringList names;
    // Both files travel in a single request, as parts with the same field name and in the order
    // they were attached.
    for (const FakePart& part : uploads.last().parts) {
        EXPECT_EQ(part.name, QStringLiteral("evidence"));
        names.append(part.fileName);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("chat.png"), QStringLiteral("bill.pdf")}));
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->id, remoteId(501));
    EXPECT_TRUE(
        toastsOf(ToastTone::success).contains(QStringLiteral("Report filed: Defaulter report created successfully.")));
}

// Follows the values from the sheet into the request when only the box is touched: k1's balance as
// the amount, the draft's own reason as the notes.
TEST_F(DeclarationTest, TheSavedReportCarriesTheInput)
{
    DeclareSheetBody* body = openAtConfirm(QStringLiteral("k1"));
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->confirmBox(), Qt::LeftButton);
    press(QStringLiteral("Declare defaulter"));
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));
    const QJsonObject sent = lastBody("POST", QStringLiteral("/defaulters"));
    EXPECT_EQ(sent.value(QStringLiteral("customer")).toString(), QStringLiteral("k1"));
    EXPECT_EQ(sent.value(QStringLiteral("dueAmount")).toDouble(), 1235);
    EXPECT_EQ(sent.value(QStringLiteral("daysOverdue")).toInteger(), 0);
    // 1235 without days suggests Low, which Next stored; the service is sent it in lower case.
    EXPECT_EQ(sent.value(QStringLiteral("severity")).toString(), QStringLiteral("low"));
    EXPECT_EQ(sent.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    EXPECT_EQ(sent.value(QStringLiteral("notes")).toString(), QStringLiteral("Refuses to pay"));
    // Nothing was attached, so no upload request may follow the create.
    EXPECT_EQ(count("POST", QStringLiteral("/defaulters/") + remoteId(501) + QStringLiteral("/evidence")), 0);
}

}  // namespace
}  // namespace defaulters_test
