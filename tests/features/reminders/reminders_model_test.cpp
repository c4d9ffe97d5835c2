// The rules of the reminder screens without widgets: status texts and tones, the page's lists
// and figures, the detail's texts and timeline, the form's amount and title, and the bulk groups.
#include "features/reminders/bulk_reminders.h"
#include "features/reminders/reminder_form.h"
#include "features/reminders/reminder_rules.h"
#include "features/reminders/reminders_model.h"
#include "i18n/i18n.h"
#include "support/gtest_printers.h"
#include "support/platform_doubles.h"
#include "support/shown_text.h"
#include "state/reminder_service.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace reminders;

// Checks the reminder rules as plain functions, with no window or service. make() builds a stored
// reminder at an offset from the installed clock, ReminderService::metaFor() reads its raw JSON
// into the values the rules take, and the tests compare the resulting texts, tones, lists and
// figures. The clock and the translations are shared global state, so SetUp() installs them before
// a rule runs. Times are given relative to now(), which keeps the boundary cases exact.
class ReminderRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doubles = testing_support::installPlatformDoubles();
        I18n::setInstance(&i18n);
    }
    // The instance points at a member of this fixture, so it is unset before that member is
    // destroyed.
    void TearDown() override { I18n::setInstance(nullptr); }

    QDateTime now() const { return doubles.clock->now(); }

    // A stored reminder: `ahead` seconds from now, of a status and type (wire values).
    static ReminderPtr make(const QString& id, const QString& partyId, qint64 ahead, const QString& status,
                            const QString& type, double amount, const QDateTime& now, QJsonObject extra = {})
    {
        auto r = std::make_shared<DemoReminder>(now.addSecs(ahead), id, QString(), partyId, amount);
        QJsonObject raw{{"_id", id},           {"title", "Payment reminder for " + partyId},
                        {"message", "Pay up"}, {"type", type},
                        {"status", status},    {"scheduledAt", now.addSecs(ahead).toUTC().toString(Qt::ISODateWithMs)}};
        // Inserted last, so `extra` can add a field such as the note or replace one set above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            raw.insert(it.key(), it.value());
        r->raw = raw;
        return r;
    }

    // Sets just the id and the name, which is what the list rules are tested with.
    static PartyPtr party(const QString& id, const QString& name)
    {
        auto p = std::make_shared<Party>();
        p->id = id;
        p->name = name;
        return p;
    }

    testing_support::PlatformDoubles doubles;
    I18n i18n;
};

// Offsets are in seconds, as addSecs() takes them.
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;

TEST_F(ReminderRulesTest, StatusLabelAndToneFollowTheDueSoonBoundary)
{
    struct Case {
        const char* status;
        qint64 ahead;
        const char* label;
        BadgeTone tone;
    };
    // The boundary lies at 49 hours: 48:59 ahead is still due soon, 49:00 is scheduled. The sent,
    // failed and cancelled rows have times on both sides of it and keep their own labels.
    const Case cases[] = {
        {"pending", 48 * kHour + 59 * kMinute, "Due Soon", BadgeTone::warning},
        {"pending", 49 * kHour, "Scheduled", BadgeTone::info},
        {"pending", -5 * kHour, "Due Soon", BadgeTone::warning},  // late counts as due soon
        {"sent", 2 * kHour, "Sent", BadgeTone::success},
        {"failed", 2 * kHour, "Failed", BadgeTone::danger},
        {"cancelled", 200 * kHour, "Completed", BadgeTone::success},
    };
    for (const Case& c : cases) {
        const ReminderMeta meta = ReminderService::metaFor(*make("r", "c1", c.ahead, c.status, "payment", 0, now()));
        EXPECT_EQ(reminderStatusLabel(meta).source(), QString::fromLatin1(c.label)) << c.status << " " << c.ahead;
        EXPECT_EQ(reminderStatusTone(meta), c.tone) << c.status << " " << c.ahead;
    }
}

TEST_F(ReminderRulesTest, SendDialogTextsByStatus)
{
    // Failed changes the dialog's title, sent changes the button; pending has the plain wording
    // for both.
    EXPECT_EQ(sendDialogTitle(ReminderStatus::failed).source(), "Retry reminder");
    EXPECT_EQ(sendButtonLabel(ReminderStatus::failed).source(), "Send Reminder");
    EXPECT_EQ(sendDialogTitle(ReminderStatus::sent).source(), "Send Reminder");
    EXPECT_EQ(sendButtonLabel(ReminderStatus::sent).source(), "Resend");
    EXPECT_EQ(sendDialogTitle(ReminderStatus::pending).source(), "Send Reminder");
    EXPECT_EQ(sendButtonLabel(ReminderStatus::pending).source(), "Send Reminder");

    // With no stored message the preview falls back to a sentence made from the name; a stored one
    // is shown unchanged.
    ReminderMeta empty;
    EXPECT_EQ(previewMessage(empty, "Asha"), "Payment reminder for Asha.");
    empty.message = "Kindly pay";
    EXPECT_EQ(previewMessage(empty, "Asha"), "Kindly pay");
}

TEST_F(ReminderRulesTest, ListsSplitByStatusAndKeepFiguresWhileFiltersNarrow)
{
    const QList<PartyPtr> parties{party("c1", "Asha Stores"), party("c2", "Ravi Traders")};
    // Offsets run from 50 hours ago to 49:01 ahead and the list is not in time order, so the
    // expected orders below come from sorting, not from the input.
    const QList<ReminderPtr> all{
        make("a", "c1", 48 * kHour + 59 * kMinute, "pending", "payment", 1500, now()),
        make("b", "c2", 49 * kHour + kMinute, "pending", "follow_up", 11500, now()),
        make("c", "c1", -3 * kHour, "pending", "whatsapp", 200, now()),
        make("d", "c2", -50 * kHour, "sent", "payment", 0, now()),
        make("e", "gone", -10 * kHour, "failed", "follow_up", 0, now(), QJsonObject{{"note", "Call after lunch"}}),
        make("f", "c1", -20 * kHour, "cancelled", "payment", 0, now()),
    };
    auto ids = [](const QList<ReminderRow>& rows) {
        QStringList out;
        for (const ReminderRow& row : rows)
            out.append(row.reminder->id);
        return out;
    };

    // The first party of an id, as the store's partyFor finds it.
    const auto partyOf = [&parties](const QString& id) {
        for (const PartyPtr& p : parties) {
            if (p->id == id)
                return p;
        }
        // Null stands for a removed party, which reminder "e" meets.
        return PartyPtr();
    };
    ReminderFilters filters;
    ReminderLists lists = reminderLists(all, partyOf, filters);
    EXPECT_EQ(lists.kpis.dueSoon, 2);  // 48:59 ahead and the late one
    EXPECT_EQ(lists.kpis.scheduled, 1);  // 49:01 ahead
    EXPECT_EQ(lists.kpis.sent, 1);
    EXPECT_EQ(lists.kpis.failed, 1);
    // The late pending one stays upcoming; upcoming earliest first, finished latest first.
    EXPECT_EQ(ids(lists.upcoming), QStringList({"c", "a", "b"}));
    // The cancelled "f" is listed here although none of the four figures counts it. The order is
    // 10, 20, then 50 hours ago.
    EXPECT_EQ(ids(lists.finished), QStringList({"e", "f", "d"}));
    EXPECT_FALSE(filters.isFiltered());

    // "1500" matches 1500 and 11500; the figures stay, the lists follow.
    filters.query = "  1500 ";
    lists = reminderLists(all, partyOf, filters);
    EXPECT_TRUE(filters.isFiltered());
    EXPECT_EQ(ids(lists.upcoming), QStringList({"a", "b"}));
    EXPECT_TRUE(lists.finished.isEmpty());
    // Figures are counted before the filters apply, so they match the first, unfiltered call.
    EXPECT_EQ(lists.kpis.dueSoon, 2);
    EXPECT_EQ(lists.kpis.failed, 1);

    // "Custom" is the follow-ups; the internal note is searched, a removed party still listed.
    filters.query = "LUNCH";
    filters.type = TypeFilter::custom;
    lists = reminderLists(all, partyOf, filters);
    EXPECT_EQ(ids(lists.finished), QStringList({"e"}));
    // With no party to name the row, the reminder's title is shown in its place.
    EXPECT_EQ(lists.finished.first().displayName(), "Payment reminder for gone");
    // The type filter is still on custom, so of Ravi's two reminders only the follow-up "b"
    // passes; the payment "d" appears after the switch below.
    filters.query = "ravi";
    lists = reminderLists(all, partyOf, filters);
    EXPECT_EQ(ids(lists.upcoming), QStringList({"b"}));
    filters.type = TypeFilter::payment;
    lists = reminderLists(all, partyOf, filters);
    EXPECT_EQ(ids(lists.finished), QStringList({"d"}));
    EXPECT_TRUE(lists.upcoming.isEmpty());

    // Blanks alone filter nothing.
    EXPECT_FALSE((ReminderFilters{.query = "   "}).isFiltered());
    // The searched text is lower case with its parts joined by single blanks, so the double blank
    // is an empty part. The amount has one decimal, which is why a search for whole rupees still
    // matches.
    EXPECT_EQ(reminderHaystack(ReminderRow{all[0], ReminderService::metaFor(*all[0]), parties[0]}),
              "asha stores payment reminder for c1 pay up  1500.0");
}

TEST_F(ReminderRulesTest, EmptyTexts)
{
    // The two flags differ in meaning: true here means there are no reminders at all, and the tab
    // no longer matters, while true for emptyMessage() means a filter is on.
    EXPECT_EQ(emptyTitle(true, Tab::done).source(), "No reminders yet");
    EXPECT_EQ(emptyTitle(false, Tab::upcoming).source(), "No upcoming reminders");
    EXPECT_EQ(emptyTitle(false, Tab::done).source(), "No sent reminders yet");
    EXPECT_EQ(emptyMessage(true).source(), "Clear the search or type filter to see more.");
    EXPECT_EQ(emptyMessage(false).source(), "Set a reminder to follow up on a payment.");
}

TEST_F(ReminderRulesTest, DueTextsAndFrequency)
{
    const QDate today = now().date();
    // Each case is set at 9:00, so the texts follow the calendar day and not the hours left. The
    // badge gives a count from some days ahead, but plain "Due" for today and tomorrow, and one
    // day late takes the singular.
    const struct {
        int days;
        const char* due;
        const char* badge;
    } cases[] = {{0, "Today", "Due"},
                 {1, "Tomorrow", "Due"},
                 {3, "In 3 days", "Due 3 days"},
                 {-1, "1 day overdue", "1 day overdue"},
                 {-4, "4 days overdue", "4 days overdue"}};
    for (const auto& c : cases) {
        const QDateTime at(today.addDays(c.days), QTime(9, 0));
        EXPECT_EQ(dueText(at).shown(), QString::fromLatin1(c.due)) << c.days;
        EXPECT_EQ(dueBadgeText(at).shown(), QString::fromLatin1(c.badge)) << c.days;
    }

    ReminderMeta meta;
    EXPECT_EQ(frequencyText(meta).source(), "One-time");
    meta.isRecurring = true;
    meta.recurringInterval = "weekly";
    EXPECT_EQ(frequencyText(meta).source(), "Every week");
    // An interval without a wording of its own falls back to the general text instead of showing
    // the raw value.
    meta.recurringInterval = "yearly";
    EXPECT_EQ(frequencyText(meta).source(), "Recurring");
}

TEST_F(ReminderRulesTest, TimelineByStatus)
{
    // Reduces a timeline to its titles, so a case states just which events appear and in what
    // order.
    auto titles = [this](const QString& status, QJsonObject extra) {
        const ReminderMeta meta = ReminderService::metaFor(*make("r", "c1", kHour, status, "payment", 0, now(), extra));
        QStringList out;
        for (const TimelineEvent& event : timelineEvents(meta))
            out.append(event.title.shown());
        return out;
    };
    const QJsonObject sentAt{{"sentAt", "2026-01-14T05:00:00.000Z"}};
    EXPECT_EQ(titles("sent", {}), QStringList({"Reminder Created", "Reminder Scheduled", "Reminder Sent"}));
    EXPECT_EQ(titles("failed", {}), QStringList({"Reminder Created", "Reminder Scheduled", "Send Failed"}));
    // A completed reminder shows the sent event only if it has a sent time; with the sent status
    // the event appears even without one, as the first case shows.
    EXPECT_EQ(titles("cancelled", sentAt),
              QStringList({"Reminder Created", "Reminder Scheduled", "Reminder Sent", "Marked as Completed"}));
    EXPECT_EQ(titles("cancelled", {}), QStringList({"Reminder Created", "Reminder Scheduled", "Marked as Completed"}));

    // A pending one ends in its grey, not yet done, send time.
    const ReminderMeta pending = ReminderService::metaFor(*make("r", "c1", 26 * kHour, "pending", "payment", 0, now()));
    const QList<TimelineEvent> events = timelineEvents(pending);
    // Stops the test on a wrong count, before first() and last() are read.
    ASSERT_EQ(events.size(), 3);
    EXPECT_FALSE(events.last().done);
    // The last event's title is the formatted send time itself, and its subtitle says what that
    // time is.
    EXPECT_EQ(events.last().title.shown(), fmtDateTime(pending.scheduledAt));
    EXPECT_EQ(events.last().subtitle.shown(), "Scheduled send time");
    EXPECT_TRUE(events.first().done);
}

TEST_F(ReminderRulesTest, FormAmountsAndTitles)
{
    // The amount is optional, so blank passes; a point may also stand at either end, as in ".5"
    // and "7.".
    for (const char* ok : {"", "  ", "0", "1500", "12.5", ".5", "7."})
        EXPECT_EQ(testing_support::shown(amountError(ok)), std::nullopt) << ok;
    // "1e5" is a number to most parsers but is refused here, as are a lone point and a second
    // point.
    for (const char* bad : {"1.2.3", ".", "1e5"})
        EXPECT_EQ(testing_support::shown(amountError(bad)), QStringLiteral("Enter zero or more")) << bad;
    // The money field's refusals, as every amount field words them.
    for (const char* three : {"12.345", "12.3450", ".001"})
        EXPECT_EQ(testing_support::shown(amountError(three)), QStringLiteral("Enter at most two decimals")) << three;
    // The limit itself is allowed, as the next loop shows; one hundredth more is refused.
    EXPECT_EQ(testing_support::shown(amountError("1000000000000.01")),
              QStringLiteral("Cannot exceed ₹10,00,00,00,00,000"));
    for (const char* ok : {"12.340", "1000000000000"})
        EXPECT_EQ(testing_support::shown(amountError(ok)), std::nullopt) << ok;
    // Unreadable text gives 0, the same as an amount of zero, so a refusal has to come from
    // amountError() and not from this value.
    EXPECT_EQ(typedAmount("1.2.3"), 0);
    EXPECT_EQ(typedAmount(" 250.5 "), 250.5);
    EXPECT_EQ(titleFor(ReminderType::followUp, "Asha"), "Follow up with Asha");
    // The WhatsApp type shares the payment wording.
    EXPECT_EQ(titleFor(ReminderType::whatsapp, "Asha"), "Payment reminder for Asha");
}

TEST_F(ReminderRulesTest, BulkGroupsCountOnlyActiveReports)
{
    auto report = [](const QString& id, const QString& status, const QString& severity) {
        auto d = std::make_shared<DemoDefaulter>();
        d->id = id;
        d->status = status;
        d->severity = severity;
        return d;
    };
    // Reports 2 and 3 match a severity group but are not active, so they stay out. Report 6 shows
    // that the status is compared exactly: "active" in lower case is not "Active". Report 4 is
    // medium and so appears only in the group of all.
    const QList<DefaulterPtr> reports{report("1", "Active", "Critical"), report("2", "Legal", "Critical"),
                                      report("3", "Settled", "High"),    report("4", "Active", "Medium"),
                                      report("5", "Active", "High"),     report("6", "active", "High")};
    auto ids = [](const QList<DefaulterPtr>& list) {
        QStringList out;
        for (const DefaulterPtr& d : list)
            out.append(d->id);
        return out;
    };
    EXPECT_EQ(ids(groupMembers(reports, BulkGroup::all)), QStringList({"1", "4", "5"}));
    EXPECT_EQ(ids(groupMembers(reports, BulkGroup::critical)), QStringList({"1"}));
    EXPECT_EQ(ids(groupMembers(reports, BulkGroup::high)), QStringList({"5"}));

    // The pair is sent, then failed. One success is enough for the sent title; with none sent it
    // becomes a failure.
    EXPECT_EQ(bulkSummaryTitle({3, 1}).shown(), "Reminders Sent");
    EXPECT_EQ(bulkSummaryText({3, 1}).shown(), "3 sent, 1 failed. Some customers may be missing a phone number.");
    EXPECT_EQ(bulkSummaryTitle({0, 2}).shown(), "Sending Failed");
    EXPECT_EQ(bulkSummaryText({0, 2}).shown(), "0 sent, 2 failed. Some customers may be missing a phone number.");
    // Without failures the text drops the counts and the hint about phone numbers.
    EXPECT_EQ(bulkSummaryText({4, 0}).shown(), "4 WhatsApp reminders were sent to overdue customers.");
}

}  // namespace
