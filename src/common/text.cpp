#include "common/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/fixed_text.hpp"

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
