// The small vector against std::vector: the same random operations on values
// that fit inside it three, one and one at a time.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/orvo_small_vector.h"

namespace {

// A 12-byte value type with defaulted equality, so the vectors can be compared element by element.
struct Cell {
  uint32_t row, col;
  float value;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Applies the same random operation to both containers 20000 times. After each step it checks
// size, capacity of at least the size, and equal contents.
template <class T, class Make>
void compare_with_std_vector(Make make, uint32_t seed) {
  std::mt19937 random(seed);
  orvoSmallVector<T> small;
  std::vector<T> reference;
  for (int step = 0; step < 20000; ++step) {
    // n from 0 to 7 is used by resize, assign and reserve, so sizes cross kInline often.
    const uint32_t n = static_cast<uint32_t>(random() % 8);
    // A value is drawn on every step, used or not, which keeps the random sequence fixed for a
    // given seed.
    const T value = make(static_cast<uint32_t>(random()));
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:
        small.push_back(value);
        reference.push_back(value);
        break;
      case 3:
        if (!reference.empty()) {
          small.pop_back();
          reference.pop_back();
        }
        break;
      case 4: {
        // at can equal the size, so insertion at the end is covered as well.
        const size_t at = reference.empty() ? 0 : random() % (reference.size() + 1);
        small.insert(small.begin() + at, value);
        reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), value);
        break;
      }
      case 5:
        if (!reference.empty()) {
          const size_t at = random() % reference.size();
          small.erase(small.begin() + at);
          reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      case 6:
        small.resize(n, value);
        reference.resize(n, value);
        break;
      case 7:
        small.assign(n, value);
        reference.assign(n, value);
        break;
      case 8: {
        // Copy construction, then move construction, then copy assignment. The reference is left
        // alone because the contents must not change.
        orvoSmallVector<T> copy(small);
        orvoSmallVector<T> moved(std::move(copy));
        small = moved;  // a copy of a copy
        if (random() % 2) small.shrink_to_fit();
        break;
      }
      default:
        if (random() % 4 == 0) {
          small.clear();
          reference.clear();
        } else {
          // Only the small vector reserves, up to 28 elements. Reserving must not change the
          // contents.
          small.reserve(n * 4);
        }
    }
    ASSERT_EQ(small.size(), reference.size()) << "step " << step;
    ASSERT_GE(small.capacity(), small.size());
    ASSERT_TRUE(small == reference) << "step " << step;
  }
}

}  // namespace

TEST(SmallVector, BehavesAsAStdVector) {
  // Each instance is 16 bytes. kInline is 3 for 4-byte int32_t values but 1 for the 12-byte Cell
  // and for a pointer.
  static_assert(sizeof(orvoSmallVector<int32_t>) == 16 && orvoSmallVector<int32_t>::kInline == 3);
  static_assert(sizeof(orvoSmallVector<Cell>) == 16 && orvoSmallVector<Cell>::kInline == 1);
  static_assert(sizeof(orvoSmallVector<const Cell*>) == 16 && orvoSmallVector<const Cell*>::kInline == 1);
  compare_with_std_vector<int32_t>([](uint32_t r) { return static_cast<int32_t>(r); }, 1);
  compare_with_std_vector<Cell>([](uint32_t r) { return Cell{r, r / 2, static_cast<float>(r % 100)}; }, 2);
  static const Cell cells[16] = {};
  compare_with_std_vector<const Cell*>([](uint32_t r) { return &cells[r % 16]; }, 3);
}
