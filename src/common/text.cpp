#include "common/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/fixed_text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {

int last_nonblank(std::string_view text, int length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  return static_cast<int>(length_without_trailing_blanks(text.data(), n));
}

namespace {

// The case bit of ASCII letters is 0x20. Eight characters at a time: a byte
// gets the bit flipped when it lies in first..last; bytes of 0x80 and more
// never do.
std::uint64_t flip_case_in_range(std::uint64_t word, unsigned char first, unsigned char last) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t seven_bits = word & ~kHigh;
  const std::uint64_t at_least_first = seven_bits + kOnes * (0x80 - first);
  const std::uint64_t above_last = seven_bits + kOnes * (0x7f - last);
  const std::uint64_t in_range = at_least_first & ~above_last & ~word & kHigh;
  return word ^ (in_range >> 2);
}

void flip_case(char* text, int length, unsigned char first, unsigned char last) {
  int i = 0;
#if defined(__SSE2__)
  // Sixteen at a time: compared as signed bytes, those of 0x80 and more are
  // below every letter.
  if (length >= 16) {
    const __m128i below_first = _mm_set1_epi8(static_cast<char>(first - 1));
    const __m128i above_last = _mm_set1_epi8(static_cast<char>(last + 1));
    const __m128i case_bit = _mm_set1_epi8(0x20);
    for (; i + 16 <= length; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i in_range =
          _mm_and_si128(_mm_cmpgt_epi8(v, below_first), _mm_cmplt_epi8(v, above_last));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + i),
                       _mm_xor_si128(v, _mm_and_si128(in_range, case_bit)));
    }
  }
#endif
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text + i, 8);
    word = flip_case_in_range(word, first, last);
    std::memcpy(text + i, &word, 8);
  }
  for (; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= first && c <= last) text[i] = static_cast<char>(c ^ 0x20);
  }
}

}  // namespace

void upper_case(char* text, int length) { flip_case(text, length, 'a', 'z'); }

void lower_case(char* text, int length) { flip_case(text, length, 'A', 'Z'); }

}  // namespace cifsum
