#include "common/text.hpp"

#include <algorithm>
#include <cstddef>

namespace cifsum {

int last_nonblank(std::string_view text, int length) {
  std::size_t i = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  while (i > 0 && text[i - 1] == ' ') --i;
  return static_cast<int>(i);
}

void upper_case(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

void lower_case(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
}

}  // namespace cifsum
