#include "cif/growing_array.hpp"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cifsum::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;
constexpr std::size_t kLineAlignment = 64;

}  // namespace

void* allocate_storage(std::size_t bytes) {
  const bool huge = bytes >= kHugePage;
  const std::size_t alignment = huge ? kHugePage : kLineAlignment;
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  if (rounded < bytes) throw std::bad_alloc();
  void* storage = std::aligned_alloc(alignment, rounded);
  if (storage == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: where the kernel has no huge pages to give, it gives small ones.
  if (huge) (void)madvise(storage, rounded, MADV_HUGEPAGE);
#endif
  return storage;
}

void StorageRelease::operator()(void* storage) const noexcept { std::free(storage); }

}  // namespace cifsum::detail
