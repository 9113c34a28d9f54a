// CIF numbers with standard uncertainties: "1.234(5)", "-0.25", "12(3)".
#pragma once

#include <string_view>

namespace cifsum {

struct ConvertedNumber {
  bool is_number = false;     // the whole token is a number
  float value = 0.0f;         // 0 when it is not a number
  float uncertainty = -1.0f;  // -1 when the value carried none
};

// Walks the token left to right over the characters "0123456789+.-()".
// A sign after the mantissa opens an exponent (there is no exponent letter:
// "1.5-3" is 0.0015, "1.5E-3" is not a number). The net power of ten is held
// to -21..21. The mantissa is kept in 64 bits and stops growing at 18
// digits, so that the long values written by programs ("4.01206456672")
// convert to the nearest float instead of wrapping.
ConvertedNumber convert_number(std::string_view token);

}  // namespace cifsum
