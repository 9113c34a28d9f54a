#include "cif/number_conversion.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cifsum {
namespace {

struct Case {
  std::string token;
  bool is_number;
  float value;
  float uncertainty;  // -1 when the value carries none
};

void expect_conversion(const Case& c) {
  SCOPED_TRACE(c.token);
  const ConvertedNumber got = convert_number(c.token);
  EXPECT_EQ(got.is_number, c.is_number);
  EXPECT_EQ(got.value, c.value);
  if (c.is_number) {
    EXPECT_EQ(got.uncertainty, c.uncertainty);
  }
}

TEST(ConvertNumber, WorkedTable) {
  const Case cases[] = {
      {"1.234(5)", true, 1.234f, 0.005f}, {"12(3)", true, 12.0f, 3.0f},
      {"-0.25", true, -0.25f, -1.0f},     {".5", true, 0.5f, -1.0f},
      {"5.", true, 5.0f, -1.0f},          {"1.5-3", true, 0.0015f, -1.0f},
      {"2+3", true, 2000.0f, -1.0f},      {"-", true, 0.0f, -1.0f},
      {"+", true, 0.0f, -1.0f},           {".", true, 0.0f, -1.0f},
      {"1.5E-3", false, 0.0f, -1.0f},     {"1e5", false, 0.0f, -1.0f},
      {"1.2.3", false, 0.0f, -1.0f},
  };
  for (const Case& c : cases) expect_conversion(c);
}

TEST(ConvertNumber, StateTableCorners) {
  const Case cases[] = {
      {"0.00012(3)", true, 0.00012f, 0.00003f},
      {"-17.5(12)", true, -17.5f, 1.2f},
      {"+4", true, 4.0f, -1.0f},
      {"1.5+2", true, 150.0f, -1.0f},
      {"1(2)+3", false, 0.0f, -1.0f},  // ")" already opened the exponent: no sign there
      {"1.5(2", true, 1.5f, 0.2f},
      {"1-2-3", false, 0.0f, -1.0f},        // no sign inside the exponent
      {"1-2.5", false, 0.0f, -1.0f},        // no point in the exponent
      {"1(2).5", false, 0.0f, -1.0f},       // ")" moved to the exponent state
      {"1.5(3)4", true, 1.5e-12f, 3e-13f},  // exponent digits after ")" count with T = -3
      {")5", true, -15.0f, -1.0f},          // ")" as a mantissa sign is -3
      {"?", false, 0.0f, -1.0f},
      {"12a", false, 0.0f, -1.0f},
      {"1 2", false, 0.0f, -1.0f},
      {"999999999", true, 999999999.0f, -1.0f},
      {"-0.123456789", true, -0.123456789f, -1.0f},
  };
  for (const Case& c : cases) expect_conversion(c);
}

// Programs write values of ten and more digits; they must not wrap.
TEST(ConvertNumber, LongMantissasRoundToTheNearestFloat) {
  const Case cases[] = {
      {"4.01206456672", true, static_cast<float>(4.01206456672), -1.0f},
      {"4294967297", true, static_cast<float>(4294967297.0), -1.0f},
      {"-12345678901.5(3)", true, static_cast<float>(-12345678901.5), 0.3f},
      {"123456789012345678", true, static_cast<float>(123456789012345678.0), -1.0f},
      // Past 18 digits an integer digit still raises the power of ten ...
      {"12345678901234567890", true, static_cast<float>(12345678901234567890.0), -1.0f},
      {"1234567890123456789012.75", true, static_cast<float>(1234567890123456789012.0), -1.0f},
      // ... and a fraction digit is dropped.
      {"0.12345678901234567890123", true, static_cast<float>(0.12345678901234567), -1.0f},
      {"1.00000000000000000000009", true, 1.0f, -1.0f},
  };
  for (const Case& c : cases) expect_conversion(c);
}

TEST(ConvertNumber, NetExponentIsHeldTo21) {
  const Case cases[] = {
      {"1+21", true, 1e21f, -1.0f},
      {"1+22", true, 1e21f, -1.0f},
      {"1-21", true, 1e-21f, -1.0f},
      {"1-22", true, 1e-21f, -1.0f},
      {"0.0000000000000000000001", true, 1e-21f, -1.0f},  // 22 fraction digits scaled as 21
      {"25.5-23", true, 2.55e-19f, -1.0f},                // -24 held to -21 on the mantissa 255
      {"3+99999999999999999999", true, 3e21f, -1.0f},
      {"3-99999999999999999999", true, 3e-21f, -1.0f},
      {"2(1)99999999999", true, 2e-21f, 1e-21f},
  };
  for (const Case& c : cases) expect_conversion(c);
}

}  // namespace
}  // namespace cifsum
