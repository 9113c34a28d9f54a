// Data names as the reader compares them: the first 32 characters, letters
// lowered up to the first blank, with a 64-bit digest that is compared
// before the characters themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/fixed_text.hpp"
#include "common/limits.hpp"
#include "common/text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {

using NameText = FixedText<kNameWidth>;

inline std::uint64_t name_digest(const NameText& name) {
  std::uint64_t words[4];
  static_assert(sizeof words == kNameWidth);
  std::memcpy(words, name.data(), sizeof words);
  return words[0] ^ (words[1] * 0x9e3779b97f4a7c15ULL) ^ (words[2] * 0xc2b2ae3d27d4eb4fULL) ^
         (words[3] * 0x165667b19e3779f9ULL);
}

// A data name as the block index keeps it: the first 32 of the `length`
// characters at `token` (32 bytes readable), blank-padded, letters lowered.
// A token holds no blank, so every letter of it is lowered.
inline void set_token_name(NameText& name, const char* token, int length) {
  const int n = length < kNameWidth ? length : kNameWidth;
#if defined(__SSE2__)
  const __m128i count = _mm_set1_epi8(static_cast<char>(n < 0 ? 0 : n));
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i before_a = _mm_set1_epi8('A' - 1);
  const __m128i after_z = _mm_set1_epi8('Z' + 1);
  const __m128i case_bit = _mm_set1_epi8(0x20);
  __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i keep = _mm_cmpgt_epi8(count, index);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(token + 16 * half));
    v = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, blanks));
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, before_a), _mm_cmplt_epi8(v, after_z));
    v = _mm_xor_si128(v, _mm_and_si128(upper, case_bit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(name.data() + 16 * half), v);
    index = _mm_add_epi8(index, _mm_set1_epi8(16));
  }
#else
  name = std::string_view(token, static_cast<std::size_t>(n < 0 ? 0 : n));
  lower_case(name.data(), kNameWidth);
#endif
}

// A name asked for by the record builder: made once, looked up many times.
class ItemName {
 public:
  explicit ItemName(std::string_view name);
  [[nodiscard]] const NameText& key() const { return key_; }
  [[nodiscard]] std::uint64_t digest() const { return digest_; }

 private:
  NameText key_;
  std::uint64_t digest_;
};

}  // namespace cifsum
