// An allocator whose value-less construction leaves a trivial element as it
// is: resizing a vector of millions of pairs then neither writes them nor
// touches their pages, so that several threads can fill its parts.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class orvoDefaultInitAllocator : public std::allocator<T> {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = orvoDefaultInitAllocator<U>;
  };
  orvoDefaultInitAllocator() noexcept = default;
  template <class U>
  orvoDefaultInitAllocator(const orvoDefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const orvoDefaultInitAllocator<T>&, const orvoDefaultInitAllocator<U>&) noexcept {
  return true;
}
