#pragma once

#include <QtGlobal>

// Gives the system back the whole pages that lie free between the heaps' blocks; the free top of
// each heap, up to 1 MB, stays. For after a large shop's records, rows or indexes were let go of:
// freed between blocks still in use, their pages stay with the program until the allocator is
// told, and a large shop then held tens of megabytes more after one save than after another.
void giveBackFreeMemory();

// The same, made soon on a thread of its own once the asks have stopped for a moment. A pass
// locks each heap in turn, the window thread's too, for tens of milliseconds on a large shop: the
// releases of one save (the shop it replaced, the screens' last indexes) are given back by one
// pass after them, not by one pass each in the middle of the window's busiest turns.
void giveBackFreeMemorySoon();

// Waits until every give-back asked for so far has been made; how many passes were made.
void waitForGivingBack();
quint64 givingBackPasses();
