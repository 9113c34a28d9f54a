#include "cif/number_conversion.hpp"

#include <array>
#include <cstdint>

namespace cifsum {
namespace {

enum class State { kStart, kInteger, kFraction, kExponent, kUncertainty };

constexpr std::int64_t kMantissaLimit = 100000000000000000;  // 10^17: an 18-digit mantissa is full
constexpr int kExponentDigitsLimit = 1000000;
constexpr int kMaxPower = 21;

// Exact powers of ten 10^0 .. 10^21 (10^22 is the last exact double).
constexpr std::array<double, kMaxPower + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21};

double scale_for(int power) {
  if (power > kMaxPower) power = kMaxPower;
  if (power < -kMaxPower) power = -kMaxPower;
  if (power > 0) return kPowersOfTen[static_cast<std::size_t>(power)];
  if (power < 0) return 1.0 / kPowersOfTen[static_cast<std::size_t>(-power)];
  return 1.0;
}

// The factor that "+", "-" or ")" gives to the sign of the mantissa (before
// any digit) or of the exponent (after one). The closing parenthesis of an
// uncertainty counts as -3 and moves on to the exponent: harmless, since no
// exponent digits follow it in a well-formed value.
int sign_value(char c) { return c == '+' ? 1 : (c == '-' ? -1 : -3); }

}  // namespace

ConvertedNumber convert_number(std::string_view token) {
  ConvertedNumber result;
  State state = State::kStart;
  std::int64_t mantissa = 0;
  int fraction_digits = 0;
  int dropped_integer_digits = 0;
  int exponent_digits = 0;
  int mantissa_sign = 1;
  int exponent_sign = 1;
  float uncertainty_digits = 0.0f;
  bool has_uncertainty = false;

  const auto add_mantissa_digit = [&](int digit, bool in_fraction) {
    if (mantissa >= kMantissaLimit) {
      // Past 18 digits: an integer digit still counts as a power of ten,
      // a fraction digit is below the precision kept and is ignored.
      if (!in_fraction) ++dropped_integer_digits;
      return;
    }
    mantissa = 10 * mantissa + digit;
    if (in_fraction) ++fraction_digits;
  };

  for (const char c : token) {
    if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      switch (state) {
        case State::kStart:
          add_mantissa_digit(digit, false);
          state = State::kInteger;
          break;
        case State::kInteger:
          add_mantissa_digit(digit, false);
          break;
        case State::kFraction:
          add_mantissa_digit(digit, true);
          break;
        case State::kExponent:
          if (exponent_digits < kExponentDigitsLimit)
            exponent_digits = 10 * exponent_digits + digit;
          break;
        case State::kUncertainty:
          uncertainty_digits = 10.0f * uncertainty_digits + static_cast<float>(digit);
          has_uncertainty = true;
          break;
      }
    } else if (c == '.') {
      if (state != State::kStart && state != State::kInteger) return {};
      state = State::kFraction;
    } else if (c == '(') {
      state = State::kUncertainty;
    } else if (c == '+' || c == '-' || c == ')') {
      if (state == State::kStart) {
        mantissa_sign = sign_value(c);
        state = State::kInteger;
      } else if (state == State::kExponent) {
        return {};
      } else {
        exponent_sign = sign_value(c);
        state = State::kExponent;
      }
    } else {
      return {};
    }
  }

  const int power = exponent_sign * exponent_digits - fraction_digits + dropped_integer_digits;
  const double scale = scale_for(power);
  result.is_number = true;
  result.value = static_cast<float>(static_cast<double>(mantissa_sign * mantissa) * scale);
  if (has_uncertainty) {
    result.uncertainty = static_cast<float>(static_cast<double>(uncertainty_digits) * scale);
  }
  return result;
}

}  // namespace cifsum
