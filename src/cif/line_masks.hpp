// Bit masks over the 80 columns of a stored line, so that the scanner can
// find the start and the end of a token with a few bit operations instead
// of a loop over characters. Bit i stands for column i + 1.
#pragma once

#include <bit>
#include <cstdint>

#include "common/limits.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {

struct ColumnMask {
  std::uint64_t low = 0;   // columns 1..64
  std::uint64_t high = 0;  // columns 65..80 in bits 0..15

  [[nodiscard]] bool any() const { return (low | high) != 0; }
  [[nodiscard]] int count() const { return std::popcount(low) + std::popcount(high); }
  // The columns at index `from` (0-based) and after.
  [[nodiscard]] ColumnMask from(int index) const {
    if (index >= kLineWidth) return {};
    if (index <= 0) return *this;
    if (index >= 64) return {0, high & (~std::uint64_t{0} << (index - 64))};
    return {low & (~std::uint64_t{0} << index), high};
  }
  // The columns before index `end` (0-based).
  [[nodiscard]] ColumnMask before(int end) const {
    if (end >= kLineWidth) return *this;
    if (end <= 0) return {};
    if (end > 64) return {low, high & ((std::uint64_t{1} << (end - 64)) - 1)};
    if (end == 64) return {low, 0};
    return {low & ((std::uint64_t{1} << end) - 1), 0};
  }
  // Index of the lowest set column; 80 when none.
  [[nodiscard]] int first() const {
    if (low != 0) return std::countr_zero(low);
    if (high != 0) return 64 + std::countr_zero(high);
    return kLineWidth;
  }
  // Index of the highest set column; -1 when none.
  [[nodiscard]] int last() const {
    if (high != 0) return 127 - std::countl_zero(high);
    if (low != 0) return 63 - std::countl_zero(low);
    return -1;
  }
  friend ColumnMask operator&(ColumnMask a, ColumnMask b) { return {a.low & b.low, a.high & b.high}; }
  friend ColumnMask operator|(ColumnMask a, ColumnMask b) { return {a.low | b.low, a.high | b.high}; }
  friend ColumnMask operator~(ColumnMask a) { return {~a.low, ~a.high & 0xffff}; }
  // Each column moved one to the right (column i marks column i + 1).
  [[nodiscard]] ColumnMask shifted_right() const {
    return {low << 1, ((high << 1) | (low >> 63)) & 0xffff};
  }
};

#if defined(__SSE2__)
// Columns 16k..16k+15 of `record` equal to `c`, as 16 bits.
inline std::uint64_t equal_bits(__m128i v, char c) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
#endif

// Blank or tab columns of an 80-column record (its padding is blank).
inline ColumnMask white_columns(const char* record) {
#if defined(__SSE2__)
  std::uint64_t bits[5];
  for (int k = 0; k < 5; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * k));
    bits[k] = equal_bits(v, ' ') | equal_bits(v, '\t');
  }
  return {bits[0] | bits[1] << 16 | bits[2] << 32 | bits[3] << 48, bits[4]};
#else
  ColumnMask mask;
  for (int i = 0; i < kLineWidth; ++i) {
    if (record[i] == ' ' || record[i] == '\t') (i < 64 ? mask.low : mask.high) |= std::uint64_t{1} << (i & 63);
  }
  return mask;
#endif
}

// Columns holding one of _ # ' ": the characters that can make a line more
// than a row of plain values (a name, a data_ or loop_ keyword, a comment,
// a quoted string).
inline ColumnMask special_columns(const char* record) {
#if defined(__SSE2__)
  std::uint64_t bits[5];
  for (int k = 0; k < 5; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * k));
    bits[k] = equal_bits(v, '_') | equal_bits(v, '#') | equal_bits(v, '\'') | equal_bits(v, '"');
  }
  return {bits[0] | bits[1] << 16 | bits[2] << 32 | bits[3] << 48, bits[4]};
#else
  ColumnMask mask;
  for (int i = 0; i < kLineWidth; ++i) {
    const char c = record[i];
    if (c == '_' || c == '#' || c == '\'' || c == '"') (i < 64 ? mask.low : mask.high) |= std::uint64_t{1} << (i & 63);
  }
  return mask;
#endif
}

}  // namespace cifsum
