// Numbers 64-bit keys in the order they first come (0, 1, 2 ...), for the
// sparse sets of IDs and of ID pairs that a long sequence meets: an
// open-addressing table, without an allocation per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class orvoKeyIndex {
 public:
  // The number the key was given before, or the next one for a new key.
  uint32_t find_or_add(uint64_t key) {
    if (2 * (keys_.size() + 1) > slots_.size()) rehash();
    const size_t mask = slots_.size() - 1;
    for (size_t slot = home(key);; slot = (slot + 1) & mask) {
      const uint32_t held = slots_[slot];
      if (held == 0) {
        keys_.push_back(key);
        slots_[slot] = static_cast<uint32_t>(keys_.size());
        return static_cast<uint32_t>(keys_.size() - 1);
      }
      if (keys_[held - 1] == key) return held - 1;
    }
  }

  size_t size() const { return keys_.size(); }
  // The key numbered `number`.
  uint64_t key(uint32_t number) const { return keys_[number]; }

 private:
  size_t home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void rehash() {
    bits_ = bits_ == 0 ? 10 : bits_ + 1;
    slots_.assign(size_t{1} << bits_, 0);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < keys_.size(); ++k) {
      size_t slot = home(keys_[k]);
      while (slots_[slot] != 0) slot = (slot + 1) & mask;
      slots_[slot] = static_cast<uint32_t>(k + 1);
    }
  }

  std::vector<uint64_t> keys_;   // by number
  std::vector<uint32_t> slots_;  // number + 1; 0 for an empty slot
  int bits_ = 0;
};
