/*
 * Checks the reading of ISO date texts in two steps: iso_dates::read splits a text into day, time
 * and zone offset, and iso_dates::toLocal makes a local QDateTime of those parts. The first test
 * compares the parts with a table and lists texts that must be refused. The others go through
 * expectSameLocalMoment, which takes Qt's own conversion as the right answer, so the expected
 * values follow the zone in force. Both sides of such a comparison must therefore be computed
 * under the same ZoneScope.
 */
#include "state/iso_dates.h"

#include "support/zone_scope.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// What Qt's own local-time conversion gives, which the cached offsets must match.
QDateTime reference(const iso_dates::IsoDateTime& parsed)
{
    // Without a zone the text is wall time where the program runs, so day and time stand as
    // written; with one they are wall time at that offset and have to be shifted.
    if (!parsed.hasZone)
        return QDateTime(parsed.day, parsed.time, Qt::LocalTime);
    return QDateTime(parsed.day, parsed.time, Qt::OffsetFromUTC, parsed.offsetSeconds).toLocalTime();
}

void expectSameLocalMoment(const QString& text)
{
    const auto parsed = iso_dates::read(text);
    // An ASSERT in a helper leaves only the helper, so a text that does not parse is reported and
    // the caller's loop goes on with the next one.
    ASSERT_TRUE(parsed.has_value()) << text.toStdString();
    const QDateTime read = iso_dates::toLocal(*parsed);
    const QDateTime expected = reference(*parsed);
    EXPECT_EQ(read.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << text.toStdString();
    EXPECT_EQ(read.date(), expected.date()) << text.toStdString();
    EXPECT_EQ(read.time(), expected.time()) << text.toStdString();
    EXPECT_EQ(read.offsetFromUtc(), expected.offsetFromUtc()) << text.toStdString();
    // The moment alone, as a reload compares a date with the one read before.
    EXPECT_EQ(iso_dates::momentMs(*parsed),
              read.isValid() ? std::optional<qint64>(read.toMSecsSinceEpoch()) : std::nullopt)
        << text.toStdString();
}

using testing_support::ZoneScope;

TEST(IsoDates, ReadsTheServiceFormsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        QDate day;
        QTime time;
        bool hasZone;
        int offset;
    };
    const QDate day(2026, 3, 5);
    // Fractions become milliseconds: .5 is 500 and ,123456 gives 123. Offsets are signed seconds
    // east of UTC: +05:30 is 5 * 3600 + 30 * 60 = 19800, and -03 is -10800.
    const Case valid[] = {
        {"2026-03-05", day, QTime(0, 0), false, 0},
        {" 2026-03-05 ", day, QTime(0, 0), false, 0},
        {"2026-03-05T10:20", day, QTime(10, 20), false, 0},
        {"2026-03-05 10:20:30", day, QTime(10, 20, 30), false, 0},
        {"2026-03-05t10:20:30.5", day, QTime(10, 20, 30, 500), false, 0},
        {"2026-03-05T10:20:30,123456Z", day, QTime(10, 20, 30, 123), true, 0},
        {"2026-03-05T10:20:30.123z", day, QTime(10, 20, 30, 123), true, 0},
        {"2026-03-05T10:20:30.123Z", day, QTime(10, 20, 30, 123), true, 0},
        {"2024-02-29T23:59:59.999Z", QDate(2024, 2, 29), QTime(23, 59, 59, 999), true, 0},
        {"2026-03-05T10:20:30+05:30", day, QTime(10, 20, 30), true, 19800},
        {"2026-03-05T10:20:30+0530", day, QTime(10, 20, 30), true, 19800},
        {"2026-03-05T10:20:30 -03", day, QTime(10, 20, 30), true, -10800},
    };
    for (const Case& c : valid) {
        const auto parsed = iso_dates::read(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->day, c.day) << c.text;
        EXPECT_EQ(parsed->time, c.time) << c.text;
        EXPECT_EQ(parsed->hasZone, c.hasZone) << c.text;
        EXPECT_EQ(parsed->offsetSeconds, c.offset) << c.text;
        // Bytes read as Latin-1 (how list pages are read) give the same.
        const auto fromBytes = iso_dates::read(QLatin1StringView(c.text));
        ASSERT_TRUE(fromBytes.has_value()) << c.text;
        EXPECT_EQ(fromBytes->time, c.time) << c.text;
    }
    // Several of these are one slip away from a valid form: an hour without minutes, an offset
    // hour of one digit, a separator with nothing after it. Those ending in .000Z or .000Y have
    // the full length and layout of the service's usual form, so a shortcut for that layout must
    // still check ranges and the last letter.
    for (const char* bad : {"", "yesterday", "2026-02-30", "2026-3-05", "2026-03-05T25:00", "2026-03-05T10",
                            "2026-03-05T10:20:", "2026-03-05T10:20:30.", "2026-03-05T10:20+5",
                            "2026-03-05T10:20+05:", "2026-03-05T10:20+24:00", "2026-03-05T", "2026-03-05 x",
                            "2026-03-05T10:20Zjunk", "2026-02-30T10:20:30.000Z", "2026-03-05T24:00:00.000Z",
                            "2026-03-05T10:60:30.000Z", "2026-03-05T10:20:30.000Y"}) {
        EXPECT_FALSE(iso_dates::read(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(IsoDates, LocalMomentsMatchQtInTheBinarysZone)
{
    // The first two texts name one moment, as 15:50:30 less 5:30 is 10:20:30. The 2038 one lies a
    // second past the range of a signed 32-bit count of seconds, and the 1960 one before the
    // epoch, where the milliseconds are negative.
    for (const char* text : {"2026-03-05T10:20:30.123Z", "2026-03-05T15:50:30.123+05:30", "2026-03-05T10:20:30",
                             "2026-03-05", "1999-12-31T23:59:59.999Z", "2038-01-19T03:14:08Z", "1960-06-01T12:00"})
        expectSameLocalMoment(QString::fromLatin1(text));
}

// In autumn 00:30Z and 01:30Z are both 02:30 on a Berlin clock, at +2 and then +1 hours, so only
// the offset and the moment tell them apart. In spring 00:59:59Z is 01:59:59 and the next second
// is 03:00:00.
TEST(IsoDates, LocalMomentsMatchQtAcrossDaylightSavingChanges)
{
    const ZoneScope berlin("Europe/Berlin");
    // Back and forth over both changes of 2026 (29 March, 25 October), so a cached offset that
    // outlives its span would show; the skipped and the repeated hour go to the C library.
    for (const char* text : {"2026-03-28T12:00:00Z", "2026-03-30T12:00:00Z", "2026-03-29T00:59:59Z",
                             "2026-03-29T01:00:00Z", "2026-03-29T01:30", "2026-03-29T02:30", "2026-03-29T03:30",
                             "2026-01-15T08:00", "2026-07-15T08:00", "2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z",
                             "2026-10-25T02:30", "2026-10-26T02:30", "2026-10-24T02:30", "2026-12-01", "2026-06-01"})
        expectSameLocalMoment(QString::fromLatin1(text));
}

TEST(IsoDates, AChangedZoneIsNotReadWithTheOldOffset)
{
    const QString text = QStringLiteral("2026-03-05T10:20:30");
    {
        // The braces end this scope before the next zone is set, so the same text is read under
        // one zone and then under the other within one process.
        const ZoneScope india("Asia/Kolkata");
        expectSameLocalMoment(text);
        EXPECT_EQ(iso_dates::toLocal(*iso_dates::read(text)).offsetFromUtc(), 19800);
    }
    const ZoneScope newYork("America/New_York");
    expectSameLocalMoment(text);
    // New York is still on standard time on 5 March, hence five hours behind UTC and not four.
    EXPECT_EQ(iso_dates::toLocal(*iso_dates::read(text)).offsetFromUtc(), -5 * 3600);
}

}  // namespace
