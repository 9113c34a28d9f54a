#include "cif/line_store.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "cif/byte_classes.hpp"

namespace cifsum {
namespace {

// A file of more lines than this is cut here, so that line numbers never
// overflow; no CIF comes near it.
constexpr std::size_t kMaxLines = INT_MAX / 4;

constexpr std::uint64_t low_bits(std::size_t n) {  // n = 0..64
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Where tokens start in a 64-byte block, and the bytes that make a line
// more than plain values: one of _ # ' " that begins a token or is its fifth
// character (data_ and loop_). Line feeds separate tokens as blanks do.
class TokenMarks {
 public:
  void mark(const ByteClasses& block) {
    const std::uint64_t ink = ~(block.white | block.line_feeds);
    const auto ink_before = [&](int k) { return ink << k | previous_ink_ >> (64 - k); };
    starts = ink & ~ink_before(1);
    const std::uint64_t fifth = (starts << 4 | previous_starts_ >> 60) & ink & ink_before(1) &
                                ink_before(2) & ink_before(3);
    not_plain = block.special & (starts | fifth);
    previous_ink_ = ink;
    previous_starts_ = starts;
  }

  std::uint64_t starts = 0;     // of the block last marked
  std::uint64_t not_plain = 0;  // of the block last marked

 private:
  std::uint64_t previous_ink_ = 0;  // the block before starts after a separator
  std::uint64_t previous_starts_ = 0;
};

}  // namespace

void LineStore::clear() {
  size_ = 0;
  line_count_ = 0;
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

// One pass over the file, 64 bytes at a time, for its line feeds and the
// classes of its bytes. A carriage return just before the line feed is not
// part of the line; a line of more than 80 characters is cut anyway; a last
// line without a line feed still counts. A line's values are counted and
// its mark set from running counts: the token starts before the line, before
// its 81st byte and before the block, and the first byte at or after the
// line's start that makes a line more than plain values.
void LineStore::finish() {
  (void)room(0);
  char* const data = bytes_.data();
  // The slack reads as blanks: no line feed, no token, nothing special.
  std::memset(data + size_, ' ', kSlack);
  const std::size_t blocks = (size_ + 63) / 64;
  white_.reserve(blocks + 2, 0);
  std::uint64_t* const white = white_.data();
  std::fill_n(white + blocks, 2, ~std::uint64_t{0});
  lines_.reserve(size_ / 64 + 64, 0);
  std::uint64_t* entries = lines_.data();
  std::size_t count = 0;
  const auto add_line = [&](std::size_t start, int length, bool plain, std::uint64_t values) {
    plain = plain && !(length > 0 && data[start] == ';');
    entries[count++] = static_cast<std::uint64_t>(start) << kOffsetShift | values << kValueShift |
                       (plain ? kPlainBit : 0) | static_cast<std::uint64_t>(length);
  };

  TokenMarks marks;
  std::size_t line_start = 0;
  std::size_t next_not_plain = SIZE_MAX;  // first such byte at or after line_start
  std::uint64_t starts_before_block = 0;
  std::uint64_t starts_before_line = 0;
  std::uint64_t starts_before_81st = 0;  // the current line's 81st byte
  for (std::size_t block = 0; block < blocks && count < kMaxLines; ++block) {
    if (lines_.capacity() - count < 64) {
      lines_.reserve(count + 64, count);
      entries = lines_.data();
    }
    const std::size_t base = 64 * block;
    const ByteClasses classes = classify_64(data + base);
    white[block] = classes.white;
    const std::uint64_t last_of_block_before = marks.starts >> 63;
    marks.mark(classes);
    // Token starts before byte `at`, for `at` in this block or just past it.
    const auto starts_before = [&](std::size_t at) {
      return starts_before_block +
             static_cast<std::uint64_t>(bit_count(marks.starts & low_bits(at - base)));
    };
    if (next_not_plain == SIZE_MAX && marks.not_plain != 0)
      next_not_plain = base + static_cast<std::size_t>(std::countr_zero(marks.not_plain));
    if (line_start + kLineWidth >= base && line_start + kLineWidth < base + 64)
      starts_before_81st = starts_before(line_start + kLineWidth);
    for (std::uint64_t feeds = classes.line_feeds; feeds != 0 && count < kMaxLines;
         feeds &= feeds - 1) {
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(feeds));
      const std::size_t piece = end - line_start;
      // A line feed begins no token: the starts before it are those before the next line.
      const std::uint64_t starts_before_next = starts_before(end);
      std::uint64_t starts_in_line = starts_before_81st;
      int length = kLineWidth;
      if (piece <= kLineWidth) {
        length = static_cast<int>(piece);
        starts_in_line = starts_before_next;
        if (piece > 0 && data[end - 1] == '\r') {
          --length;
          // The carriage return itself may have begun a token.
          starts_in_line -=
              end > base ? marks.starts >> (end - 1 - base) & 1 : last_of_block_before;
        }
      }
      add_line(line_start, length, next_not_plain >= line_start + static_cast<std::size_t>(length),
               starts_in_line - starts_before_line);
      line_start = end + 1;
      starts_before_line = starts_before_next;
      if (next_not_plain < line_start) {
        const std::uint64_t later =
            line_start - base < 64 ? marks.not_plain & ~low_bits(line_start - base) : 0;
        next_not_plain =
            later != 0 ? base + static_cast<std::size_t>(std::countr_zero(later)) : SIZE_MAX;
      }
    }
    starts_before_block += static_cast<std::uint64_t>(bit_count(marks.starts));
  }
  if (line_start < size_ && count < kMaxLines) {
    const std::size_t piece = size_ - line_start;
    const int length = static_cast<int>(std::min<std::size_t>(piece, kLineWidth));
    add_line(line_start, length, next_not_plain >= line_start + static_cast<std::size_t>(length),
             (piece > kLineWidth ? starts_before_81st : starts_before_block) - starts_before_line);
  }
  line_count_ = static_cast<int>(count);
}

}  // namespace cifsum
