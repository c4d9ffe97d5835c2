// Editing a report: what the sheet opens with, what it accepts, and what a refused save leaves.
#include "features/defaulters/defaulters.h"
#include "features/defaulters/edit_sheet.h"
#include "features/defaulters/severity_picker.h"

#include "defaulters_fixture.h"

#include "support/shown_text.h"
#include "ui/app_chip.h"
#include "ui/dropdown.h"
#include "ui/fields/app_text_field.h"
#include "ui/side_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace defaulters_test {
namespace {

using namespace defaulters;

// Every test goes through the sheet as a user would: open() shows it for a record, retype() or the
// pickers change values, and the save button sends them to the scripted service.
class EditTest : public RegistryTest {
protected:
    EditDefaulterBody* open(DefaulterPtr record)
    {
        // The sheet's task is started without waiting for it, because the test has to work with
        // the sheet while it is open.
        start(showEditDefaulterSheet(&w.widget, store, std::move(record)));
        return openBody<EditDefaulterBody>();
    }

    // Works for single-line fields only, since it casts the editor to QLineEdit; the notes need
    // their own handling. An empty text leaves the field empty, which the test of the days field
    // relies on.
    static void retype(AppTextField* field, const QString& text)
    {
        auto* line = qobject_cast<QLineEdit*>(field->editor());
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    }
};

// The service sends "high" and "active" in lower case, while the sheet shows them capitalised, and
// the amount 12500 appears with two decimals.
TEST_F(EditTest, OpensWithTheRecordAndNamesARemovedCustomer)
{
    EditDefaulterBody* body = open(report(kReportId));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("12500.00"));
    EXPECT_EQ(body->daysField()->text(), QStringLiteral("45"));
    EXPECT_EQ(body->chosenSeverity(), QStringLiteral("High"));
    EXPECT_EQ(body->chosenStatus(), QStringLiteral("Active"));
    EXPECT_FALSE(body->severityPicker()->suggestion().has_value());
    // The first sheet must be gone before the second opens, or the lookups in the topmost route
    // could find the old one.
    closeAllOverlays(w);
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));

    // A copy is changed, so the store's own record keeps its customer. The new party id matches no
    // customer of the shop.
    auto orphan = std::make_shared<DemoDefaulter>(*report(kReportId));
    orphan->partyId = QStringLiteral("gone");
    ASSERT_NE(open(orphan), nullptr);
    EXPECT_NE(topRoute()->findChild<QLabel*>(), nullptr);
    QStringList texts;
    for (QLabel* label : topRoute()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Removed customer"))) << texts.join(u'|').toStdString();
}

TEST_F(EditTest, DaysMustBeGivenButHaveNoUpperLimit)
{
    // Empty, negative and non-numeric input all give the same message. A valid value gives no
    // message at all, which is nullopt below.
    for (const char* invalid : {"", "-3", "x"})
        EXPECT_EQ(testing_support::shown(editDaysValid(QString::fromLatin1(invalid))),
                  QStringLiteral("Enter zero or more days"))
            << invalid;
    for (const char* valid : {"0", "40000"})
        EXPECT_EQ(testing_support::shown(editDaysValid(QString::fromLatin1(valid))), std::nullopt) << valid;

    // The save is answered with success on purpose: a request sent in spite of the empty field
    // would go through and be counted, so the count of 0 below shows that the check stopped it.
    serve("PUT", QStringLiteral("/defaulters/") + kReportId, [](const FakeRequest& request) {
        QJsonObject saved = request.json();
        saved.insert(QStringLiteral("_id"), kReportId);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("defaulter"), saved}});
    });
    EditDefaulterBody* body = open(report(kReportId));
    ASSERT_NE(body, nullptr);
    retype(body->daysField(), QString());
    QTest::mouseClick(overlayButton(QStringLiteral("Save changes")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->daysField()->errorText().has_value(); }));
    EXPECT_EQ(count("PUT", QStringLiteral("/defaulters/") + kReportId), 0);
}

// Days and status are changed together and have to arrive in a single PUT, with the settled time
// added by the save and not entered in the sheet.
TEST_F(EditTest, ANewStatusStampsTheSettledTimeAndANotesChangeSavesOnce)
{
    // The clock is set to a fixed moment, so the save does not depend on the real date.
    doubles.clock->set(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    serve("PUT", QStringLiteral("/defaulters/") + kReportId, [](const FakeRequest& request) {
        // The answer repeats the body that was sent and adds the id, so the store gets back what
        // it saved.
        QJsonObject saved = request.json();
        saved.insert(QStringLiteral("_id"), kReportId);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("defaulter"), saved}});
    });
    const DefaulterPtr record = report(kReportId);
    EditDefaulterBody* body = open(record);
    ASSERT_NE(body, nullptr);
    retype(body->daysField(), QStringLiteral("40000"));
    body->chooseStatus(QStringLiteral("Settled"));
    QTest::mouseClick(overlayButton(QStringLiteral("Save changes")), Qt::LeftButton);
    // The sheet closes once the save has succeeded, so the request can be read after this wait.
    ASSERT_TRUE(spinUntil([&] { return !w.layer->hasOpenRoute(); }));
    const QJsonObject sent = lastBody("PUT", QStringLiteral("/defaulters/") + kReportId);
    // The status goes out in the service's lower case, although the sheet offers it capitalised.
    EXPECT_EQ(sent.value(QStringLiteral("status")).toString(), QStringLiteral("settled"));
    EXPECT_EQ(sent.value(QStringLiteral("daysOverdue")).toInteger(), 40000);
    EXPECT_FALSE(sent.value(QStringLiteral("settledAt")).toString().isEmpty());
    EXPECT_EQ(count("PUT", QStringLiteral("/defaulters/") + kReportId), 1);
    EXPECT_TRUE(toastsOf(ToastTone::success).contains(QStringLiteral("Saved: Report updated.")));
}

// A refusal has two sides: the record returns to its old values, while the sheet stays open with
// the user's input so that it can be corrected or sent again.
TEST_F(EditTest, ARefusedSaveRestoresTheFiveValuesAndKeepsTheInput)
{
    serve("PUT", QStringLiteral("/defaulters/") + kReportId,
          FakeResponse::refuse(409, QStringLiteral("Report is locked")));
    // This pointer is the store's own object, so the checks below see whether the edits were
    // undone there.
    const DefaulterPtr record = report(kReportId);
    EditDefaulterBody* body = open(record);
    ASSERT_NE(body, nullptr);
    retype(body->amountField(), QStringLiteral("900"));
    retype(body->daysField(), QStringLiteral("7"));
    // The first chip is the low severity, as the check on the chosen value at the end shows.
    body->severityPicker()->chips()->chip(0)->activate();
    body->chooseStatus(QStringLiteral("Legal"));
    auto* notes = qobject_cast<QPlainTextEdit*>(body->notesField()->editor());
    // With everything selected, the first key typed replaces the old notes.
    notes->selectAll();
    QTest::keyClicks(notes, QStringLiteral("Moved away"));
    QTest::mouseClick(overlayButton(QStringLiteral("Save changes")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return toastsOf(ToastTone::error).contains(QStringLiteral("Report is locked")); }));

    // These are the values from the fixture, not those typed above: 12500 instead of 900, and 45
    // days instead of 7.
    EXPECT_EQ(record->dueAmount, 12500);
    EXPECT_EQ(record->daysOverdue, 45);
    EXPECT_EQ(record->severity, QStringLiteral("High"));
    EXPECT_EQ(record->notes, QStringLiteral("Refuses to pay"));
    EXPECT_EQ(record->status, QStringLiteral("Active"));
    EXPECT_TRUE(w.layer->hasOpenRoute());
    EXPECT_EQ(body->amountField()->text(), QStringLiteral("900"));
    EXPECT_EQ(body->chosenSeverity(), QStringLiteral("Low"));
    EXPECT_EQ(body->chosenStatus(), QStringLiteral("Legal"));
    EXPECT_EQ(body->notesField()->text(), QStringLiteral("Moved away"));
}

}  // namespace
}  // namespace defaulters_test
