/*
 * Splits the index range into fixed-size chunks that worker threads claim from one shared atomic
 * counter, with the calling thread taking part as worker 0. orvo_parallel_workers caps the thread
 * count at the number of chunks. orvo_parallel_for starts the helpers, runs its own share, joins
 * every helper, and only then rethrows the first captured exception.
 */
#include "base/orvo_parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

unsigned orvo_parallel_workers(size_t count, size_t chunk, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Ceiling division, with a chunk of 0 treated as 1: count 10 with chunk 4 gives 3 chunks. Count
  // 0 gives 0 chunks, which the outer max still turns into one worker.
  const size_t chunks = (count + std::max<size_t>(chunk, 1) - 1) / std::max<size_t>(chunk, 1);
  return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(threads, chunks)));
}

void orvo_parallel_for(size_t count, size_t chunk, unsigned threads,
                       const std::function<void(size_t, size_t, unsigned)>& work) {
  chunk = std::max<size_t>(chunk, 1);
  const unsigned workers = orvo_parallel_workers(count, chunk, threads);
  std::atomic<size_t> next{0};
  std::mutex error_mutex;
  std::exception_ptr error;
  auto run = [&](unsigned worker) {
    try {
      for (;;) {
        // Each fetch_add gives the thread a begin no other thread gets. A claim at or past count
        // only ends that thread's loop.
        const size_t begin = next.fetch_add(chunk);
        if (begin >= count) break;
        work(begin, std::min(count, begin + chunk), worker);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(error_mutex);
      if (!error) error = std::current_exception();
      // Pushing next to count makes every other thread's next claim fail, so no new chunk starts
      // after a fault; chunks already running still finish.
      next = count;
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned n = 1; n < workers; ++n) {
    try {
      helpers.emplace_back(run, n);
    } catch (...) {
      break;  // fewer threads: the work gets done all the same
    }
  }
  run(0);
  for (std::thread& helper : helpers) helper.join();
  if (error) std::rethrow_exception(error);
}
