#pragma once

// Every reload builds the shop's records afresh on the record threads (about 100 MB for a large
// shop) and lets go there of the ones they replace. Left to itself, the allocator hands the
// emptied part of those threads' heaps back to the system, and the next reload faults every page
// of it in again: on a virtual machine that cost as much as reading the records. Each heap keeps
// up to 8 MB free for reuse instead, and lists of up to 4 MB come from the heaps. Process-wide,
// as the allocator's settings are; to be called before the record threads first allocate.
void keepRecordMemory();
