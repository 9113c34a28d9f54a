// Numbers as the text formats write them: a float in the shortest text
// that reads back as the same float ("5.123", "0.004", "1e-05"), not
// rounded to the summary line's widths; a count in decimal.
#pragma once

#include <charconv>
#include <string>

#include "common/shortest_float.hpp"

namespace cifsum {

inline void append_count(std::string& out, long long value) {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace cifsum
