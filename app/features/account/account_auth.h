#pragma once

#include <QCoroTask>

// Puts the sign-in side in place, once, before the root is shown: the gate's builder, the
// signed-out session, the service client's sign-out hook, and the restore of a saved session
// (started, not awaited).
void installAccountAuth();

// The one full sign-out. The session turns signed out at once while the account store's
// sign-out (which keeps the gate's spinner up) runs on; the returned task is already finished,
// so callers may await it or drop it. Never fails.
QCoro::Task<> accountSignOut();
