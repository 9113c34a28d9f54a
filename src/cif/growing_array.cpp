#include "cif/growing_array.hpp"

#include <cstdlib>

#if defined(CIFSUM_HUGE_PAGE_ADVICE) && defined(__linux__)
#include <sys/mman.h>
#endif

namespace cifsum::detail {
namespace {

constexpr std::size_t kLineAlignment = 64;

// Advice to back blocks of 2 MiB and more with huge pages was timed against
// none on a first run after a pause, as a user reads a large CIF once
// (bench/huge-pages.sh): it took three to four times as long, the kernel
// being slow to find huge pages that have lain free. It is left out;
// CIFSUM_HUGE_PAGE_ADVICE builds it in, for that benchmark alone.
#if defined(CIFSUM_HUGE_PAGE_ADVICE) && defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = std::size_t{1} << 21;

void advise_huge_pages(void* storage, std::size_t bytes) {
  (void)madvise(storage, bytes, MADV_HUGEPAGE);
}
#else
constexpr std::size_t kHugePage = 0;  // none asked for

void advise_huge_pages(void* /*storage*/, std::size_t /*bytes*/) {}
#endif

}  // namespace

void* allocate_storage(std::size_t bytes) {
  const bool huge = kHugePage != 0 && bytes >= kHugePage;
  const std::size_t alignment = huge ? kHugePage : kLineAlignment;
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  if (rounded < bytes) throw std::bad_alloc();
  void* storage = std::aligned_alloc(alignment, rounded);
  if (storage == nullptr) throw std::bad_alloc();
  if (huge) advise_huge_pages(storage, rounded);
  return storage;
}

void StorageRelease::operator()(void* storage) const noexcept { std::free(storage); }

}  // namespace cifsum::detail
