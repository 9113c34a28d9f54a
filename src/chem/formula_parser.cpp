#include "chem/formula_parser.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "chem/element_table.hpp"

namespace cifsum {
namespace {

// --- Amounts -----------------------------------------------------------------
//
// Amounts are single precision at every step and the powers of ten are float
// constants, so a formula gives the same amounts whatever the compiler does
// with double. 10^0 to 10^10 are exact in float. Above that no power of ten is
// exact: the table goes on with the nearest floats (the compiler rounds each
// literal) up to 10^38, and 10^39 or more, which a float cannot hold, is
// infinity, its nearest float. Only a digit string of more than eleven
// characters reaches past 10^10, and the formula text has 80 characters, so
// the index is always clamped, never outside the table.
constexpr std::array<float, 39> kPowersOfTen = {
    1e0f,  1e1f,  1e2f,  1e3f,  1e4f,  1e5f,  1e6f,  1e7f,  1e8f,  1e9f,  1e10f, 1e11f, 1e12f,
    1e13f, 1e14f, 1e15f, 1e16f, 1e17f, 1e18f, 1e19f, 1e20f, 1e21f, 1e22f, 1e23f, 1e24f, 1e25f,
    1e26f, 1e27f, 1e28f, 1e29f, 1e30f, 1e31f, 1e32f, 1e33f, 1e34f, 1e35f, 1e36f, 1e37f, 1e38f};

float power_of_ten(int exponent) {
  if (exponent < 0) exponent = 0;  // not reached: digit counts never go below the point mark
  if (exponent >= static_cast<int>(kPowersOfTen.size())) {
    return std::numeric_limits<float>::infinity();
  }
  return kPowersOfTen[static_cast<std::size_t>(exponent)];
}

// 10^-k as 1 / 10^k rather than constants 0.1f, 0.01f, ...: one IEEE
// division, the same on every platform. Beyond 10^38 this is 0.
float inverse_power_of_ten(int exponent) { return 1.0f / power_of_ten(exponent); }

// --- Characters --------------------------------------------------------------

// ASCII only and never through <cctype>: formula texts may hold any byte,
// and the locale must not decide what a letter is.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
// The characters that may continue a number; a blank in front of one of them
// is dropped by the normal form so that "C 6" and "C .5" read as "C6", "C.5".
constexpr bool is_number_char(char c) { return is_digit(c) || c == '.'; }

// --- Normal form -------------------------------------------------------------

// Leading blanks go; then every blank followed by a blank or a number
// character goes. The text is rewritten in place and stays 80 characters.
void write_normal_form(FormulaText& formula) {
  constexpr std::size_t kSize = FormulaText::size();
  std::size_t first = 0;
  while (first < kSize && formula[first] == ' ') ++first;

  FormulaText shifted;
  shifted.assign(formula.view().substr(first));

  FormulaText normal;
  std::size_t written = 0;
  for (std::size_t i = 0; i < kSize; ++i) {
    const char c = shifted[i];
    // The last character has nothing after it; a blank there is padding.
    if (c == ' ' && i + 1 < kSize && (shifted[i + 1] == ' ' || is_number_char(shifted[i + 1]))) {
      continue;
    }
    normal[written++] = c;
  }
  formula = normal;
}

// --- Reading -----------------------------------------------------------------

struct Entry {
  int element = 0;      // 0-based index in kElementTable
  float amount = 0.0f;  // summed over every occurrence, multipliers applied
};

// The working state of one call, read from the last character to the first.
struct FormulaState {
  float amount = 1.0f;          // the number read to the right so far, 1 when none
  int digit_count = 0;          // characters of that number read so far, its point included
  int point_mark = 0;           // digit_count just after its point was read, 0 when none
  int letter_count = 0;         // letters of the symbol being read, 0 to 2
  char symbol[2] = {' ', ' '};  // that symbol, upper case, blank-padded
  bool open_mark = false;       // an opening bracket was read and no blank since
  bool close_mark = false;      // a closing bracket was read and no letter or digit since
  int depth = 0;                // brackets open around the current position
  std::array<float, kMaxBracketDepth> multipliers{};  // depth d's multiplier at d - 1
  std::array<Entry, kMaxParsedElements> entries{};
  int entry_count = 0;
};

constexpr int kOk = 0;

int commit_element(FormulaState& s) {
  const char code[2] = {s.symbol[0], s.symbol[1]};
  const int element = element_index(std::string_view(code, 2));
  if (element < 0) return kFormulaUnknownElement;

  // Outermost bracket first (depth 1 is the first ")" met from the right):
  // in float the order of the products shows in the last bit.
  float amount = s.amount;
  for (int d = 0; d < s.depth; ++d) amount *= s.multipliers[static_cast<std::size_t>(d)];

  Entry* const begin = s.entries.data();
  Entry* const end = begin + s.entry_count;
  Entry* const found =
      std::find_if(begin, end, [element](const Entry& e) { return e.element == element; });
  if (found != end) {
    found->amount += amount;
  } else {
    if (s.entry_count == kMaxParsedElements) return kFormulaTooManyElements;
    s.entries[static_cast<std::size_t>(s.entry_count++)] = Entry{element, amount};
  }
  s.amount = 1.0f;
  s.letter_count = 0;
  return kOk;
}

int read_blank(FormulaState& s) {
  s.open_mark = false;
  return s.letter_count > 0 ? commit_element(s) : kOk;
}

// "(" closes, reading leftwards, the group whose ")" was met earlier.
int read_open_bracket(FormulaState& s) {
  // A number or a closing bracket right after "(": "(2 C)", "()", "( )".
  if (s.digit_count > 0 || s.close_mark) return kFormulaSyntaxError;
  s.open_mark = true;
  if (s.letter_count > 0) {
    const int status = commit_element(s);
    if (status != kOk) return status;
  }
  if (--s.depth < 0) return kFormulaBracketsUnmatched;
  return kOk;
}

int read_close_bracket(FormulaState& s) {
  // A letter right after ")" ("(C H)O"), or ")(" with or without a blank.
  if (s.letter_count > 0 || s.open_mark) return kFormulaSyntaxError;
  s.digit_count = 0;
  s.point_mark = 0;
  s.close_mark = true;
  if (++s.depth > kMaxBracketDepth) return kFormulaBracketsUnmatched;
  s.multipliers[static_cast<std::size_t>(s.depth - 1)] = s.amount;
  s.amount = 1.0f;
  return kOk;
}

int read_point(FormulaState& s) {
  if (s.point_mark > 0) return kFormulaConversionError;
  if (s.digit_count == 0) s.amount = 0.0f;  // "C5." : nothing after the point
  s.amount *= inverse_power_of_ten(s.digit_count);
  s.point_mark = ++s.digit_count;
  return kOk;
}

int read_digit(FormulaState& s, int digit) {
  if (s.digit_count == 0) {
    // A number right before a letter ("C6H6") or right before "(" ("C2(H)").
    if (s.letter_count > 0 || s.open_mark) return kFormulaSyntaxError;
    s.amount = 0.0f;
  }
  // A zero adds nothing; skipping it keeps 0 x infinity (a zero beyond 10^38)
  // from turning the amount into NaN.
  if (digit != 0) {
    s.amount += static_cast<float>(digit) * power_of_ten(s.digit_count - s.point_mark);
  }
  s.close_mark = false;
  ++s.digit_count;
  return kOk;
}

int read_letter(FormulaState& s, char upper) {
  if (s.open_mark) return kFormulaSyntaxError;  // a letter right before "("
  s.close_mark = false;
  s.digit_count = 0;
  s.point_mark = 0;
  ++s.letter_count;
  if (s.letter_count == 1) {
    s.symbol[0] = upper;
    s.symbol[1] = ' ';
  } else if (s.letter_count == 2) {
    s.symbol[1] = s.symbol[0];
    s.symbol[0] = upper;
  } else {
    return kFormulaUnknownElement;  // no symbol has three letters
  }
  return kOk;
}

int read_character(FormulaState& s, char c) {
  if (c == ' ') return read_blank(s);
  if (c == '(') return read_open_bracket(s);
  if (c == ')') return read_close_bracket(s);
  if (c == '.') return read_point(s);
  if (is_digit(c)) return read_digit(s, c - '0');
  if (is_upper(c) || is_lower(c)) return read_letter(s, to_upper(c));
  return kFormulaIllegalSymbol;
}

// --- Result ------------------------------------------------------------------

// C, H, O, N, S, P are moved to the front by exchange, in that order; the
// rest follow by table index, which is alphabetical by symbol.
void order_entries(std::array<Entry, kMaxParsedElements>& entries, int count) {
  Entry* const begin = entries.data();
  Entry* const end = begin + count;
  Entry* placed_end = begin;
  for (const int leading : kLeadingElements) {
    Entry* const found =
        std::find_if(placed_end, end, [leading](const Entry& e) { return e.element == leading; });
    if (found != end) std::iter_swap(placed_end++, found);
  }
  std::sort(placed_end, end, [](const Entry& x, const Entry& y) { return x.element < y.element; });
}

ElementSymbol display_symbol(int element) {
  const std::string_view code = kElementTable[static_cast<std::size_t>(element)];
  ElementSymbol symbol;
  symbol[0] = code[0];
  symbol[1] = to_lower(code[1]);
  return symbol;
}

}  // namespace

int parse_formula(FormulaText& formula, ElementSymbols& symbols, ElementAmounts& amounts) {
  write_normal_form(formula);

  FormulaState s;
  for (std::size_t i = FormulaText::size(); i > 0; --i) {
    const int status = read_character(s, formula[i - 1]);
    if (status != kOk) return status;
  }
  if (s.depth != 0) return kFormulaBracketsUnmatched;
  if (s.letter_count > 0) {
    const int status = commit_element(s);
    if (status != kOk) return status;
  }
  // Whatever number is left in s.amount belongs to no symbol or bracket, as
  // the 2 of "2 C6 H6"; it is dropped without complaint.

  if (s.entry_count == 0) return 0;  // the caller's tables stay as they were
  order_entries(s.entries, s.entry_count);
  for (int k = 0; k < s.entry_count; ++k) {
    const Entry& entry = s.entries[static_cast<std::size_t>(k)];
    symbols[static_cast<std::size_t>(k)] = display_symbol(entry.element);
    amounts[static_cast<std::size_t>(k)] = entry.amount;
  }
  return s.entry_count;
}

}  // namespace cifsum
