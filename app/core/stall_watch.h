#pragma once

#include <QtGlobal>

// A watch over the window's thread for people measuring the program: with MINTORA_STALL_LOG set
// (a file to append to, or "-" for standard error) a timer on the thread notes every turn of the
// event loop that comes later than MINTORA_STALL_MS (default 50) milliseconds, one line each:
//   stall 312 ms ending 8123456 ms: hub index 280 ms, dashboard figures 25 ms
// The end is read on the monotonic clock (CLOCK_MONOTONIC, in ms), so a measuring program can
// place the stall among its own steps; the labels are the longest marked pieces of work that ran
// in the stall. Off (the default), a marked piece costs one test of a flag.
namespace stall_watch {

// Starts the watch on the calling thread when the environment asks for it; once.
void startFromEnvironment();

// Notes the moment `label` (a text that lives for the program) first happened, once per label:
//   event first list page at 8123456 ms
// so that a measuring program can act on it (a click sent once the shop's first page arrived).
void noteEventOnce(const char* label);
// Notes the moment `label` happened, every time it happens (each reload's steps), in the same form.
void noteEvent(const char* label);

// Marks a piece of work on the window's thread under a label (a text that lives for the program,
// such as a literal) for the watch's lines.
class Scope {
public:
    explicit Scope(const char* label);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const char* label_;
    qint64 startedNs_ = 0;
};

}  // namespace stall_watch
