#pragma once

// Gives the system back the whole pages that lie free between the heaps' blocks; the free top of
// each heap, up to 1 MB, stays. For after a large shop's records, rows or indexes were let go of:
// freed between blocks still in use, their pages stay with the program until the allocator is
// told, and a large shop then held tens of megabytes more after one save than after another.
void giveBackFreeMemory();
