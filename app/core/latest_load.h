#pragma once

#include <QPointer>
#include <QtGlobal>

// The loads of one screen's figures from the service, of which the latest started wins: a load
// that ends after a newer one started, after the screen closed, or after what it loads stopped
// being wanted (`drop`), changes nothing. Every loader that replaces what a screen shows uses it.
class LatestLoad {
public:
    // A load starts: its generation, for its end.
    quint64 start()
    {
        ++running_;
        return ++latest_;
    }

    // What is loading now is not wanted any more (the text it was for changed, another picture
    // was chosen): a load that ends later takes nothing in.
    void drop() { ++latest_; }

    // The tail of a load of `owner` (whose `loads` these are) that started as `generation`:
    // whether its result is taken in. Not when the screen closed meanwhile, nor when a newer load
    // started or the load was dropped since. `owner` is a QPointer or a UiGuard of the screen.
    template <typename Guard, typename Owner>
    static bool wins(const Guard& owner, LatestLoad Owner::*loads, quint64 generation)
    {
        Owner* const alive = owner.operator->();
        if (!alive)
            return false;
        LatestLoad& mine = alive->*loads;
        --mine.running_;
        return generation == mine.latest_;
    }

    bool running() const { return running_ > 0; }
    quint64 latest() const { return latest_; }

private:
    quint64 latest_ = 0;
    int running_ = 0;
};
