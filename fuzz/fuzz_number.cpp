// convert_number on arbitrary tokens, with the properties every result must
// have and, for the plain forms, a comparison with the C library's strtod.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cif/number_conversion.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view token) {
  std::fprintf(stderr, "invariant broken: %s\n  [%.*s]\n", what, static_cast<int>(token.size()),
               token.data());
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What a token of one of the plain forms stands for:
//   [+-] digits [. digits] [( digits )]   or   [+-] digits [. digits] [+-] digits
// with at most 15 mantissa digits (exact in a double) and a net power of ten
// inside -21..21, so that neither the 18-digit cut nor the power limit applies.
struct Expected {
  double value = 0.0;
  std::optional<double> uncertainty;
};

std::optional<Expected> plain_form(std::string_view token) {
  std::size_t i = 0;
  std::string mantissa;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) mantissa += token[i++];
  int digits = 0;
  int fraction_digits = 0;
  while (i < token.size() && is_digit(token[i])) {
    mantissa += token[i++];
    ++digits;
  }
  if (i < token.size() && token[i] == '.') {
    mantissa += token[i++];
    while (i < token.size() && is_digit(token[i])) {
      mantissa += token[i++];
      ++digits;
      ++fraction_digits;
    }
  }
  if (digits < 1 || digits > 15) return std::nullopt;
  Expected expected;
  int exponent = 0;
  if (i < token.size() && token[i] == '(') {
    const std::size_t close = token.find(')', i);
    const std::size_t n = close - i - 1;
    if (close != token.size() - 1 || n < 1 || n > 7) return std::nullopt;
    for (std::size_t k = i + 1; k < close; ++k) {
      if (!is_digit(token[k])) return std::nullopt;
    }
    expected.uncertainty = std::strtod(std::string(token.substr(i + 1, n)).c_str(), nullptr) *
                           std::pow(10.0, -fraction_digits);
    i = token.size();
  } else if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    const std::string_view exponent_text = token.substr(i);
    if (exponent_text.size() < 2 || exponent_text.size() > 3) return std::nullopt;
    for (std::size_t k = 1; k < exponent_text.size(); ++k) {
      if (!is_digit(exponent_text[k])) return std::nullopt;
    }
    exponent = std::atoi(std::string(exponent_text).c_str());
    i = token.size();
  }
  if (i != token.size()) return std::nullopt;
  if (exponent - fraction_digits < -21 || exponent - fraction_digits > 21) return std::nullopt;
  expected.value = std::strtod((mantissa + "e" + std::to_string(exponent)).c_str(), nullptr);
  return expected;
}

// Within one unit in the last place of a float.
bool close_to(float actual, double expected) {
  if (expected == 0.0) return actual == 0.0f;
  return std::fabs(static_cast<double>(actual) - expected) <= 1.2e-7 * std::fabs(expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const cifsum::ConvertedNumber r = cifsum::convert_number(token);

  if (!r.is_number) {
    if (r.value != 0.0f || std::signbit(r.value) || r.uncertainty != -1.0f) {
      fail("not a number, yet value or uncertainty set", token);
    }
    return 0;
  }
  if (token.find_first_not_of("0123456789+.-()") != std::string_view::npos) {
    fail("a number with a character outside 0123456789+.-()", token);
  }
  // Infinity is possible: 18 digits times 10^21 is past the largest float.
  if (std::isnan(r.value)) fail("value is NaN", token);
  if (r.uncertainty != -1.0f && !(r.uncertainty >= 0.0f))
    fail("uncertainty neither -1 nor >= 0", token);
  // Only a leading "-", or a leading ")" (sign value -3), makes a value negative.
  if (r.value < 0.0f && token[0] != '-' && token[0] != ')')
    fail("negative without a leading - or )", token);

  if (const auto expected = plain_form(token)) {
    if (!close_to(r.value, expected->value)) fail("value differs from strtod", token);
    if (expected->uncertainty) {
      if (!close_to(r.uncertainty, *expected->uncertainty))
        fail("uncertainty differs from strtod", token);
    } else if (r.uncertainty != -1.0f) {
      fail("uncertainty set without parentheses", token);
    }
  }
  return 0;
}
