// Bit masks over the 80 columns of a stored line, so that the scanner finds
// where a token starts and ends with a few bit operations instead of a loop
// over characters. Bit i stands for column i + 1.
#pragma once

#include <bit>
#include <cstdint>

#include "cif/char_classes.hpp"
#include "common/limits.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {

__extension__ using Bits128 = unsigned __int128;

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
// token always stops, at column 81 at the latest.
inline constexpr Bits128 kPastTheLine = ~Bits128{0} << kLineWidth;
inline constexpr Bits128 kAllColumns = ~kPastTheLine;

struct LineClasses {
  Bits128 white = kPastTheLine;  // blank or tab, and every bit past column 80
  Bits128 special = 0;           // one of _ # ' ": what can make a line more than plain values
  int last_ink = -1;             // index of the last non-white column, -1 for a white line

  void set_last_ink() {
    const Bits128 ink = ~white;
    last_ink = ink == 0 ? -1 : highest_bit(ink);
  }
};

#if defined(__SSE2__)
namespace detail {
inline __m128i equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline std::uint64_t bits_of(__m128i v) { return static_cast<std::uint16_t>(_mm_movemask_epi8(v)); }
inline Bits128 combine(const std::uint64_t (&bits)[5]) {
  return Bits128{bits[0] | bits[1] << 16 | bits[2] << 32 | bits[3] << 48} | Bits128{bits[4]} << 64;
}
}  // namespace detail
#endif

// Bit i set for columns at index `length` and after: the padding.
inline Bits128 padding_columns(int length) { return ~Bits128{0} << length; }

// Blank or tab columns of the first 80 bytes at `record`.
inline Bits128 raw_white_columns(const char* record) {
#if defined(__SSE2__)
  std::uint64_t bits[5];
  for (std::size_t k = 0; k < 5; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * k));
    bits[k] = detail::bits_of(_mm_or_si128(detail::equal(v, ' '), detail::equal(v, '\t')));
  }
  return detail::combine(bits) | kPastTheLine;
#else
  Bits128 white = kPastTheLine;
  for (int i = 0; i < kLineWidth; ++i) {
    if (is_white(record[i])) white |= Bits128{1} << i;
  }
  return white;
#endif
}

// Classes of a line of `length` stored characters at `record` (80 bytes
// readable); the columns past its end are padding blanks.
inline LineClasses line_classes(const char* record, int length) {
#if defined(__SSE2__)
  std::uint64_t white[5];
  std::uint64_t special[5];
  for (std::size_t k = 0; k < 5; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * k));
    white[k] = detail::bits_of(_mm_or_si128(detail::equal(v, ' '), detail::equal(v, '\t')));
    special[k] =
        detail::bits_of(_mm_or_si128(_mm_or_si128(detail::equal(v, '_'), detail::equal(v, '#')),
                                     _mm_or_si128(detail::equal(v, '\''), detail::equal(v, '"'))));
  }
  const Bits128 padding = padding_columns(length);
  LineClasses classes{detail::combine(white) | padding, detail::combine(special) & ~padding};
  classes.set_last_ink();
  return classes;
#else
  LineClasses classes;
  classes.white = raw_white_columns(record) | padding_columns(length);
  for (int i = 0; i < length; ++i) {
    if (is_special(record[i])) classes.special |= Bits128{1} << i;
  }
  classes.set_last_ink();
  return classes;
#endif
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
  if (index >= kLineWidth) return -1;
  const std::uint64_t ink_high = ~static_cast<std::uint64_t>(white >> 64) >> (index - 64);
  return ink_high == 0 ? -1 : index + std::countr_zero(ink_high);
}

// Index of the first white column at or after `index` (0..80): 80 when
// there is none.
inline int first_white(Bits128 white, int index) {
  if (index < 64) {
    const std::uint64_t white_low = static_cast<std::uint64_t>(white) >> index;
    if (white_low != 0) return index + std::countr_zero(white_low);
    index = 64;
  }
  return index + std::countr_zero(static_cast<std::uint64_t>(white >> 64) >> (index - 64));
}

}  // namespace cifsum
