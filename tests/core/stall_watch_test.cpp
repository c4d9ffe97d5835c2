#include "support/run_sync.h"
#include "core/stall_watch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace {

qint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

// A thread held up by marked work gets one line naming the work, with the stall's length; work
// on the thread that never holds it up past the threshold writes nothing of its own. An event
// noted once is noted the first time only, on the clock of the stall lines; one noted each time,
// every time.
TEST(StallWatch, NotesAStallWithTheMarkedWorkThatRanInIt)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stalls.log"));
    qputenv("MINTORA_STALL_LOG", log.toUtf8());
    qputenv("MINTORA_STALL_MS", "100");
    stall_watch::startFromEnvironment();
    stall_watch::startFromEnvironment();  // once: a second start adds no second watch
    testing_support::spinUntil([] { return false; }, 50ms);
    const qint64 beforeEvent = monotonicMs();
    stall_watch::noteEventOnce("first page");
    const qint64 afterEvent = monotonicMs();
    stall_watch::noteEventOnce("first page");
    stall_watch::noteEvent("list read");
    stall_watch::noteEvent("list read");
    {
        // In the same turn as the held work: it would be named beside it if every piece counted.
        const stall_watch::Scope quick("quick work");
    }
    {
        const stall_watch::Scope held("held work");
        std::this_thread::sleep_for(400ms);  // the stimulus: the window's thread stalls
    }
    testing_support::spinUntil([] { return false; }, 50ms);
    qunsetenv("MINTORA_STALL_LOG");
    qunsetenv("MINTORA_STALL_MS");

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QByteArray> held;
    QList<QByteArray> events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.contains("held work"))
            held.append(line);
        if (line.startsWith("event "))
            events.append(line);
        EXPECT_FALSE(line.contains("quick work")) << line.toStdString();
    }
    ASSERT_EQ(events.size(), 3);
    EXPECT_TRUE(events[1].startsWith("event list read at ")) << events[1].toStdString();
    EXPECT_TRUE(events[2].startsWith("event list read at ")) << events[2].toStdString();
    const QList<QByteArray> eventWords = events.first().split(' ');
    ASSERT_EQ(eventWords.size(), 6) << events.first().toStdString();
    EXPECT_EQ(eventWords[1] + ' ' + eventWords[2], "first page");
    EXPECT_GE(eventWords[4].toLongLong(), beforeEvent);
    EXPECT_LE(eventWords[4].toLongLong(), afterEvent);
    ASSERT_EQ(held.size(), 1);
    const QList<QByteArray> words = held.first().split(' ');
    ASSERT_GE(words.size(), 6);
    EXPECT_EQ(words[0], "stall");
    EXPECT_GE(words[1].toInt(), 300);  // the 400 ms held, less the tick it was due after
    const QByteArray label = "held work ";
    const QByteArray after = held.first().mid(held.first().indexOf(label) + label.size());
    EXPECT_GE(after.left(after.indexOf(' ')).toInt(), 400);  // how long the work itself ran
}
