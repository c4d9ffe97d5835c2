// The report detail: what it shows of a report, the actions of each status, the evidence
// limits and removals, and the quick actions, against the scripted service.
#include "registry_fixture.h"

#include "features/defaulters/defaulter_detail.h"
#include "features/defaulters/defaulter_detail_body.h"
#include "features/defaulters/defaulter_detail_model.h"
#include "features/defaulters/remind_dialog.h"
#include "state/defaulter_meta.h"
#include "ui/fields/app_text_field.h"
#include "support/scripted_file_picker.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/empty_state.h"
#include "ui/status_badge.h"
#include "state/json_values.h"
#include "ui/tr.h"

#include <QLabel>

namespace registry_test {
namespace {

using defaulters::DefaulterDetailBody;
using testing_support::ScriptedFile;

// Drives the detail sheet against lists held in the fixture. The handlers change those lists as
// the service would, so a test checks both what the sheet shows and what the service now holds.
// Requests and callbacks are recorded in the fields at the end, in the order they arrive.
class DefaulterDetailTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores", "9876500001", 4500)};
        reports = QJsonArray{report(1, "c1", 12000, "active", "medium", 40, "Refuses to pay")};
        // Each position is a path of its own, and only 0 to 2 are served here. A test that removes
        // a file at position 3 or later needs another route.
        serve("DELETE", "/defaulters/" + remoteId(1) + "/evidence/0", evidenceDelete(0));
        serve("DELETE", "/defaulters/" + remoteId(1) + "/evidence/1", evidenceDelete(1));
        serve("DELETE", "/defaulters/" + remoteId(1) + "/evidence/2", evidenceDelete(2));
        // The upload is only recorded. The stored report does not gain the file, so the evidence
        // list stays as it was after a successful upload.
        serve("POST", "/defaulters/" + remoteId(1) + "/evidence", [this](const FakeRequest& request) {
            uploads.append(request);
            return FakeResponse::ok(QJsonObject());
        });
    }

    // Builds the handler for one evidence position. The position is captured by value because the
    // handler runs long after this call has returned; the fixture itself is captured by pointer.
    FakeHttpServer::Handler evidenceDelete(int position)
    {
        return [this, position](const FakeRequest&) {
            removedPositions.append(position);
            // toObject() and toArray() return copies, so the shortened array has to go back into
            // the object and the object back into the list. Without both writes the next read
            // would still show the removed file.
            QJsonObject first = reports[0].toObject();
            QJsonArray files = first.value("evidence").toArray();
            files.removeAt(position);
            first.insert("evidence", files);
            reports[0] = first;
            return FakeResponse::ok(QJsonObject());
        };
    }

    // Replaces the whole list with this one report and reloads. It works before the sheet opens or
    // while it is open; in the second case the sheet catches up later, so the caller has to wait
    // for the change.
    void setReport(const QJsonObject& stored)
    {
        reports = QJsonArray{stored};
        reload();
    }

    // Changes only the evidence of the first report and keeps its other fields. There must be a
    // report in the list already.
    void setEvidence(const QStringList& files)
    {
        QJsonObject first = reports[0].toObject();
        first.insert("evidence", QJsonArray::fromStringList(files));
        setReport(first);
    }

    // Reloads first, so that the sheet starts from the lists the test has just set. The coroutine
    // is only connected to the window, with an empty continuation, and not awaited, so the test
    // can act while the sheet is open. Callers check the result for null before they use it.
    DefaulterDetailBody* open(const QString& id = remoteId(1))
    {
        reload();
        QCoro::connect(defaulters::showDefaulterDetail(&w.widget, store, id,
                                                       [this](const QString& partyId) {
                                                           // Whether a route is still open is noted at the
                                                           // moment of the callback. Looked at after the click,
                                                           // the sheet would be gone in either order and the
                                                           // test could not tell which came first.
                                                           ledgerOpenedWithSheetOpen.append(
                                                               !w.layer->openRoutes().isEmpty());
                                                           ledgers.append(partyId);
                                                       }),
                       &w.widget, [] {});
        return openBody<DefaulterDetailBody>();
    }

    // Each reminder made is answered with the next id from 41 on and counted in `created`; the path
    // that sends the first.
    QString serveReminders(int& created)
    {
        // The counter is the caller's local variable, held by reference, so it must live as long
        // as requests can arrive. It is raised before the id is made: the first request turns 0
        // into 1 and is answered with remoteId(41).
        serve("POST", "/reminders", [&created](const FakeRequest&) {
            ++created;
            return FakeResponse::ok(QJsonObject{{"reminder", QJsonObject{{"_id", remoteId(40 + created)}}}});
        });
        // Fixed to the first reminder. If a retry wrongly created a second one, its id would be
        // remoteId(42) and its delivery would not reach this path.
        return "/reminders/" + remoteId(41) + "/send";
    }

    // Reads the fact rows as "label=value" in the order shown, such as "Phone=9876500001". The
    // label is the row's first Tr, taken in English; the value is the text as displayed. Rows are
    // looked up anew at each call, so the result follows a changed report.
    static QStringList shownFacts(DefaulterDetailBody* body)
    {
        QStringList facts;
        for (QWidget* row : body->content()->findChildren<QWidget*>(QStringLiteral("defaulterFact"))) {
            const auto labels = row->findChildren<Tr*>();
            const auto* value = row->findChild<QLabel*>(QStringLiteral("defaulterFactValue"));
            facts.append(labels.first()->english() + "=" + value->text());
        }
        return facts;
    }

    // Evidence uploads that reached the service; a file refused by the sheet leaves no entry.
    QList<FakeRequest> uploads;
    // Positions the service was asked to delete, oldest first.
    QList<int> removedPositions;
    // Party ids handed to the ledger callback.
    QStringList ledgers;
    // Runs parallel to ledgers: true where a route was still open when the callback came.
    QList<bool> ledgerOpenedWithSheetOpen;
};

TEST_F(DefaulterDetailTest, AnUnknownIdShowsNotFound)
{
    // Only report 1 is in the list, so id 99 matches nothing. The empty state is then the content
    // itself, not a child of it, which is why the content is cast below.
    DefaulterDetailBody* body = open(remoteId(99));
    ASSERT_NE(body, nullptr);
    auto* empty = qobject_cast<EmptyState*>(body->content());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->english(), "Defaulter not found");
    EXPECT_EQ(empty->messageLabel()->english(), "This report may have been deleted.");
}

TEST_F(DefaulterDetailTest, TheSummaryListsTheFactsAndNotesOnlyWhenThereAreAny)
{
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // The balance comes from the customer, 4500, and not from the 12000 due on the report.
    EXPECT_EQ(shownFacts(body),
              (QStringList{"Phone=9876500001", "Declared on=01/03/2026", "Reminders sent=0",
                           "Current ledger balance=₹4,500", "Notes=Refuses to pay"}));
    // Built without the note, so the Notes row goes and five facts become four. The reminder time
    // set next is enough to turn "Reminders sent" from 0 into 1 and to add a second event.
    QJsonObject plain = report(1, "c1", 12000, "active", "medium", 40);
    plain.insert("lastReminderAt", "2026-03-05T10:00:00.000Z");
    setReport(plain);
    // The sheet redraws some time after the reload, so the row count is awaited before single rows
    // are read by index.
    ASSERT_TRUE(spinUntil([&] { return shownFacts(body).size() == 4; }));
    EXPECT_EQ(shownFacts(body).last(), "Current ledger balance=₹4,500");
    EXPECT_EQ(shownFacts(body)[2], "Reminders sent=1");
    // Only the last row goes without a divider.
    const auto rows = body->content()->findChildren<QWidget*>(QStringLiteral("defaulterFact"));
    // The divider is the second item in a row's layout: one item means no divider, two mean there
    // is one.
    EXPECT_EQ(rows.last()->layout()->count(), 1);
    EXPECT_EQ(rows.first()->layout()->count(), 2);
    QStringList events;
    for (Tr* title : body->content()->findChildren<Tr*>(QStringLiteral("defaulterEventTitle")))
        events.append(title->english());
    EXPECT_EQ(events, (QStringList{"Defaulter declared", "Payment reminder recorded"}));
}

TEST_F(DefaulterDetailTest, AReportWhosePartyIsGoneShowsItAsUnknown)
{
    // The only customer is c1, so the party "gone" cannot be found. The header then has a fallback
    // name and no phone label at all, while the phone fact stays with a text of its own and the
    // balance reads as zero.
    reports = QJsonArray{report(1, "gone", 500, "active", "low")};
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->content()->findChild<QLabel*>(QStringLiteral("defaulterName"))->text(), "Unknown customer");
    EXPECT_EQ(body->content()->findChild<QLabel*>(QStringLiteral("defaulterPhone")), nullptr);
    EXPECT_EQ(shownFacts(body).first(), "Phone=Not available");
    EXPECT_TRUE(shownFacts(body).contains("Current ledger balance=₹0"));
}

TEST_F(DefaulterDetailTest, EachStatusOffersItsActions)
{
    // The hidden lists matter as much as the shown ones, since an action left over from the status
    // before would otherwise pass. "on_hold" covers a status outside the other three: its header
    // is "Active", not "Active defaulter", and it can be resolved but not moved to legal action.
    const struct {
        const char* status;
        const char* header;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {"active",
         "Active defaulter",
         {"Mark as resolved", "Move to legal action", "Delete report"},
         {"Reopen report"}},
        {"legal", "Legal action", {"Mark as resolved", "Delete report"}, {"Move to legal action", "Reopen report"}},
        {"settled", "Resolved", {"Reopen report", "Delete report"}, {"Mark as resolved", "Move to legal action"}},
        {"on_hold", "Active", {"Mark as resolved", "Delete report"}, {"Move to legal action", "Reopen report"}},
    };
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // One sheet stays open for all the cases, so each also tests the change from the status before
    // it, for example from "Legal action" to "Resolved".
    for (const auto& c : cases) {
        setReport(report(1, "c1", 100, QString::fromUtf8(c.status), "low"));
        // The actions follow the report a turn later: wait for them, not for a time.
        spinUntil([&] {
            // The report held by the sheet has its status in title form, so the raw word from the
            // table is converted before the two are compared.
            if (!body->report() || body->report()->status != json::title(QString::fromUtf8(c.status)))
                return false;
            for (const QString& label : c.shown) {
                if (!body->button(label))
                    return false;
            }
            for (const QString& label : c.hidden) {
                if (body->button(label))
                    return false;
            }
            return body->content()->findChild<StatusBadge*>(QStringLiteral("defaulterStatus"))->shownText() == c.header;
        });
        // The result of the wait is not asserted. When it runs out of time, these expectations
        // fail instead and name the status and the label that are wrong.
        EXPECT_EQ(body->content()->findChild<StatusBadge*>(QStringLiteral("defaulterStatus"))->shownText(), c.header)
            << c.status;
        for (const QString& label : c.shown)
            EXPECT_NE(body->button(label), nullptr) << c.status << " " << label.toStdString();
        for (const QString& label : c.hidden)
            EXPECT_EQ(body->button(label), nullptr) << c.status << " " << label.toStdString();
    }
}

TEST(DefaulterDetailRules, RiskDotsAndTonesFollowTheSeverity)
{
    // Critical and High look the same, with three dots in the danger tone. A severity outside the
    // known words, here "Unrated", is drawn like Low.
    const struct {
        const char* severity;
        int dots;
        BadgeTone tone;
    } cases[] = {
        {"Critical", 3, BadgeTone::danger}, {"High", 3, BadgeTone::danger},     {"Medium", 2, BadgeTone::warning},
        {"Low", 1, BadgeTone::success},     {"Unrated", 1, BadgeTone::success},
    };
    for (const auto& c : cases) {
        defaulters::RiskStrip strip(QString::fromUtf8(c.severity));
        EXPECT_EQ(strip.filledDots(), c.dots) << c.severity;
        EXPECT_EQ(strip.tone(), c.tone) << c.severity;
    }
}

TEST_F(DefaulterDetailTest, FiveFilesRefuseAnotherBeforeThePickerOpens)
{
    // Five files are the limit, so the warning comes at once and the picker records no request.
    setEvidence({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    body->attach();
    EXPECT_EQ(toasts(ToastTone::warning), QStringList{"You can attach up to 5 files."});
    EXPECT_TRUE(doubles.files->requests.isEmpty());

    setEvidence({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    // The new list has to arrive in the shared DefaulterMeta first. An attach() made too early
    // could still be judged against the five files from before.
    ASSERT_TRUE(spinUntil([&] { return DefaulterMeta::instance().of(remoteId(1)).evidence.size() == 4; }));
    body->attach();
    // With four files there is room for one more, so the picker is asked, and asked only for the
    // types accepted as evidence.
    ASSERT_TRUE(spinUntil([&] { return doubles.files->requests.size() == 1; }));
    EXPECT_EQ(doubles.files->requests[0].extensions, (QStringList{"jpg", "jpeg", "png", "webp", "pdf"}));
}

TEST_F(DefaulterDetailTest, AFileIsCheckedForSizeBeforeItIsReadAndUploaded)
{
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // The limit is 5 × 1024 × 1024 = 5,242,880 bytes, and this file claims one byte more. Its
    // content is a single byte, so only the size reported by the picker can cause the refusal;
    // zero reads show that the content was never loaded.
    doubles.files->answer({ScriptedFile{.name = "big.png", .bytes = "x", .size = 5'242'881}});
    body->attach();
    ASSERT_TRUE(spinUntil([] { return !toasts(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toasts(ToastTone::error), QStringList{"Choose an evidence file smaller than 5 MB."});
    EXPECT_EQ(doubles.files->reads, 0);
    EXPECT_TRUE(uploads.isEmpty());

    // Exactly 5,242,880 bytes is still accepted, which fixes the limit as inclusive.
    doubles.files->answer({ScriptedFile{.name = "ok.pdf", .bytes = QByteArray(16, 'p'), .size = 5'242'880}});
    body->attach();
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::success).contains("Evidence uploaded."); }));
    ASSERT_EQ(uploads.size(), 1);
    ASSERT_EQ(uploads[0].parts.size(), 1);
    EXPECT_EQ(uploads[0].parts[0].name, "evidence");
    EXPECT_EQ(uploads[0].parts[0].fileName, "ok.pdf");
}

TEST_F(DefaulterDetailTest, RemovingAFileSendsItsPositionInTheFreshList)
{
    setEvidence({"one.jpg", "two.jpg", "three.jpg"});
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // Looked up at each use, because the buttons change with the list; a kept pointer could belong
    // to a row that is gone.
    auto removeButtons = [&] {
        return body->content()->findChildren<AppIconButton*>(QStringLiteral("defaulterEvidenceRemove"));
    };
    ASSERT_EQ(removeButtons().size(), 3);
    QTest::mouseClick(removeButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return removedPositions.size() == 1; }));
    EXPECT_EQ(removedPositions, QList<int>{1});
    ASSERT_TRUE(spinUntil([&] { return removeButtons().size() == 2; }));

    // Another device removed "one.jpg" meanwhile: "three.jpg" is now at position 0.
    QJsonObject first = reports[0].toObject();
    // The service's list changes without a reload, so the sheet still shows "one.jpg" and
    // "three.jpg" and has a second button to press.
    first.insert("evidence", QJsonArray{"three.jpg"});
    reports[0] = first;
    // This button stands at position 1 on screen, but its file is at 0 in the fresh list. Sending
    // the position on screen would ask for a file that is not there, or in a longer list delete
    // the wrong one.
    QTest::mouseClick(removeButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return removedPositions.size() == 2; }));
    EXPECT_EQ(removedPositions.last(), 0);
    ASSERT_TRUE(spinUntil([&] { return removeButtons().isEmpty(); }));

    // A file already gone is left alone.
    setEvidence({"x.jpg"});
    ASSERT_TRUE(spinUntil([&] { return removeButtons().size() == 1; }));
    first = reports[0].toObject();
    first.insert("evidence", QJsonArray());
    reports[0] = first;
    // The sheet still shows "x.jpg", but the fresh list is empty. The button disappears and no
    // delete request is made, so the count stays at the two removals from before.
    QTest::mouseClick(removeButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return removeButtons().isEmpty(); }));
    EXPECT_EQ(removedPositions.size(), 2);
}

TEST_F(DefaulterDetailTest, LedgerClosesTheSheetBeforeTheLedgerOpens)
{
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // The callback is expected within the click itself, so nothing is awaited before the checks.
    QTest::mouseClick(body->button(QStringLiteral("Ledger")), Qt::LeftButton);
    EXPECT_EQ(ledgers, QStringList{"c1"});
    EXPECT_EQ(ledgerOpenedWithSheetOpen, QList<bool>{false});
}

TEST_F(DefaulterDetailTest, ResolvingAfterConfirmationSavesTheSettledStatus)
{
    servePut(1);
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    // resolve() first asks for confirmation; the status is saved only after the press below.
    body->resolve();
    press(QStringLiteral("Confirm"));
    ASSERT_TRUE(
        spinUntil([] { return toasts(ToastTone::success).contains("Asha Stores marked as resolved successfully."); }));
    EXPECT_EQ(reports[0].toObject().value("status"), "settled");
    EXPECT_TRUE(reports[0].toObject().value("settledAt").isString());
    // The success toast can come before the sheet has redrawn, so the new action is awaited before
    // the facts are read.
    ASSERT_TRUE(spinUntil([&] { return body->button(QStringLiteral("Reopen report")) != nullptr; }));
    EXPECT_EQ(shownFacts(body).filter(QStringLiteral("Settled on=")).size(), 1) << "the settled time came back";
}

TEST_F(DefaulterDetailTest, DeletingClosesTheSheetAndToastsOnTheWindow)
{
    serveDelete(1);
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    body->remove();
    press(QStringLiteral("Delete"));
    // The toast must still be there although the sheet closes, which is why it belongs to the
    // window and not to the sheet.
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::success).contains("Defaulter report has been removed."); }));
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
    EXPECT_TRUE(reports.isEmpty());
}

// The delivery pressed again after its answer was lost is the same delivery, under its key; once
// answered, the next press asks anew.
TEST_F(DefaulterDetailTest, ADeliveryPressedAgainAfterItsAnswerWasLostGoesUnderItsKey)
{
    int created = 0;
    const QString sendPath = serveReminders(created);
    // Three presses get three kinds of answer: the first is lost with the connection, the second
    // is a plain refusal, the third succeeds. The keys should therefore run A, A, B.
    server.onSequence("POST", kApi + sendPath,
                      {FakeResponse::drop(), FakeResponse::refuse(503, "Delivery is paused"),
                       FakeResponse::ok(QJsonObject{{"sent", true}})});
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->button(QStringLiteral("WhatsApp reminder")), Qt::LeftButton);
    ASSERT_NE(openBody<defaulters::RemindBody>(), nullptr);
    press(QStringLiteral("Send reminder"));
    // A lost answer leaves the outcome open, so the message says the change may not have arrived
    // instead of calling it failed.
    ASSERT_TRUE(spinUntil([] {
        return toasts(ToastTone::error)
            .contains("The service may not have received this change. Check the list before trying again.");
    }));
    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::error).contains("Delivery is paused"); }));
    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::success).contains("Payment reminder sent to Asha Stores."); }));
    // The reminder was created by the first press alone; the later presses repeat only its
    // delivery.
    EXPECT_EQ(created, 1) << "one reminder on the service";
    QList<QByteArray> keys;
    for (const FakeRequest& request : requestsTo(sendPath))
        keys.append(request.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[1], keys[0]) << "asked again after the lost answer";
    EXPECT_NE(keys[2], keys[1]) << "asked anew after the refusal";
}

TEST_F(DefaulterDetailTest, AReminderRetriedAfterAFailedDeliverySendsTheSameReminder)
{
    int created = 0;
    const QString sendPath = serveReminders(created);
    server.onSequence("POST", kApi + sendPath,
                      {FakeResponse::refuse(503, "Delivery is paused"), FakeResponse::ok(QJsonObject{{"sent", true}})});
    DefaulterDetailBody* body = open();
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->button(QStringLiteral("WhatsApp reminder")), Qt::LeftButton);
    auto* remind = openBody<defaulters::RemindBody>();
    ASSERT_NE(remind, nullptr);
    // The message is filled in from the party's name and the 12000 due on the report, not from the
    // ledger balance.
    EXPECT_EQ(remind->messageField()->text(), reminderMessage("Asha Stores", 12000));

    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::error).contains("Delivery is paused"); }));
    // Two open routes are the sheet and the dialog above it. The dialog has to survive the
    // failure, since the second press is made from it.
    EXPECT_EQ(w.layer->openRoutes().size(), 2) << "the dialog stays over the sheet";
    // This is the request that created the reminder. It succeeded even though the delivery failed,
    // which is what makes a retry without a second creation possible.
    const QJsonObject sent = lastBody("POST", "/reminders");
    EXPECT_EQ(sent.value("channel"), "whatsapp");
    EXPECT_EQ(sent.value("type"), "whatsapp");
    EXPECT_EQ(sent.value("title"), "Overdue payment reminder");
    EXPECT_EQ(sent.value("amount").toDouble(), 12000);
    EXPECT_EQ(sent.value("party").toObject().value("partyId"), "c1");
    EXPECT_EQ(sent.value("message"), remind->messageField()->text().trimmed());

    press(QStringLiteral("Send reminder"));
    ASSERT_TRUE(spinUntil([] { return toasts(ToastTone::success).contains("Payment reminder sent to Asha Stores."); }));
    EXPECT_TRUE(spinUntil([&] { return w.layer->openRoutes().size() == 1; })) << "the dialog closes, the sheet stays";
    EXPECT_EQ(created, 1) << "the retry sends the reminder already created";
    // One creation and two deliveries: the retry went to the same reminder's path.
    EXPECT_EQ(count("POST", sendPath), 2);
}

}  // namespace
}  // namespace registry_test
