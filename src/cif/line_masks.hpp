// Bit masks over the columns of a stored line (80, or up to kMaskColumns
// with wide lines), so that the scanner finds where a token starts and ends
// with a few bit operations instead of a loop over characters. Bit i stands
// for column i + 1.
#pragma once

#include <bit>
#include <cstdint>

#include "cif/char_classes.hpp"
#include "common/limits.hpp"

namespace cifsum {

__extension__ using Bits128 = unsigned __int128;

// The longest line whose columns a mask holds: one bit is left over, so
// that the padding after the line's text always has a white bit, at which
// the end of a token running to the end of the text is found. Longer lines
// (only wide lines are) are scanned character by character.
inline constexpr int kMaskColumns = 127;

// Set bits of a word; std::popcount becomes a library call on plain x86-64.
constexpr int bit_count(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

constexpr int lowest_bit(Bits128 x) {  // x must not be 0
  const auto low = static_cast<std::uint64_t>(x);
  return low != 0 ? std::countr_zero(low)
                  : 64 + std::countr_zero(static_cast<std::uint64_t>(x >> 64));
}

constexpr int highest_bit(Bits128 x) {  // x must not be 0
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 127 - std::countl_zero(high)
                   : 63 - std::countl_zero(static_cast<std::uint64_t>(x));
}

constexpr int bit_count(Bits128 x) {
  return bit_count(static_cast<std::uint64_t>(x)) + bit_count(static_cast<std::uint64_t>(x >> 64));
}

// The columns past 80 count as white, so that a search for the end of a
// token on a line of at most 80 characters stops at column 81 at the latest.
inline constexpr Bits128 kPastTheLine = ~Bits128{0} << kLineWidth;
inline constexpr Bits128 kAllColumns = ~kPastTheLine;

// Bit i set for columns at index `length` (0..kMaskColumns) and after: the
// padding.
inline Bits128 padding_columns(int length) {
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  if (length >= 64) return Bits128{kAll << (length - 64)} << 64;
  return Bits128{kAll << length} | Bits128{kAll} << 64;
}

// Where a token can start: a non-white column after a white one, or at the
// start of the line.
inline Bits128 token_starts(Bits128 white) {
  const Bits128 ink = ~white;
  return ink & ~(ink << 1);
}

struct LineClasses {
  Bits128 white = kPastTheLine;  // blank or tab, and every bit past the line's length
  int last_ink = -1;             // index of the last non-white column, -1 for a white line

  LineClasses() = default;
  explicit LineClasses(Bits128 white_columns) : white(white_columns) {
    const Bits128 ink = ~white;
    last_ink = ink == 0 ? -1 : highest_bit(ink);
  }
};

// Classes of a line of `length` stored characters at `record`, walked
// character by character; the columns past its end are padding blanks. The
// line store has them from its table at less cost: this is the way of the
// scanner without shortcuts, which the shortcuts are checked against.
inline LineClasses line_classes(const char* record, int length) {
  Bits128 white = padding_columns(length);
  for (int i = 0; i < length; ++i) {
    if (is_white(record[i])) white |= Bits128{1} << i;
  }
  return LineClasses(white);
}

// Index of the last non-white column of a line of `length` stored
// characters at `record`, -1 for a white line: for a line longer than the
// masks hold.
inline int last_ink_of(const char* record, int length) {
  int i = length - 1;
  while (i >= 0 && is_white(record[i])) --i;
  return i;
}

// 128 bits of a bit table from bit `bit` (0..63) of `words` on; three
// words must be readable.
inline Bits128 bits_from(const std::uint64_t* words, int bit) {
  // Shifted left by 64 - bit in two steps, so that bit 0 needs no branch:
  // (w << 1) << 63 is 0.
  const std::uint64_t low = words[0] >> bit | (words[1] << 1) << (63 - bit);
  const std::uint64_t high = words[1] >> bit | (words[2] << 1) << (63 - bit);
  return Bits128{low} | Bits128{high} << 64;
}

// Whether the columns of a line (blanks and tabs in `white`, _ # ' " in
// `special`; the padding white and not special) hold nothing but plain
// values: no token begins with one of _ # ' " (a data name, a comment, a
// quoted string) or has one as its fifth character (data_ and loop_). A
// line that fails may still be plain; it is only not taken as such.
inline bool holds_plain_values(Bits128 white, Bits128 special) {
  const Bits128 starts = token_starts(white);
  return ((starts | starts << 4) & special) == 0;
}

// Index of the first non-white column at or after `index`, or -1 when the
// rest of the line is white.
inline int first_ink(Bits128 white, int index) {
  if (index < 0) index = 0;
  if (index < 64) {
    const std::uint64_t ink_low = ~static_cast<std::uint64_t>(white) >> index;
    if (ink_low != 0) return index + std::countr_zero(ink_low);
    index = 64;
  }
  if (index > kMaskColumns) return -1;
  const std::uint64_t ink_high = ~static_cast<std::uint64_t>(white >> 64) >> (index - 64);
  return ink_high == 0 ? -1 : index + std::countr_zero(ink_high);
}

// Index of the first white column at or after `index` (0..kMaskColumns):
// the padding after a line's text is white, so there is one (80 for a line
// of 80 characters without a blank or tab).
inline int first_white(Bits128 white, int index) {
  if (index < 64) {
    const std::uint64_t white_low = static_cast<std::uint64_t>(white) >> index;
    if (white_low != 0) return index + std::countr_zero(white_low);
    index = 64;
  }
  return index + std::countr_zero(static_cast<std::uint64_t>(white >> 64) >> (index - 64));
}

}  // namespace cifsum
