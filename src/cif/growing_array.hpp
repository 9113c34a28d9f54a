// Storage for the line store's tables: kept from one CIF to the next, grown
// by doubling, never zero-filled (each CIF writes what it later reads).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace cifsum {
namespace detail {

// `bytes` of storage, at least 64-byte aligned; throws std::bad_alloc.
void* allocate_storage(std::size_t bytes);

struct StorageRelease {
  void operator()(void* storage) const noexcept;
};

}  // namespace detail

template <typename T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  [[nodiscard]] T* data() { return data_.get(); }
  [[nodiscard]] const T* data() const { return data_.get(); }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

  // Room for `n` elements, of which the first `kept` keep their values.
  void reserve(std::size_t n, std::size_t kept) {
    if (n <= capacity_) return;
    if (n > static_cast<std::size_t>(-1) / (2 * sizeof(T))) throw std::bad_alloc();
    const std::size_t grown = std::max(n, 2 * capacity_);
    std::unique_ptr<T, detail::StorageRelease> bigger(
        static_cast<T*>(detail::allocate_storage(grown * sizeof(T))));
    if (kept > 0) std::memcpy(bigger.get(), data_.get(), std::min(kept, capacity_) * sizeof(T));
    data_ = std::move(bigger);
    capacity_ = grown;
  }
  void release() {
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<T, detail::StorageRelease> data_;
  std::size_t capacity_ = 0;
};

}  // namespace cifsum
