// A vector of plain values, 16 bytes itself, that keeps its first few values
// inside it: 12 bytes of them for values aligned to 4 bytes or less (a
// matrix cell, three IDs), 8 bytes for others (one pointer). The records of
// a long sequence hold millions of such lists with one or two values each,
// which then cost no allocation of their own. The operations are those of
// std::vector that the records use; sizes are below 2^31.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>

// Bit 31 of size_ marks heap storage, and the low 31 bits hold the size. room_ holds either the
// inline values or the heap capacity and pointer, so moves, copies and the destructor deal only in
// raw bytes, which the static_assert permits.
template <class T>
class alignas(alignof(T) <= 4 ? 4 : 8) orvoSmallVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "orvoSmallVector holds plain values only");
  // With alignment of 4 or less, the 12 bytes from byte 4 hold values: int32_t gives kInline 3.
  // Otherwise values start at byte 8 to keep their alignment, leaving 8 bytes: one double or one
  // 64-bit pointer.
  static constexpr bool kPacked = alignof(T) <= 4;

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  // Values held inside, without an allocation.
  static constexpr uint32_t kInline = static_cast<uint32_t>((kPacked ? 12 : 8) / sizeof(T));

  orvoSmallVector() = default;
  explicit orvoSmallVector(size_t n, const T& value = T()) { assign(n, value); }
  orvoSmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  orvoSmallVector(It first, It last) {
    assign(first, last);
  }
  orvoSmallVector(const orvoSmallVector& other) { assign(other.begin(), other.end()); }
  // take copies the bits, heap pointer included, and leaves other empty and inline, so its
  // destructor frees nothing.
  orvoSmallVector(orvoSmallVector&& other) noexcept { take(other); }
  ~orvoSmallVector() { release(); }

  orvoSmallVector& operator=(const orvoSmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  // The own heap block is freed first, because take overwrites the pointer to it.
  orvoSmallVector& operator=(orvoSmallVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  orvoSmallVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  // The heap flag is masked off, so a heap vector of 5 values still reports 5.
  size_t size() const { return size_ & kSizeMask; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return on_heap() ? heap_capacity() : kInline; }
  T* data() { return on_heap() ? heap_data() : inline_data(); }
  // Both data overloads share one body; the const_cast only reads the layout.
  const T* data() const { return const_cast<orvoSmallVector*>(this)->data(); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  const T* cbegin() const { return begin(); }
  const T* cend() const { return end(); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  void reserve(size_t n) {
    if (n > capacity()) regrow(n);
  }
  void shrink_to_fit() {
    if (on_heap() && heap_capacity() > size()) regrow(size());
  }
  void clear() { set_size(0); }
  // Growth doubles the capacity with a floor of 4. An inline int32_t vector of 3 moves to a block
  // of 6, and a double vector of 1 moves to a block of 4.
  void push_back(const T& value) {
    if (size() == capacity()) {
      const T copy = value;  // the value may live in this vector
      regrow(std::max<size_t>(2 * capacity(), 4));
      data()[size()] = copy;
    } else {
      data()[size()] = value;
    }
    set_size(size() + 1);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    // T is brace-initialised from the arguments and then copied in, which the trivially copyable T
    // allows.
    push_back(T{std::forward<Args>(args)...});
    return back();
  }
  void pop_back() { set_size(size() - 1); }
  void resize(size_t n, const T& value = T()) {
    const size_t old = size();
    if (n > capacity()) {
      const T copy = value;
      // Growing to at least twice the capacity keeps repeated resize by one from reallocating each
      // time.
      regrow(std::max(n, 2 * capacity()));
      std::fill(data() + old, data() + n, copy);
    } else if (n > old) {
      std::fill(data() + old, data() + n, value);
    }
    set_size(n);
  }
  void assign(size_t n, const T& value) {
    const T copy = value;
    clear();
    reserve(n);
    std::fill(data(), data() + n, copy);
    set_size(n);
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void assign(It first, It last) {
    // When the values do not fit, they are copied into a separate vector first. The old storage
    // stays alive until the copy ends, so a range lying inside this vector is read before it is
    // freed.
    const size_t n = static_cast<size_t>(std::distance(first, last));
    if (n > capacity()) {
      orvoSmallVector fresh;
      fresh.regrow(n);
      std::copy(first, last, fresh.data());
      fresh.set_size(n);
      *this = std::move(fresh);
      return;
    }
    std::copy(first, last, data());
    set_size(n);
  }
  T* insert(const T* position, const T& value) {
    // The offset is taken before regrow can move the values, which would leave position pointing
    // at freed memory.
    const size_t at = static_cast<size_t>(position - begin());
    const T copy = value;
    if (size() == capacity()) regrow(std::max<size_t>(2 * capacity(), 4));
    T* base = data();
    // memmove handles the overlap of shifting the tail up by one. With at == size() it moves
    // nothing and appends.
    std::memmove(static_cast<void*>(base + at + 1), base + at, (size() - at) * sizeof(T));
    base[at] = copy;
    set_size(size() + 1);
    return base + at;
  }
  T* erase(const T* first, const T* last) {
    const size_t from = static_cast<size_t>(first - begin()), to = static_cast<size_t>(last - begin());
    T* base = data();
    // The tail after last slides down over the erased range, and the size drops by its length.
    std::memmove(static_cast<void*>(base + from), base + to, (size() - to) * sizeof(T));
    set_size(size() - (to - from));
    return base + from;
  }
  T* erase(const T* position) { return erase(position, position + 1); }
  void swap(orvoSmallVector& other) noexcept {
    // Three moves, each a byte copy, so swap neither allocates nor throws.
    orvoSmallVector held(std::move(other));
    other = std::move(*this);
    *this = std::move(held);
  }

  // Compares with any range that has size() and begin(), such as a std::vector, element by
  // element.
  template <class Range>
    requires requires(const Range& r) {
      r.size();
      r.begin();
    }
  friend bool operator==(const orvoSmallVector& a, const Range& b) {
    return a.size() == static_cast<size_t>(b.size()) && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // Sizes must stay below 2^31 so that they never reach the flag bit; regrow enforces this.
  static constexpr uint32_t kOnHeap = 0x80000000u;
  static constexpr uint32_t kSizeMask = 0x7FFFFFFFu;

  bool on_heap() const { return (size_ & kOnHeap) != 0; }
  // Writing the size keeps the heap flag as it is.
  void set_size(size_t n) { size_ = (size_ & kOnHeap) | static_cast<uint32_t>(n); }

  // From byte 4 on: packed, the values, or the capacity and the pointer;
  // otherwise the capacity, then the pointer or the values at byte 8.
  unsigned char* room() { return kPacked ? room_ : room_ + 4; }
  T* inline_data() { return reinterpret_cast<T*>(room()); }
  // memcpy reads the pointer from bytes 4 to 11. In the packed layout, with 4-byte alignment,
  // those bytes may not be aligned for a pointer.
  T* heap_data() const {
    T* block;
    std::memcpy(&block, room_ + 4, sizeof block);
    return block;
  }
  uint32_t heap_capacity() const {
    uint32_t n;
    std::memcpy(&n, room_, sizeof n);
    return n;
  }
  void set_heap(T* block, uint32_t n) {
    std::memcpy(room_, &n, sizeof n);
    std::memcpy(room_ + 4, &block, sizeof block);
  }

  // Moves the values to a block of exactly n (or inside, when they fit).
  void regrow(size_t n) {
    // A larger n would spill into the heap flag bit.
    if (n > kSizeMask) throw std::length_error("orvoSmallVector: too many values");
    const size_t count = std::min(size(), n);
    // Shrinking to n values that fit inline copies them back from the heap and clears the flag. A
    // vector that is already inline is left alone.
    if (n <= kInline) {
      if (!on_heap()) return;
      T* old = heap_data();
      size_ &= kSizeMask;
      std::memcpy(static_cast<void*>(inline_data()), old, count * sizeof(T));
      std::free(old);
      return;
    }
    T* fresh = static_cast<T*>(std::malloc(n * sizeof(T)));
    if (!fresh) throw std::bad_alloc();
    // Copies from wherever the values are now, inline or heap, before set_heap overwrites the
    // bytes that may hold them.
    std::memcpy(static_cast<void*>(fresh), data(), count * sizeof(T));
    if (on_heap()) std::free(heap_data());
    // The flag is set first, and set_size leaves it untouched afterwards.
    size_ |= kOnHeap;
    set_heap(fresh, static_cast<uint32_t>(n));
  }
  void release() {
    // size_ is reset to 0, so the vector is inline and empty again and a second release frees
    // nothing.
    if (on_heap()) std::free(heap_data());
    size_ = 0;
  }
  void take(orvoSmallVector& other) {
    // The byte copy moves inline values and the heap pointer alike. Clearing other.size_ gives up
    // its ownership of the block.
    size_ = other.size_;
    std::memcpy(room_, other.room_, sizeof room_);
    other.size_ = 0;
  }

  // Stays a 32-bit word, so the whole vector is 16 bytes.
  uint32_t size_ = 0;  // with kOnHeap
  // Zero-initialised, so a default-constructed vector is inline and empty.
  unsigned char room_[12] = {};
};
