#pragma once

#include <QCoroTask>
#include <QString>

// Runs a task that nobody awaits (the sign-out hook, a background load, a language write) to its
// end. A failure is logged under `what`, with the error's user-facing text only, and goes no
// further; a task left unwatched would otherwise lose it silently.
void runDetached(QCoro::Task<> task, QString what);

// How many tasks started through runDetached have not ended yet: tests wait for none before the
// fakes those tasks use go away.
int detachedTasksRunning();
