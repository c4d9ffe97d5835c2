#pragma once

#include <QPointer>
#include <QtGlobal>

// The loads of one screen's figures from the service, of which the latest started wins: a load
// that ends after a newer one started, or after the screen closed, changes nothing.
class LatestLoad {
public:
    // A load starts: its generation, for its end.
    quint64 start()
    {
        ++running_;
        return ++latest_;
    }

    // The tail of a load of `owner` (whose `loads` these are) that started as `generation`:
    // whether its result is taken in. Not when the screen closed meanwhile, nor when a newer load
    // started since: that one owns the result.
    template <typename Owner>
    static bool wins(const QPointer<Owner>& owner, LatestLoad Owner::*loads, quint64 generation)
    {
        if (!owner)
            return false;
        LatestLoad& mine = owner.data()->*loads;
        --mine.running_;
        return generation == mine.latest_;
    }

    bool running() const { return running_ > 0; }
    quint64 latest() const { return latest_; }

private:
    quint64 latest_ = 0;
    int running_ = 0;
};
