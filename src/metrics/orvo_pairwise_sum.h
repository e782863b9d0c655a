// Sums added in the order in which the reference's numerical library adds a
// contiguous array of doubles, so that values derived from long sums agree
// with the reference to the last digit.
#pragma once

#include <cstdint>

// A term of a long vector that is zero elsewhere.
struct orvoSparseTerm {
  uint64_t index;
  double value;
};

// The sum of such a vector (terms sorted by index, within [first, first +
// count)): halves down to blocks of at most 128, each block in eight running
// sums. The zeros add nothing, so only the terms are visited.
double orvo_pairwise_sum(const orvoSparseTerm* begin, const orvoSparseTerm* end, uint64_t first,
                         uint64_t count);
