#include "common/fixed_format.hpp"

#include <cmath>
#include <cstdio>

namespace cifsum {
namespace {

void append_right_justified(std::string& out, const char* text, int text_length, int width) {
  if (text_length < 0 || text_length > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - text_length), ' ');
  out.append(text, static_cast<std::size_t>(text_length));
}

}  // namespace

void append_fixed(std::string& out, double value, int width, int decimals) {
  if (width <= 0) return;
  if (!std::isfinite(value)) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  // Anything of 1e64 or more is too wide for every field we write; cutting
  // it off here keeps the buffer small.
  if (std::fabs(value) >= 1e64) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  append_right_justified(out, buffer, n < static_cast<int>(sizeof buffer) ? n : -1, width);
}

std::string format_fixed(double value, int width, int decimals) {
  std::string out;
  append_fixed(out, value, width, decimals);
  return out;
}

void append_integer(std::string& out, long long value, int width) {
  if (width <= 0) return;
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%lld", value);
  append_right_justified(out, buffer, n, width);
}

std::string format_integer(long long value, int width) {
  std::string out;
  append_integer(out, value, width);
  return out;
}

}  // namespace cifsum
