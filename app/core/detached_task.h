#pragma once

#include <QCoroTask>
#include <QString>

// Runs a task that nobody awaits (the sign-out hook, a background load, a language write) to its
// end. A failure is logged under `what`, with the error's user-facing text only, and goes no
// further; a task left unwatched would otherwise lose it silently.
void runDetached(QCoro::Task<> task, QString what);

// Held in the frame of a task that runs on by itself without runDetached (a user action, whose
// task its caller may drop): counts it among the running tasks until the frame goes.
class DetachedTaskCount {
public:
    DetachedTaskCount();
    ~DetachedTaskCount();
    DetachedTaskCount(const DetachedTaskCount&) = delete;
    DetachedTaskCount& operator=(const DetachedTaskCount&) = delete;
};

// How many tasks started through runDetached, or counted by a DetachedTaskCount, have not ended
// yet: tests wait for none before the fakes those tasks use go away.
int detachedTasksRunning();
