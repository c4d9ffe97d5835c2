/*
 * Reports when an event loop is held up. A 10 ms timer measures the gap between its ticks and,
 * when one comes too late, writes a line naming the longest pieces that Scope objects marked
 * meanwhile. startFromEnvironment() has to create the one Watch first; until then scopes and
 * events record nothing.
 */
#include "core/stall_watch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace stall_watch {
namespace {

constexpr int kTickMs = 10;
constexpr qint64 kNotedFromNs = 5'000'000;  // shorter pieces never explain a stall

std::atomic<bool> watching{false};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest marked pieces since the last tick, longest first.
struct Noted {
    const char* label = nullptr;
    qint64 ns = 0;
};
// Per thread: pieces marked on a thread other than the timer's never appear in its stall lines.
thread_local std::array<Noted, 4> noted{};

void note(const char* label, qint64 ns)
{
    // The last entry is the shortest kept. With 40, 30, 20 and 10 ms noted, a piece of 25 ms
    // replaces the 10 and is sorted into third place.
    if (ns < kNotedFromNs || ns <= noted.back().ns)
        return;
    noted.back() = {label, ns};
    std::sort(noted.begin(), noted.end(), [](const Noted& a, const Noted& b) { return a.ns > b.ns; });
}

class Watch : public QObject {
public:
    Watch(QString path, int thresholdMs) : QObject(QCoreApplication::instance()), thresholdMs_(thresholdMs)
    {
        // For "-" the file stays closed, which write() takes as stderr; a file that cannot be
        // opened ends the same way.
        if (path != QLatin1String("-")) {
            file_.setFileName(path);
            if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                std::fprintf(stderr, "stall watch: cannot write %s\n", qPrintable(path));
        }
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        last_ = monotonicNs();
        timer_.start();
        current = this;
    }
    ~Watch() override { current = nullptr; }

    static inline Watch* current = nullptr;

    void write(const QByteArray& line)
    {
        if (file_.isOpen()) {
            file_.write(line);
            file_.flush();
        } else {
            std::fputs(line.constData(), stderr);
        }
    }

private:
    void tick()
    {
        const qint64 now = monotonicNs();
        // A gap of 75 ms counts as 65 ms late, the timer's own interval being taken off.
        const qint64 lateMs = (now - last_) / 1'000'000 - kTickMs;
        last_ = now;
        if (lateMs > thresholdMs_) {
            QByteArray line =
                "stall " + QByteArray::number(lateMs) + " ms ending " + QByteArray::number(now / 1'000'000) + " ms";
            const char* separator = ": ";
            for (const Noted& piece : noted) {
                if (!piece.label)
                    break;
                line += separator + QByteArray(piece.label) + ' ' + QByteArray::number(piece.ns / 1'000'000) + " ms";
                separator = ", ";
            }
            line += '\n';
            write(line);
        }
        // Cleared after punctual ticks too, so a stall line names only pieces that ended within
        // its own gap.
        noted.fill({});
    }

    QFile file_;
    QTimer timer_;
    const int thresholdMs_;
    qint64 last_ = 0;
};

}  // namespace

void startFromEnvironment()
{
    const QString path = qEnvironmentVariable("MINTORA_STALL_LOG");
    // The path is tested first, so a call without one does not use up the flag that lets a single
    // Watch be made.
    if (path.isEmpty() || watching.exchange(true))
        return;
    bool known = false;
    const int threshold = qEnvironmentVariableIntValue("MINTORA_STALL_MS", &known);
    new Watch(path, known && threshold > 0 ? threshold : 50);
}

void noteEventOnce(const char* label)
{
    if (!watching.load(std::memory_order_relaxed) || !Watch::current)
        return;
    // Keeps the pointers, not copies: labels must stay valid for the rest of the run, as string
    // literals do. The list has no lock.
    static std::vector<const char*> noted;
    for (const char* seen : noted) {
        if (std::strcmp(seen, label) == 0)
            return;
    }
    noted.push_back(label);
    noteEvent(label);
}

void noteEvent(const char* label)
{
    if (!watching.load(std::memory_order_relaxed) || !Watch::current)
        return;
    Watch::current->write("event " + QByteArray(label) + " at " + QByteArray::number(monotonicNs() / 1'000'000) +
                          " ms\n");
}

Scope::Scope(const char* label) : label_(label)
{
    if (watching.load(std::memory_order_relaxed))
        startedNs_ = monotonicNs();
}

Scope::~Scope()
{
    // A scope entered before watching began has no start time to measure from and is left out.
    if (startedNs_)
        note(label_, monotonicNs() - startedNs_);
}

}  // namespace stall_watch
