// An allocator for large working buffers: a block of at least one large page (2 MiB) is aligned
// to one and offered to the kernel for large pages, so that it is mapped in a few faults instead
// of one a 4 KiB page, and read without missing the address translation caches. Smaller blocks
// come from malloc as usual.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vorn {

template <class T>
struct LargePageAllocator {
  using value_type = T;
  static constexpr size_t kLargePage = size_t{2} << 20;

  LargePageAllocator() = default;
  template <class U>
  explicit LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    void* p;
    if (bytes < kLargePage) {
      p = std::malloc(bytes);
    } else {
      // Whole large pages, as aligned_alloc asks; the kernel backs only what is touched.
      const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
      p = std::aligned_alloc(kLargePage, size);
#if defined(MADV_HUGEPAGE)
      if (p != nullptr) ::madvise(p, size, MADV_HUGEPAGE);
#endif
    }
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) {
    std::free(p);
  }
  bool operator==(const LargePageAllocator&) const {
    return true;
  }
};

}  // namespace vorn
