#include "cif/line_store.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace cifsum {
namespace {

// A file of more lines than this is cut here, so that line numbers never
// overflow; no CIF comes near it.
constexpr std::size_t kMaxLines = INT_MAX / 4;

}  // namespace

void LineStore::clear() {
  size_ = 0;
  line_count_ = 0;
  cut_.first_cut_line = 0;
}

void LineStore::release_above(std::size_t bytes) {
  const std::size_t held =
      bytes_.capacity() + sizeof(std::uint64_t) * (lines_.capacity() + white_.capacity());
  if (held <= bytes) return;
  bytes_.release();
  lines_.release();
  white_.release();
  clear();
}

char* LineStore::room(std::size_t room) {
  bytes_.reserve(size_ + room + kSlack, size_);
  return bytes_.data() + size_;
}

// One pass over the file (line_pass.hpp).
void LineStore::finish() {
  (void)room(0);
  char* const data = bytes_.data();
  // The slack reads as blanks: no line feed, no token, nothing special.
  std::memset(data + size_, ' ', kSlack);
  const std::size_t blocks = (size_ + 63) / 64;
  white_.reserve(blocks + 2, 0);
  std::fill_n(white_.data() + blocks, 2, ~std::uint64_t{0});
  lines_.reserve(size_ / 64 + 64, 0);
  line_count_ = static_cast<int>(split_lines(data, size_, white_.data(), lines_, kMaxLines, cut_));
}

}  // namespace cifsum
