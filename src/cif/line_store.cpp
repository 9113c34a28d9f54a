#include "cif/line_store.hpp"

#include <algorithm>
#include <bit>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {
namespace {

// A file of more lines than this is cut here, so that line numbers never
// overflow; no CIF comes near it.
constexpr std::size_t kMaxLines = INT_MAX / 4;

// Bit i set where data[i] is a line feed, for the 64 bytes at `data`.
std::uint64_t line_feeds_of(const char* data) {
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
    bits |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_feed)))}
        << (16 * k);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) {
    if (data[i] == '\n') bits |= std::uint64_t{1} << i;
  }
  return bits;
#endif
}

}  // namespace

void LineStore::clear() {
  size_ = 0;
  spans_.clear();
}

void LineStore::release_above(std::size_t bytes) {
  if (bytes_.capacity() <= bytes) return;
  std::vector<char>().swap(bytes_);
  std::vector<std::uint64_t>().swap(spans_);
  size_ = 0;
}

void LineStore::reserve(std::size_t file_size) {
  const std::size_t needed = file_size + kReadSize + kLineWidth;
  if (bytes_.size() < needed) bytes_.resize(needed);
}

char* LineStore::room(std::size_t room) {
  const std::size_t needed = size_ + room + kLineWidth;
  if (bytes_.size() < needed) bytes_.resize(std::max(needed, 2 * bytes_.size()));
  return bytes_.data() + size_;
}

// One pass over the file for its line feeds, 64 bytes at a time. A
// carriage return just before the line feed is not part of the line; a line
// of more than 80 characters is cut anyway; a last line without a line feed
// still counts.
void LineStore::finish() {
  (void)room(0);  // the slack after the last line
  const char* const data = bytes_.data();
  std::size_t line_start = 0;
  const auto add_line = [&](std::size_t end, bool at_line_feed) {
    const std::size_t piece = end - line_start;
    std::size_t length = std::min<std::size_t>(piece, kLineWidth);
    if (at_line_feed && piece > 0 && piece <= kLineWidth && data[end - 1] == '\r') --length;
    spans_.push_back(static_cast<std::uint64_t>(line_start) << 8 | length);
    line_start = end + 1;
  };
  for (std::size_t block = 0; block < size_; block += 64) {
    std::uint64_t feeds = line_feeds_of(data + block);  // the slack makes 64 bytes readable
    if (size_ - block < 64) feeds &= (std::uint64_t{1} << (size_ - block)) - 1;
    while (feeds != 0) {
      if (spans_.size() >= kMaxLines) return;
      add_line(block + static_cast<std::size_t>(std::countr_zero(feeds)), true);
      feeds &= feeds - 1;
    }
  }
  if (line_start < size_ && spans_.size() < kMaxLines) add_line(size_, false);
}

}  // namespace cifsum
