// Numbers as the text formats write them: a float in the shortest text
// that reads back as the same float ("5.123", "0.004", "1e-05"), not
// rounded to the summary line's widths.
#pragma once

#include <charconv>
#include <string>

namespace cifsum {

inline void append_shortest(std::string& out, float value) {
  char digits[32];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

inline void append_count(std::string& out, long long value) {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace cifsum
