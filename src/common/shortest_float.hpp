// A float in the shortest text that reads back as the same float, as
// std::to_chars writes it ("5.123", "0.004", "1e-05", "90"). Integral
// values below 100000 (angles of 90, most amounts and Z) take a short way
// to the same text: below 100000 an integer's digits are never longer than
// its exponent form, which to_chars would otherwise choose.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace cifsum {

inline void append_shortest(std::string& out, float value) {
  char digits[32];
  const bool small_integer = std::fabs(value) < 100000.0f && value == std::trunc(value) &&
                             !(value == 0.0f && std::signbit(value));
  char* const end = small_integer
                        ? std::to_chars(digits, digits + sizeof digits, static_cast<int>(value)).ptr
                        : std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace cifsum
