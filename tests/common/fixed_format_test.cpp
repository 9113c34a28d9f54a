#include "common/fixed_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace cifsum {
namespace {

TEST(FixedFormat, FixedPointFields) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {10.123f, 9, 4, "  10.1230"},
      {5.4321f, 9, 4, "   5.4321"},
      {90.0f, 7, 3, " 90.000"},
      {101.25f, 7, 3, "101.250"},
      {809.7f, 12, 2, "      809.70"},
      {0.5, 6, 2, "  0.50"},
      {-0.25, 9, 4, "  -0.2500"},
      {-0.001, 6, 2, " -0.00"},       // minus sign kept when it rounds to zero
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
  const Case cases[] = {
      {1234567, 7, "1234567"}, {10000000, 7, "*******"}, {12, 2, "12"}, {1, 2, " 1"},
      {123, 5, "  123"},       {123456, 5, "*****"},     {-5, 5, "   -5"}, {-10, 2, "**"},
      {0, 1, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_integer(c.value, c.width), c.expected) << c.value;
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
