/*
 * Checks how a reminder's display details are read from service JSON or made up for a local
 * record, when a reminder counts as due soon, and which texts stand for its types, channels,
 * states and repeats. The reading tests build a record from a JSON literal and compare the parsed
 * values with the record's own fields, which serve as fallbacks. The due-soon test replaces the
 * platform clock, while the text tests are plain input and output.
 */
#include "support/gtest_printers.h"
#include "state/reminder_meta.h"
#include "support/platform_doubles.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Passing nullptr leaves raw empty, as for a reminder never saved. Malformed JSON also ends as an
// empty object, so a typo in a literal looks like missing values and not like an error.
DemoReminder reminderWith(const char* json)
{
    DemoReminder reminder(QDateTime(QDate(2026, 2, 1), QTime(10, 0)), QStringLiteral("r1"), QStringLiteral("Pay up"),
                          QStringLiteral("p1"), 300);
    if (json)
        reminder.raw = QJsonDocument::fromJson(QByteArray(json)).object();
    return reminder;
}

TEST(ReminderMetaReading, ReadsTheServiceRecord)
{
    const ReminderMeta meta = ReminderMeta::fromJson(reminderWith(R"({
        "title": "Follow up with Asha", "message": "Call her", "type": "follow_up", "channel": "sms",
        "status": "sent", "scheduledAt": "2026-02-03T04:30:00.000Z", "createdAt": "2026-01-30T00:00:00Z",
        "sentAt": "2026-02-03T05:00:00Z", "isRecurring": true, "recurringInterval": "weekly"})"));
    EXPECT_EQ(meta.title, QStringLiteral("Follow up with Asha"));
    EXPECT_EQ(meta.message, QStringLiteral("Call her"));
    EXPECT_EQ(meta.type, ReminderType::followUp);
    EXPECT_EQ(meta.channel, ReminderChannel::sms);
    EXPECT_EQ(meta.status, ReminderStatus::sent);
    // 04:30 UTC is 10:00 in India.
    EXPECT_EQ(meta.scheduledAt, QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
    // QDateTime equality compares moments, so the check above would also pass for a value held in
    // UTC. The offset settles it: 5 h 30 min is 5 * 3600 + 30 * 60 = 19800 seconds.
    EXPECT_EQ(meta.scheduledAt.offsetFromUtc(), 19800);  // held at the local offset
    EXPECT_EQ(meta.createdAt, QDateTime(QDate(2026, 1, 30), QTime(5, 30)));
    EXPECT_EQ(meta.sentAt, QDateTime(QDate(2026, 2, 3), QTime(10, 30)));
    EXPECT_TRUE(meta.isRecurring);
    EXPECT_EQ(meta.recurringInterval, QStringLiteral("weekly"));
}

TEST(ReminderMetaReading, MissingAndUnknownValuesFallBack)
{
    // Each value is present but unusable: two unknown words, and a string where a boolean belongs.
    // None of them may fail the parse.
    const DemoReminder reminder = reminderWith(R"({"type":"yearly","channel":"pigeon","isRecurring":"true"})");
    const ReminderMeta meta = ReminderMeta::fromJson(reminder);
    EXPECT_EQ(meta.type, ReminderType::payment);
    EXPECT_EQ(meta.channel, ReminderChannel::app);
    EXPECT_EQ(meta.status, ReminderStatus::pending);
    EXPECT_EQ(meta.scheduledAt, reminder.scheduledAt);
    EXPECT_EQ(meta.createdAt, reminder.scheduledAt);  // no "createdAt": the scheduled time
    EXPECT_EQ(meta.sentAt, std::nullopt);
    EXPECT_FALSE(meta.isRecurring);  // only JSON true counts
    EXPECT_EQ(meta.recurringInterval, std::nullopt);
    EXPECT_TRUE(meta.title.isEmpty());

    // Unreadable scheduled time: the record's own; createdAt then follows it.
    const ReminderMeta bad = ReminderMeta::fromJson(reminderWith(R"({"scheduledAt":"soon"})"));
    // The helper gives every record the same scheduled time, so the first reminder's value serves
    // for this one too.
    EXPECT_EQ(bad.scheduledAt, reminder.scheduledAt);

    DemoReminder done = reminderWith(nullptr);
    // A local record has just a done flag, which maps to cancelled, the state that the labels show
    // as "Completed".
    done.done = true;
    const ReminderMeta local = ReminderMeta::localDefault(done);
    EXPECT_EQ(local.title, QStringLiteral("Payment reminder"));
    EXPECT_EQ(local.message, QStringLiteral("Pay up"));
    EXPECT_EQ(local.status, ReminderStatus::cancelled);
    EXPECT_EQ(local.createdAt, done.scheduledAt);
    EXPECT_EQ(ReminderMeta::localDefault(reminderWith(nullptr)).status, ReminderStatus::pending);
}

// The time left is cut to whole hours and must be below 49. So 48 h 59 min and 48 h 59 min 59 s
// both count as 48 and are due, while exactly 49 h is not.
TEST(ReminderMetaDueSoon, FortyNineWholeHoursIsTheBoundary)
{
    auto doubles = testing_support::installPlatformDoubles();
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    // isDueSoon takes no time argument, so the clock has to be fixed for the boundary to be exact.
    doubles.clock->set(now);
    ReminderMeta meta;
    meta.status = ReminderStatus::pending;

    meta.scheduledAt = now.addSecs(48 * 3600 + 59 * 60);
    EXPECT_TRUE(meta.isDueSoon());
    meta.scheduledAt = now.addSecs(49 * 3600 - 1);
    EXPECT_TRUE(meta.isDueSoon());
    meta.scheduledAt = now.addSecs(49 * 3600);
    EXPECT_FALSE(meta.isDueSoon());
    meta.scheduledAt = now.addSecs(-5 * 24 * 3600);  // already late
    EXPECT_TRUE(meta.isDueSoon());

    // One hour ahead is well inside the limit, which leaves the status as the sole reason for a
    // false result.
    meta.scheduledAt = now.addSecs(3600);
    for (const ReminderStatus status : {ReminderStatus::sent, ReminderStatus::failed, ReminderStatus::cancelled}) {
        meta.status = status;
        EXPECT_FALSE(meta.isDueSoon());
    }
}

TEST(ReminderTexts, LabelsWiresAndDefaultMessage)
{
    EXPECT_EQ(reminderTypeWire(ReminderType::followUp), QStringLiteral("follow_up"));
    EXPECT_EQ(reminderTypeFromWire(QStringLiteral("whatsapp")), ReminderType::whatsapp);
    EXPECT_EQ(reminderTypeLabel(ReminderType::payment), QStringLiteral("Scheduled Payment"));
    EXPECT_EQ(reminderChannelLabel(ReminderChannel::app), QStringLiteral("In-app"));
    // Marking a reminder done stores it as cancelled, so the user reads "Completed" here.
    EXPECT_EQ(reminderStatusLabel(ReminderStatus::cancelled), QStringLiteral("Completed"));
    EXPECT_EQ(reminderStatusFromWire(QStringLiteral("Sent")), ReminderStatus::pending);  // wire texts are lower-case

    EXPECT_EQ(recurringLabel(QStringLiteral("daily")), QStringLiteral("Every day"));
    EXPECT_EQ(recurringLabel(QStringLiteral("weekly")), QStringLiteral("Every week"));
    EXPECT_EQ(recurringLabel(QStringLiteral("monthly")), QStringLiteral("Every month"));
    // An interval without its own text falls back to the general word, just like a missing one.
    EXPECT_EQ(recurringLabel(QStringLiteral("yearly")), QStringLiteral("Recurring"));
    EXPECT_EQ(recurringLabel(std::nullopt), QStringLiteral("Recurring"));

    // The message is split around the amount. The head ends in a space, so for zero or a negative
    // amount the clause drops out and "Your outstanding amount is overdue" still reads as a
    // sentence.
    const QString tail =
        QStringLiteral("is overdue. Kindly arrange the payment at your earliest convenience. Thank you.");
    const QString head =
        QStringLiteral("Dear Asha ji, this is a payment reminder from our shop. Your outstanding amount ");
    // Whole rupees show no decimals, 1500.5 shows two, and 123456 stays without digit grouping.
    EXPECT_EQ(defaultReminderMessage(QStringLiteral("Asha"), 1500), head + QStringLiteral("of \u20B91500 ") + tail);
    EXPECT_EQ(defaultReminderMessage(QStringLiteral("Asha"), 1500.5),
              head + QStringLiteral("of \u20B91500.50 ") + tail);
    EXPECT_EQ(defaultReminderMessage(QStringLiteral("Asha"), 123456), head + QStringLiteral("of \u20B9123456 ") + tail);
    EXPECT_EQ(defaultReminderMessage(QStringLiteral("Asha"), 0), head + tail);
    EXPECT_EQ(defaultReminderMessage(QStringLiteral("Asha"), -20), head + tail);
}

}  // namespace
