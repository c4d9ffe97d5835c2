#pragma once

// Every reload builds the shop's records afresh on the record thread (about 100 MB for a large
// shop) and lets go there of the ones they replace. Left to itself, the allocator hands the
// emptied part of that thread's heap back to the system, and the next reload faults every page
// of it in again: on a virtual machine that cost as much as reading the records. Each heap keeps
// up to 8 MB free for reuse instead, and lists of up to 4 MB come from the heaps. Process-wide,
// as the allocator's settings are; to be called before the record thread first allocates.
void keepRecordMemory();

// Gives the system back the whole pages that lie free between the heaps' blocks; the free top of
// each heap, up to 8 MB, stays. For after a reload has let go of the shop it replaced: what the
// reload needed beside the records (pages of text, indexes over every id) grows with the shop,
// and left free between the records it stayed with the program for good.
void giveBackFreedRecordMemory();
