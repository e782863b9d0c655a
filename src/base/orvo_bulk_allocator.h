// The allocator of vectors of millions of small records that several threads
// fill. Construction without a value leaves a trivial element as it is, so
// resizing neither writes the elements nor touches their pages. Blocks of a
// megabyte or more are mapped from the system directly: freeing one gives
// its memory back at once, whatever the heap held before (freed heap blocks
// stay with the process, and a long session's heap takes blocks of many
// megabytes from its free lists), and room never written takes none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

template <class T>
class orvoBulkAllocator {
 public:
  using value_type = T;
  orvoBulkAllocator() noexcept = default;
  template <class U>
  orvoBulkAllocator(const orvoBulkAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapped) return std::allocator<T>().allocate(n);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapped) {
      std::allocator<T>().deallocate(block, n);
    } else {
      munmap(block, bytes);
    }
  }

  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }

 private:
  static constexpr size_t kMapped = size_t{1} << 20;
};

template <class T, class U>
bool operator==(const orvoBulkAllocator<T>&, const orvoBulkAllocator<U>&) noexcept {
  return true;
}

// Gives back the whole pages within [begin, end) of a live block, heap or
// mapped, that its owner will never read again: a reader that walks a large
// block once lets its peak fall as it goes instead of when the block is
// freed. Those pages then read as zeros; the block is freed as usual.
inline void orvo_release_pages(const void* begin, const void* end) noexcept {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
