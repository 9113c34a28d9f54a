// The classes of single characters that the reader tells apart. The column
// masks (line_masks.hpp) hold the same classes for 80 columns at a time.
#pragma once

namespace cifsum {

// What separates tokens.
constexpr bool is_white(char c) { return c == ' ' || c == '\t'; }
// Opens and closes a quoted string.
constexpr bool is_quote(char c) { return c == '\'' || c == '"'; }
// The first character of a token typed "numb".
constexpr bool is_number_start(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
// What can make a line more than plain values: a data name, a comment or a
// quoted string.
constexpr bool is_special(char c) { return c == '_' || c == '#' || is_quote(c); }

}  // namespace cifsum
