// The one parallel loop of the project: a range of indexes handed out in
// chunks to worker threads. The first exception a worker throws stops the
// handing out and is passed on to the caller once every worker has ended, so
// that a fault in one item never ends the program.
#pragma once

#include <cstddef>
#include <functional>

// The worker threads a loop over `count` items in chunks of `chunk` would use
// when asked for `threads` (0: one per core): never more than the chunks.
unsigned orvo_parallel_workers(size_t count, size_t chunk, unsigned threads);

// Runs work(begin, end, worker) over [0, count) in chunks of `chunk` indexes,
// handed out in ascending order, on orvo_parallel_workers(count, chunk,
// threads) threads, the calling one among them; worker is the thread's number
// (0 ... workers - 1), for state of its own. A thread that cannot be started
// leaves its share to the others. Rethrows the first exception thrown.
void orvo_parallel_for(size_t count, size_t chunk, unsigned threads,
                       const std::function<void(size_t begin, size_t end, unsigned worker)>& work);
