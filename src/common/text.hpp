// Helpers over the first `length` characters of a text.
#pragma once

#include <string_view>

namespace cifsum {

// 1-based position of the last non-blank character among the first `length`
// characters of `text` (never beyond its end); 0 when they are all blank or
// `length` is 0 or less.
int last_nonblank(std::string_view text, int length);

// In place: a-z to A-Z (upper_case) or A-Z to a-z (lower_case) among the
// first `length` characters; everything else stays. `text` must hold at
// least `length` characters.
void upper_case(char* text, int length);
void lower_case(char* text, int length);

}  // namespace cifsum
