// The parallel loop: every index once, and a worker's exception reaches the
// caller instead of ending the program.
#include "base/orvo_parallel.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

TEST(ParallelFor, VisitsEveryIndexOnceWithWorkerState) {
  for (const auto& run : {std::tuple<size_t, size_t, unsigned>{0, 4, 3}, {1, 4, 3}, {1000, 7, 3}, {1000, 1, 0},
                          {10, 100, 8}}) {
    // Plain names, not a structured binding: the lambda below captures them.
    const size_t count = std::get<0>(run), chunk = std::get<1>(run);
    const unsigned threads = std::get<2>(run);
    std::vector<std::atomic<int>> seen(count);
    const unsigned workers = orvo_parallel_workers(count, chunk, threads);
    ASSERT_GE(workers, 1u);
    std::vector<size_t> per_worker(workers, 0);
    orvo_parallel_for(count, chunk, threads, [&](size_t begin, size_t end, unsigned worker) {
      ASSERT_LT(worker, workers);
      ASSERT_LE(end - begin, chunk);
      per_worker[worker] += end - begin;
      for (size_t i = begin; i < end; ++i) ++seen[i];
    });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], 1) << "index " << i << " of " << count;
    size_t total = 0;
    for (size_t n : per_worker) total += n;
    EXPECT_EQ(total, count);
  }
  EXPECT_EQ(orvo_parallel_workers(10, 100, 8), 1u);  // one chunk, one worker
}

TEST(ParallelFor, TheFirstExceptionIsPassedOnAndStopsTheRest) {
  // One worker: nothing after the throwing chunk runs. With two, how far the
  // other worker gets before it sees the stop depends on the scheduler, so
  // only the exception is checked.
  for (const unsigned threads : {1u, 2u}) {
    std::atomic<size_t> done{0};
    EXPECT_THROW(orvo_parallel_for(100000, 1, threads,
                                   [&](size_t begin, size_t, unsigned) {
                                     if (begin == 10) throw std::runtime_error("item 10");
                                     ++done;
                                   }),
                 std::runtime_error);
    if (threads == 1) {
      EXPECT_EQ(done.load(), 10u);
    }
  }
}
