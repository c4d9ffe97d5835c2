#pragma once

#include "real_input.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// What the large shop's measuring program watches in the program it drives: the program's own
// stall lines, the first paint of a section's content, and clicks sent through the window system.
namespace program_driver {

// CLOCK_MONOTONIC in ms, the clock of the stall lines.
double nowMs();

// The program's resident memory (VmRSS) in MB.
double residentMb();

// What the allocator holds, as "heap 120.3 MB in use, 35.1 MB free": memory freed but kept by the
// allocator counts in the resident memory too, and tells retention from growth.
QString heapFigures();

// The moment (ms) the program noted `event` in its stall log (MINTORA_STALL_LOG), or 0.
double loggedEventMs(const QString& event);
// The last moment (ms) within [fromMs, toMs] the program noted `event`, or 0.
double lastLoggedEventMs(const QString& event, double fromMs, double toMs);

// The longest stall that ended within [fromMs, toMs], as "312 ms (labels)".
QString longestStall(double fromMs, double toMs);

// Runs the event loop as the program's own does, woken by each event, until `done` holds (read
// every 2 ms) or the limit passes; views given up with deleteLater go, as in the program.
bool waitInLoop(const std::function<bool()>& done, std::chrono::milliseconds limit);

class Program;

// Opens the program's window, tall enough for every tile of the sidebar (a real click reaches only
// what is on screen), where real clicks can be made; what went wrong, or empty.
QString openForMeasures(Program& program, const RealPointer& pointer);

// The workspace is shown with its shop loaded: no loading bar in it.
bool loadedWorkspaceShown();

// Whether `widget` is, or is inside, a widget named `objectName`.
bool inside(QWidget* widget, const QString& objectName);

// A real click (XTest) in the middle of `widget`; the moment it was sent.
double realClick(RealPointer& pointer, QWidget* widget);

// The first paint of a widget that `matches`, in ms.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget*)> matches);
    ~PaintWatch() override;
    double atMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> matches_;
};

// The first paint of a section's own content: the rows of its table (a table with rows), its
// figures, or its page where it shows neither; an empty state counts, as the content of an empty
// list. Watched over the whole application, so nothing painted before anyone looks is missed.
class SectionContentWatch : public QObject {
public:
    explicit SectionContentWatch(QString slug);
    ~SectionContentWatch() override;
    double atMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString slug_;
    QStringList content_;  // object names of the content; empty: the page itself
};

// Clicks as a user makes them while the shop loads: from the moment the program noted the shop's
// first list page, a real click (XTest) every 50 ms at a point of the window that does nothing
// but take the focus. Notes when each was sent and when the window's thread took it.
class LoadClicks : public QObject {
public:
    LoadClicks();
    ~LoadClicks() override;
    // Where to click, in screen pixels; no click is sent before it is set.
    void aimAt(QPoint global);
    void start();
    // Stops sending; clicks sent by then are still taken as the loop turns.
    void stop();
    // (sent, taken) in ms, in order, for the clicks taken so far.
    std::vector<std::pair<double, double>> clicks() const;
    double firstPageMs() const { return firstPageMs_.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::atomic<bool> running_{false};
    std::atomic<int> x_{-1}, y_{-1};
    std::atomic<double> firstPageMs_{0};
    std::thread sender_;
    mutable std::mutex lock_;
    std::vector<double> sent_;
    std::vector<double> taken_;
};

}  // namespace program_driver
