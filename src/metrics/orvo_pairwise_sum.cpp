/*
 * Sums a sparse vector's terms by halving the index range at multiples of eight, and summing each
 * small block in eight lanes chosen by the index offset modulo eight.
 */
#include "metrics/orvo_pairwise_sum.h"

#include <algorithm>

double orvo_pairwise_sum(const orvoSparseTerm* begin, const orvoSparseTerm* end, uint64_t first,
                         uint64_t count) {
  if (begin == end) return 0.0;
  if (count < 8) {
    double sum = 0.0;
    for (const orvoSparseTerm* t = begin; t != end; ++t) sum += t->value;
    return sum;
  }
  if (count <= 128) {
    double lanes[8] = {};
    // Only terms below the last multiple of eight go into lanes; e.g. count 20 puts offsets 0–15
    // into lanes and adds 16–19 one by one.
    const uint64_t blocked = count - count % 8;
    const orvoSparseTerm* t = begin;
    for (; t != end && t->index - first < blocked; ++t) lanes[(t->index - first) % 8] += t->value;
    double sum =
        ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; t != end; ++t) sum += t->value;
    return sum;
  }
  uint64_t half = count / 2;
  half -= half % 8;
  const orvoSparseTerm* middle = std::lower_bound(
      begin, end, first + half, [](const orvoSparseTerm& t, uint64_t index) { return t.index < index; });
  return orvo_pairwise_sum(begin, middle, first, half) +
         orvo_pairwise_sum(middle, end, first + half, count - half);
}
