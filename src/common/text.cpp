#include "common/text.hpp"

#include <algorithm>
#include <cstddef>

#include "common/fixed_text.hpp"

namespace cifsum {

int last_nonblank(std::string_view text, int length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  return static_cast<int>(length_without_trailing_blanks(text.data(), n));
}

// The case bit of ASCII letters is 0x20; the unsigned range test keeps
// every other byte as it is.
void upper_case(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (static_cast<unsigned char>(c - 'a') < 26) text[i] = static_cast<char>(c ^ 0x20);
  }
}

void lower_case(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (static_cast<unsigned char>(c - 'A') < 26) text[i] = static_cast<char>(c ^ 0x20);
  }
}

}  // namespace cifsum
