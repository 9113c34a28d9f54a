/*
 * Checks numbers written right-aligned in fields of a given width, where text that does not fit
 * becomes a field of asterisks. Tables of literals pin down rounding and width at chosen values, a
 * seeded sweep compares floats with snprintf, and the last test covers the appending forms.
 */
#include "common/fixed_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace cifsum {
namespace {

TEST(FixedFormat, FixedPointFields) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  // The width counts the sign and the point: -999.99 takes seven characters, so it fills width 7
  // and overflows width 6.
  const Case cases[] = {
      {10.123f, 9, 4, "  10.1230"},
      {5.4321f, 9, 4, "   5.4321"},
      {90.0f, 7, 3, " 90.000"},
      {101.25f, 7, 3, "101.250"},
      {809.7f, 12, 2, "      809.70"},
      {0.5, 6, 2, "  0.50"},
      {-0.25, 9, 4, "  -0.2500"},
      {-0.001, 6, 2, " -0.00"},  // minus sign kept when it rounds to zero
      {9999.99994, 9, 4, "9999.9999"},
      {10000.0f, 9, 4, "*********"},  // too wide
      {999.9996, 7, 3, "*******"},    // rounds up to 1000.000
      {1000.0f, 6, 2, "******"},
      {999.99f, 6, 2, "999.99"},
      {-999.99f, 7, 2, "-999.99"},
      {-999.99f, 6, 2, "******"},
      {1e9, 12, 2, "************"},
      {999999999.0, 12, 2, "999999999.00"},
      {0.125, 6, 2, "  0.12"},  // exact tie goes to even
      {0.375, 6, 2, "  0.38"},
      {1e300, 9, 4, "*********"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.expected) << c.value;
  }
}

TEST(FixedFormat, NonFiniteIsAsterisks) {
  EXPECT_EQ(format_fixed(std::numeric_limits<double>::quiet_NaN(), 12, 2), "************");
  EXPECT_EQ(format_fixed(std::numeric_limits<double>::infinity(), 9, 4), "*********");
  EXPECT_EQ(format_fixed(-std::numeric_limits<double>::infinity(), 7, 3), "*******");
}

TEST(FixedFormat, IntegerFields) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  };
  // LLONG_MIN needs 20 columns for 19 digits and a sign, and its magnitude does not fit in a long
  // long.
  const Case cases[] = {
      {1234567, 7, "1234567"},
      {10000000, 7, "*******"},
      {12, 2, "12"},
      {1, 2, " 1"},
      {123, 5, "  123"},
      {123456, 5, "*****"},
      {-5, 5, "   -5"},
      {-10, 2, "**"},
      {0, 1, "0"},
      {LLONG_MIN, 20, "-9223372036854775808"},
      {LLONG_MAX, 19, "9223372036854775807"},
      {LLONG_MIN, 19, "*******************"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_integer(c.value, c.width), c.expected) << c.value;
  }
}

// Every float, formatted the short way, must read as printf writes it.
TEST(FixedFormat, FloatsReadAsPrintfWritesThem) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  const auto check = [](float value) {
    for (const auto& [width, decimals] :
         {std::pair{9, 4}, {7, 3}, {12, 2}, {6, 2}, {5, 0}, {20, 9}}) {
      // Room for the longest case: the largest float has 39 integer digits, so with sign, point
      // and nine decimals it takes 50 characters.
      char expected[128];
      const int n =
          std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
      std::string reference = n <= width
                                  ? std::string(static_cast<std::size_t>(width - n), ' ') + expected
                                  : std::string(static_cast<std::size_t>(width), '*');
      // printf writes inf or nan, which would fit these widths, but the field must be asterisks.
      if (!std::isfinite(value)) reference = std::string(static_cast<std::size_t>(width), '*');
      // A failed ASSERT leaves only this lambda, so the loops below go on with the next value.
      ASSERT_EQ(format_fixed(value, width, decimals), reference) << std::hexfloat << value;
    }
  };
  // The first draw can give any bit pattern, NaNs and subnormals included. The second stays from
  // 2^-15 up to 2^21, as 0x12000000 spans 36 exponent steps of 0x00800000.
  for (int i = 0; i < 100000; ++i) {
    check(std::bit_cast<float>(any_bits(random)));
    // Values of the size cells, angles, volumes and amounts have.
    check(std::bit_cast<float>(0x38000000u + any_bits(random) % 0x12000000u));
  }
  // Exact ties of each decimal count, both ways, and their neighbours.
  for (const float tie : {0.5f, 1.5f, 2.5f, 0.125f, 0.375f, 0.0625f, 1.03125f, 2.00048828125f}) {
    check(tie);
    check(-tie);
    check(std::nextafter(tie, 0.0f));
    check(std::nextafter(tie, 10.0f));
  }
  // 2147483520 is the largest float below 2^31, and 9999.99995f is already 10000 as a float, since
  // floats there lie about 0.001 apart.
  for (const float edge :
       {0.0f, -0.0f, 1e-45f, -1e-45f, 2147483520.0f, 2147483648.0f, 9999.99995f, 1e9f}) {
    check(edge);
  }
}

TEST(FixedFormat, AppendsToWhatIsThere) {
  std::string out = "x";
  append_fixed(out, 1.5, 5, 1);
  append_integer(out, 7, 3);
  EXPECT_EQ(out, "x  1.5  7");
}

}  // namespace
}  // namespace cifsum
