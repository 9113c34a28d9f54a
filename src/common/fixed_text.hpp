// Fixed-length text padded on the right with blanks: the one text type of
// the tool. Assigning a shorter text pads it, a longer one keeps its first
// characters; nothing is ever written past the end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cifsum {

// Number of characters of data[0..n) up to and including the last one that
// is not a blank. Long blank tails (a 2000-character reference text is
// mostly padding) are stepped over eight characters at a time.
inline std::size_t length_without_trailing_blanks(const char* data, std::size_t n) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + n - 8, 8);
    if (word != kEightBlanks) break;
    n -= 8;
  }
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
