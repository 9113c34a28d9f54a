#include "common/fixed_format.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace cifsum {
namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// The text printf("%.*f") gives for a float below 2^31 in magnitude with at
// most nine decimals, without going through printf: the float is m * 2^e
// exactly, so value * 10^decimals is m * 10^decimals shifted by e, and
// the bits shifted out decide the rounding (ties to even). Returns its
// length, or -1 when the value is outside that range.
int fixed_text_of_float(float value, int decimals, char (&text)[48]) {
  if (decimals < 0 || decimals > 9 || !(std::fabs(value) < 2147483648.0f)) return -1;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;  // printf writes "-0.00" for -0 too
  const auto biased_exponent = static_cast<int>((bits >> 23) & 0xff);
  const std::uint64_t fraction = bits & 0x7fffff;
  const std::uint64_t mantissa = biased_exponent == 0 ? fraction : (fraction | 0x800000);
  const int exponent = biased_exponent == 0 ? -149 : biased_exponent - 150;
  const std::uint64_t scale = kPowersOfTen[decimals];
  const std::uint64_t scaled = mantissa * scale;  // below 2^54
  std::uint64_t rounded = 0;
  if (exponent >= 0) {
    rounded = scaled << exponent;  // exponent <= 7 below 2^31: no overflow
  } else if (exponent > -64) {
    const int shift = -exponent;
    rounded = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }  // else below 2^-63 * 2^54: rounds to zero
  char digits[24];
  int count = 0;
  std::uint64_t whole = rounded / scale;
  std::uint64_t part = rounded % scale;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  int n = 0;
  if (negative) text[n++] = '-';
  while (count > 0) text[n++] = digits[--count];
  if (decimals > 0) {
    text[n++] = '.';
    for (int i = decimals - 1; i >= 0; --i) {
      text[n + i] = static_cast<char>('0' + part % 10);
      part /= 10;
    }
    n += decimals;
  }
  return n;
}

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
  // Every value the tool writes comes from a float: those take the short way.
  const auto as_float = static_cast<float>(value);
  if (static_cast<double>(as_float) == value) {
    char text[48];
    const int n = fixed_text_of_float(as_float, decimals, text);
    if (n >= 0) {
      append_right_justified(out, text, n, width);
      return;
    }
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
  // The digits printf("%lld") writes, at a tenth of its cost: several
  // integers go into every CIF's output.
  char buffer[32];
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  append_right_justified(out, buffer, static_cast<int>(end - buffer), width);
}

std::string format_integer(long long value, int width) {
  std::string out;
  append_integer(out, value, width);
  return out;
}

}  // namespace cifsum
