// The read-only details of a reminder or a defaulter report found by search, from a store on the
// scripted service.
#include "features/search/search.h"
#include "features/search/search_details.h"

#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "support/store_fixture.h"
#include "ui/detail_row.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tr.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using search::DetailLine;
using search::ResultDetails;
using testing_support::obj;
using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// Four reminders and four defaulter reports travel from the scripted service through a real store
// into search::resultDetails, which is checked here as plain data. The derived SearchDetailsSheet
// then shows the same records as a side sheet over a window. Expected rows, badges and tones all
// trace back to the JSON served in SetUp, so changing one field there can affect several tests.
class SearchDetailsTest : public state_test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // c1 has a phone and c2 an empty one, which exercises the Phone row both ways. The id
        // "gone", used by r2 and d2, must stay out of this list because it plays the deleted
        // party.
        serveList("/customers", "customers",
                  {QJsonArray{obj(R"({"_id": "c1", "name": "Ravi", "phone": "9000000001"})"),
                              obj(R"({"_id": "c2", "name": "Asha", "phone": ""})")}});
        // Each reminder has a different status. r1 carries padded texts that must come out
        // trimmed, r2 has blank ones, and r3 and r4 have none. r2 also lacks a type and a channel,
        // yet its Type and Channel rows are still expected.
        serveList(
            "/reminders", "reminders",
            {QJsonArray{
                obj(R"({"_id": "r1", "party": {"partyId": "c1"}, "title": "Pay soon", "message": " Please pay ",
                    "note": " Call after 6 ", "type": "follow_up", "channel": "whatsapp", "status": "pending",
                    "amount": 1500.5, "scheduledAt": "2026-03-05T09:30:00"})"),
                obj(R"({"_id": "r2", "party": {"partyId": "gone"}, "title": "Old", "message": "  ", "note": "",
                    "status": "cancelled", "amount": 200, "scheduledAt": "2025-12-01T18:05:00"})"),
                obj(R"({"_id": "r3", "party": {"partyId": "c1"}, "title": "Rent", "status": "sent", "channel": "sms",
                    "amount": 0, "scheduledAt": "2026-02-01T08:00:00"})"),
                obj(R"({"_id": "r4", "party": {"partyId": "c2"}, "title": "Tea", "status": "failed", "channel": "email",
                    "amount": 50, "scheduledAt": "2026-02-01T08:00:00"})"),
            }});
        // The four reports cover the four severities. Only d1 has notes; d3 and d4 leave out the
        // amount and the days overdue.
        serveList(
            "/defaulters", "defaulters",
            {QJsonArray{
                obj(R"({"_id": "d1", "customer": "c1", "dueAmount": 12500, "daysOverdue": 45, "severity": "critical",
                    "status": "legal", "notes": " Left town ", "declaredAt": "2026-01-02T11:00:00"})"),
                obj(R"({"_id": "d2", "customer": "gone", "dueAmount": 300, "daysOverdue": 3, "severity": "high",
                    "status": "active", "declaredAt": "2026-01-10T11:00:00"})"),
                obj(R"({"_id": "d3", "customer": "c2", "severity": "medium", "status": "settled",
                    "declaredAt": "2026-01-10T11:00:00"})"),
                obj(R"({"_id": "d4", "customer": "c2", "severity": "low", "declaredAt": "2026-01-10T11:00:00"})"),
            }});
        runSync(store->refresh());
        // A fatal failure in SetUp keeps the test body from running, so a record lost on loading
        // is reported here and not as a puzzling mismatch in its details.
        ASSERT_EQ(store->reminders().size(), 4);
        ASSERT_EQ(store->defaulters().size(), 4);
    }

    ResultDetails details(const char* kind, const char* id)
    {
        // ASSERT macros need a void function, so a missing record is recorded with EXPECT and an
        // empty ResultDetails is returned for the caller to compare.
        const std::optional<ResultDetails> found = search::resultDetails(*store, kind, id);
        EXPECT_TRUE(found.has_value()) << kind << " " << id;
        return found.value_or(ResultDetails{});
    }

    static QStringList labels(const ResultDetails& details)
    {
        QStringList out;
        for (const DetailLine& line : details.lines)
            out << line.label;
        return out;
    }
};

TEST_F(SearchDetailsTest, AReminderShowsItsFactsAndItsStoredNote)
{
    const ResultDetails r1 = details("reminders", "r1");
    EXPECT_EQ(r1.title, "Reminder details");
    EXPECT_EQ(r1.partyName, "Ravi");
    EXPECT_EQ(r1.badge, "Pending");
    EXPECT_EQ(r1.tone, BadgeTone::warning);
    // Comparing whole lists fixes the row order and the flag as well as the texts. The flag is
    // true where the value is a word of the application, such as "WhatsApp" made from "whatsapp",
    // and false for data of the record. The amount 1500.5 gains a second decimal, while 12500 in
    // the defaulter test shows none.
    EXPECT_EQ(r1.lines,
              (QList<DetailLine>{
                  {"Phone", "9000000001", false},
                  {"Type", "Follow Up", true},
                  {"Channel", "WhatsApp", true},
                  {"Title", "Pay soon", false},
                  {"Amount", QString::fromUtf8("₹1,500.50"), false},
                  {"Scheduled for", "5 Mar, 9:30 AM", false},
                  {"Status", "Pending", true},
                  {"Message", "Please pay", false},
                  // The note the user typed, not the message a second time.
                  {"Note", "Call after 6", false},
              }));
}

TEST_F(SearchDetailsTest, MissingPartiesPhonesAndBlankTextsLeaveTheirRowsOut)
{
    struct Case {
        const char* id;
        // nullopt means the party no longer exists, which differs from a party with an empty name.
        std::optional<QString> party;
        QString badge;
        BadgeTone tone;
        QStringList labels;
    };
    // These rows are expected for each reminder below, even r3 with its amount of 0. Only Phone is
    // added in front, and only for r3, whose customer has a number.
    const QStringList all{"Type", "Channel", "Title", "Amount", "Scheduled for", "Status"};
    const Case cases[] = {
        // Deleted party, blank message and note: six rows; marked done reads as completed.
        {"r2", std::nullopt, "Completed", BadgeTone::success, all},
        {"r3", "Ravi", "Sent", BadgeTone::success, QStringList{"Phone"} + all},
        {"r4", "Asha", "Failed", BadgeTone::danger, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ResultDetails found = details("reminders", c.id);
        EXPECT_EQ(found.partyName, c.party);
        EXPECT_EQ(found.badge, c.badge);
        EXPECT_EQ(found.tone, c.tone);
        EXPECT_EQ(labels(found), c.labels);
    }
    // Positions follow the list of labels above: 4 is "Scheduled for" and 5 is "Status". This
    // December 2025 date is written with its year, unlike the March 2026 one of r1.
    EXPECT_EQ(details("reminders", "r2").lines[5], (DetailLine{"Status", "Completed", true}));
    EXPECT_EQ(details("reminders", "r2").lines[4].value, "1 Dec 2025, 6:05 PM");
}

TEST_F(SearchDetailsTest, ADefaulterReportShowsItsSeverityInItsTone)
{
    const ResultDetails d1 = details("defaulters", "d1");
    EXPECT_EQ(d1.title, "Defaulter details");
    EXPECT_EQ(d1.partyName, "Ravi");
    // The date is written day first, so 2026-01-02 becomes 02/01/2026.
    EXPECT_EQ(d1.lines,
              (QList<DetailLine>{
                  {"Phone", "9000000001", false},
                  {"Amount", QString::fromUtf8("₹12,500"), false},
                  {"Status", "Legal", true},
                  {"Severity", "Critical", true},
                  {"Days overdue", "45", false},
                  {"Recorded on", "02/01/2026", false},
                  {"Note", "Left town", false},
              }));

    struct Case {
        const char* id;
        QString badge;
        BadgeTone tone;
    };
    // The badge follows the severity and not the status: d1 is "legal" but reads Critical. Medium
    // and low share the neutral tone, so only the badge text tells them apart.
    for (const Case& c : {Case{"d1", "Critical", BadgeTone::danger}, Case{"d2", "High", BadgeTone::warning},
                          Case{"d3", "Medium", BadgeTone::neutral}, Case{"d4", "Low", BadgeTone::neutral}}) {
        const ResultDetails found = details("defaulters", c.id);
        EXPECT_EQ(found.badge, c.badge);
        EXPECT_EQ(found.tone, c.tone) << c.id;
    }
    // With its party gone and no notes, d2 keeps five of the seven rows of d1, losing Phone and
    // Note.
    const ResultDetails d2 = details("defaulters", "d2");
    EXPECT_FALSE(d2.partyName.has_value());
    EXPECT_EQ(labels(d2), (QStringList{"Amount", "Status", "Severity", "Days overdue", "Recorded on"}));
}

// Adds a real window with an overlay layer, installed before the window is shown, for the sheet to
// appear in.
class SearchDetailsSheet : public SearchDetailsTest {
protected:
    void SetUp() override
    {
        SearchDetailsTest::SetUp();
        window.resize(1200, 800);
        layer = OverlayLayer::install(&window);
        window.show();
    }

    QWidget window;
    OverlayLayer* layer = nullptr;
};

TEST_F(SearchDetailsSheet, UnknownRecordsShowNothingAndReturnAtOnce)
{
    // The first two pairs use ids that exist under the other kind, so a lookup that ignored the
    // kind would wrongly open a sheet.
    for (const auto& [kind, id] : {std::pair{"reminders", "d1"}, std::pair{"defaulters", "r1"},
                                   std::pair{"reminders", "r99"}, std::pair{"ledger", "c1"}, std::pair{"", ""}}) {
        QCoro::Task<> task = showSearchResultDetails(&window, store, kind, id);
        // Checked without running the event loop: the coroutine must have finished within the call
        // itself.
        EXPECT_TRUE(task.isReady()) << kind << " " << id;
        EXPECT_EQ(window.findChild<SideSheet*>(), nullptr);
    }
}

TEST_F(SearchDetailsSheet, TheSheetShowsTheRowsAndCloses)
{
    bool closed = false;
    // Everything is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object. The flag turns true only once the awaited
    // sheet call has finished.
    auto watch = [](QWidget* context, std::shared_ptr<DemoStore> s, bool* done) -> QCoro::Task<> {
        co_await showSearchResultDetails(context, std::move(s), "reminders", "r2");
        *done = true;
    };
    QCoro::Task<> task = watch(&window, store, &closed);
    SideSheet* sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (sheet = window.findChild<SideSheet*>()) != nullptr; }));
    auto* heading = sheet->findChild<QLabel*>("searchDetailsHeading");
    ASSERT_NE(heading, nullptr);
    // r2 belongs to the missing customer "gone", so the heading falls back to this text.
    EXPECT_EQ(heading->text(), "Deleted party");
    auto* badge = sheet->findChild<StatusBadge*>("searchDetailsBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->shownText(), "Completed");
    EXPECT_EQ(badge->tone(), BadgeTone::success);
    EXPECT_TRUE(badge->showsDot());
    const QList<DetailRow*> rows = sheet->findChildren<DetailRow*>("searchDetailsRow");
    // Fatal, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[2]->labelWidget()->english(), "Title");
    EXPECT_EQ(rows[2]->valueWidget()->text(), "Old");
    EXPECT_TRUE(rows[2]->isSelectable());

    // Words of the application follow the language; the record's data stays as it is.
    i18n->setCode("hi");
    auto* close = window.findChild<AppButton*>("searchDetailsClose");
    ASSERT_NE(close, nullptr);
    close->activate();
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    // The awaited call ending and the widget leaving the window are separate events. Without this
    // second wait, the search below could find the old sheet again.
    ASSERT_TRUE(spinUntil([&] { return window.findChild<SideSheet*>() == nullptr; }));
    QCoro::Task<> again = showSearchResultDetails(&window, store, "reminders", "r2");
    ASSERT_TRUE(spinUntil([&] { return (sheet = window.findChild<SideSheet*>()) != nullptr; }));
    const QList<DetailRow*> hindi = sheet->findChildren<DetailRow*>("searchDetailsRow");
    ASSERT_EQ(hindi.size(), 6);
    // Row 5 is Status, whose flag is true, so "Completed" appears in Hindi. Row 2 is the title
    // typed by the user and stays "Old".
    EXPECT_EQ(hindi[5]->valueWidget()->text(), QString::fromUtf8("पूरा हुआ"));
    EXPECT_EQ(hindi[2]->valueWidget()->text(), "Old");
    // Closing through the overlay function, without the button, must also finish the waiting task.
    closeOverlay(sheet);
    ASSERT_TRUE(spinUntil([&] { return again.isReady(); }));
}

}  // namespace
