// The classes of 64 bytes at a time, as the line store finds them in its one
// pass over a CIF: line feeds, blanks and tabs, and the characters that can
// make a line more than plain values. Bit i stands for byte i.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cif/char_classes.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// x86-64 processors with AVX2 classify 32 bytes at a time; the line pass
// checks for them when it first runs (line_pass.cpp).
#if defined(__x86_64__) && defined(__GNUC__)
#define CIFSUM_AVX2_CLASSIFIER 1
#include <immintrin.h>
#endif

namespace cifsum {

struct ByteClasses {
  std::uint64_t line_feeds = 0;
  std::uint64_t white = 0;    // blank or tab
  std::uint64_t special = 0;  // one of _ # ' "
};

// The classes of the 64 bytes at `data`.
inline ByteClasses classify_64(const char* data) {
  ByteClasses classes;
#if defined(__SSE2__)
  const auto equal = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const auto bits = [](__m128i v, std::size_t shift) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << shift;
  };
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
    // '"' and '#' differ in their lowest bit only.
    const __m128i quote_or_hash = equal(_mm_or_si128(v, _mm_set1_epi8(1)), '#');
    const __m128i special =
        _mm_or_si128(quote_or_hash, _mm_or_si128(equal(v, '\''), equal(v, '_')));
    classes.line_feeds |= bits(equal(v, '\n'), 16 * k);
    classes.white |= bits(_mm_or_si128(equal(v, ' '), equal(v, '\t')), 16 * k);
    classes.special |= bits(special, 16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (data[i] == '\n') classes.line_feeds |= bit;
    if (is_white(data[i])) classes.white |= bit;
    if (is_special(data[i])) classes.special |= bit;
  }
#endif
  return classes;
}

#if defined(CIFSUM_AVX2_CLASSIFIER)
// The same classes with AVX2, 32 bytes at a time; only for processors that
// have it. The intrinsics stand in the function itself: a lambda would not
// be compiled for AVX2.
[[gnu::target("avx2,bmi,popcnt")]] inline ByteClasses classify_64_avx2(const char* data) {
  ByteClasses classes;
  for (std::size_t k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * k));
    const __m256i line_feeds = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
    const __m256i white = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')));
    // '"' and '#' differ in their lowest bit only.
    const __m256i quote_or_hash =
        _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(1)), _mm256_set1_epi8('#'));
    const __m256i special = _mm256_or_si256(
        quote_or_hash, _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\'')),
                                       _mm256_cmpeq_epi8(v, _mm256_set1_epi8('_'))));
    const std::size_t shift = 32 * k;
    classes.line_feeds |=
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(line_feeds))} << shift;
    classes.white |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(white))}
                     << shift;
    classes.special |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(special))}
                       << shift;
  }
  return classes;
}
#endif

}  // namespace cifsum
