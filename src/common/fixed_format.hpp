// Fortran-style fixed-width numbers (Fw.d and Iw): right-justified with
// leading blanks, and a field of asterisks when the value does not fit.
// Every numeric field the tool writes goes through these two routines.
#pragma once

#include <string>

namespace cifsum {

// `value` correctly rounded to `decimals` decimals (exact ties to even, as
// printf does), right-justified in `width` characters. A value that is not
// finite, or whose text is wider than `width`, gives `width` asterisks.
// A negative value that rounds to zero keeps its minus sign.
void append_fixed(std::string& out, double value, int width, int decimals);
std::string format_fixed(double value, int width, int decimals);

// Decimal integer right-justified in `width` characters, minus sign when
// negative; `width` asterisks when it does not fit.
void append_integer(std::string& out, long long value, int width);
std::string format_integer(long long value, int width);

}  // namespace cifsum
