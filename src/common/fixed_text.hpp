// Fixed-length text padded on the right with blanks: the one text type of
// the tool. Assigning a shorter text pads it, a longer one keeps its first
// characters; nothing is ever written past the end.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cifsum {

// Number of characters of data[0..n) up to and including the last one that
// is not a blank. Long blank tails (a 2000-character reference text is
// mostly padding, and is measured several times for every record) are
// stepped over 64 characters at a time, then 16.
inline std::size_t length_without_trailing_blanks(const char* data, std::size_t n) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const auto blank_16 = [&](std::size_t end) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16)),
                          blanks);
  };
  while (n >= 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(blank_16(n), blank_16(n - 16)),
                                      _mm_and_si128(blank_16(n - 32), blank_16(n - 48)));
    if (_mm_movemask_epi8(all) != 0xffff) break;
    n -= 64;
  }
  while (n >= 16) {
    const auto not_blank = static_cast<unsigned>(~_mm_movemask_epi8(blank_16(n)) & 0xffff);
    // The highest byte of the sixteen that is not a blank ends the text.
    if (not_blank != 0) return n - 16 + static_cast<std::size_t>(std::bit_width(not_blank));
    n -= 16;
  }
#else
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + n - 8, 8);
    if (word != kEightBlanks) break;
    n -= 8;
  }
#endif
  while (n > 0 && data[n - 1] == ' ') --n;
  return n;
}

template <std::size_t N>
class FixedText {
 public:
  FixedText() { chars_.fill(' '); }
  explicit FixedText(std::string_view text) { assign(text); }

  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  // Cut or blank-pad `text` to N characters.
  void assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    std::copy_n(text.data(), n, chars_.data());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
  }

  template <std::size_t M>
  void assign(const FixedText<M>& other) {
    assign(other.view());
  }

  // Writes `text` from 0-based `offset` on, leaving the other characters as
  // they are; whatever would fall past the end is dropped.
  void put(std::size_t offset, std::string_view text) {
    if (offset >= N) return;
    const std::size_t n = std::min(text.size(), N - offset);
    std::copy_n(text.data(), n, chars_.data() + offset);
  }

  void blank() { chars_.fill(' '); }

  // 1-based position of the last non-blank character, 0 when blank.
  [[nodiscard]] int length() const {
    return static_cast<int>(length_without_trailing_blanks(chars_.data(), N));
  }
  [[nodiscard]] bool is_blank() const { return length() == 0; }

  [[nodiscard]] std::string_view view() const { return {chars_.data(), N}; }
  [[nodiscard]] std::string_view trimmed() const {
    return {chars_.data(), static_cast<std::size_t>(length())};
  }

  char& operator[](std::size_t i) { return chars_[i]; }
  const char& operator[](std::size_t i) const { return chars_[i]; }
  char* data() { return chars_.data(); }
  [[nodiscard]] const char* data() const { return chars_.data(); }
  static constexpr std::size_t size() { return N; }

  bool operator==(const FixedText&) const = default;

 private:
  std::array<char, N> chars_{};
};

}  // namespace cifsum
