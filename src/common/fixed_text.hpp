// Fixed-length text padded on the right with blanks: the one text type of
// the tool. Assigning a shorter text pads it, a longer one keeps its first
// characters; nothing is ever written past the end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace cifsum {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N;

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
    for (std::size_t i = N; i > 0; --i) {
      if (chars_[i - 1] != ' ') return static_cast<int>(i);
    }
    return 0;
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
