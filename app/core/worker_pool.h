#pragma once

class QThreadPool;

// The threads the program's own work runs on beside the window's thread (reads aside, records
// let go of, a saved entry placed). Not Qt's shared pool: the window's painting hands large fills
// to that one and waits for them, so a long pass of ours there would hold up a frame until it
// ended.
QThreadPool* workerPool();
