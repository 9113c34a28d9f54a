#include "common/shortest_float.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace cifsum {
namespace {

// The short way for small integers gives what to_chars gives, and every
// text reads back as the same float.
TEST(ShortestFloat, SameTextAsToCharsAndReadsBackTheSameFloat) {
  const std::vector<float> values = {
      0.0f,   -0.0f,  1.0f,  90.0f,   -120.0f, 99999.0f,  100000.0f, 1000000.0f, 16777216.0f,
      5.123f, 0.004f, 1e-5f, 100.25f, 3.4e38f, -7.5e-45f, 12345.5f,  0.1f,       1e7f};
  for (const float value : values) {
    std::string found;
    append_shortest(found, value);
    char digits[32];
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    EXPECT_EQ(found, std::string(digits, end)) << value;
    float back = 0.0f;
    std::from_chars(found.data(), found.data() + found.size(), back);
    EXPECT_EQ(back, value) << found;
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << found;
  }
}

}  // namespace
}  // namespace cifsum
