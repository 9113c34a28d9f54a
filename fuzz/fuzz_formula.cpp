// parse_formula on arbitrary 80-character texts (longer inputs are cut, as
// the formula field cuts them), with the properties every result must have.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "chem/element_table.hpp"
#include "chem/formula_parser.hpp"

namespace {

using cifsum::ElementAmounts;
using cifsum::ElementSymbol;
using cifsum::ElementSymbols;
using cifsum::FormulaText;

// What the caller's tables hold before the call, so that "not written" shows.
const ElementSymbol kUnwritten("?");
constexpr float kUnwrittenAmount = -1.0f;

[[noreturn]] void fail(const char* what, const FormulaText& formula) {
  std::fprintf(stderr, "invariant broken: %s\n  [%.80s]\n", what, formula.data());
  std::abort();
}

struct Result {
  FormulaText formula;
  ElementSymbols symbols;
  ElementAmounts amounts{};
  int count = 0;
};

Result parse(std::string_view text) {
  Result r;
  r.formula.assign(text);
  r.symbols.fill(kUnwritten);
  r.amounts.fill(kUnwrittenAmount);
  r.count = cifsum::parse_formula(r.formula, r.symbols, r.amounts);
  return r;
}

std::string non_blanks(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Blanks go at the front, before a blank and before a digit or point;
// nothing else changes.
void check_normal_form(std::string_view input, const FormulaText& normal) {
  const std::string_view trimmed = normal.trimmed();
  if (!trimmed.empty() && trimmed[0] == ' ') fail("normal form starts with a blank", normal);
  for (std::size_t i = 0; i + 1 < trimmed.size(); ++i) {
    if (trimmed[i] == ' ' && (trimmed[i + 1] == ' ' || is_number_char(trimmed[i + 1]))) {
      fail("normal form keeps a blank before a blank, digit or point", normal);
    }
  }
  if (non_blanks(normal.view()) != non_blanks(FormulaText(input).view())) {
    fail("normal form changed a character other than a blank", normal);
  }
}

// The longest run of digits and points, which bounds the size of any number.
std::size_t longest_number(std::string_view text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : text) {
    run = is_number_char(c) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

int table_index(const ElementSymbol& symbol) {
  const char code[2] = {
      symbol[0],
      static_cast<char>(symbol[1] >= 'a' && symbol[1] <= 'z' ? symbol[1] - 'a' + 'A' : symbol[1])};
  return cifsum::element_index(std::string_view(code, 2));
}

int leading_rank(int element) {
  const auto& leading = cifsum::kLeadingElements;
  const auto found = std::find(leading.begin(), leading.end(), element);
  return found == leading.end() ? -1 : static_cast<int>(found - leading.begin());
}

void check_elements(const Result& r) {
  // Leading elements first in their fixed order, then the rest by table index.
  int previous_rank = -1;
  int previous_index = -1;
  bool in_rest = false;
  for (int k = 0; k < r.count; ++k) {
    const ElementSymbol& symbol = r.symbols[static_cast<std::size_t>(k)];
    const int element = table_index(symbol);
    if (element < 0) fail("symbol not in the element table", r.formula);
    if (symbol[0] < 'A' || symbol[0] > 'Z' ||
        !(symbol[1] == ' ' || (symbol[1] >= 'a' && symbol[1] <= 'z')) ||
        symbol.view().substr(2).find_first_not_of(' ') != std::string_view::npos) {
      fail("symbol not written as capital, small letter or blank, then blanks", r.formula);
    }
    const int rank = leading_rank(element);
    if (rank >= 0) {
      if (in_rest || rank <= previous_rank)
        fail("C, H, O, N, S, P not first and in order", r.formula);
      previous_rank = rank;
    } else {
      if (in_rest && element <= previous_index)
        fail("other elements not in table order", r.formula);
      in_rest = true;
      previous_index = element;
    }
    const float amount = r.amounts[static_cast<std::size_t>(k)];
    if (amount < 0.0f) fail("negative amount", r.formula);
  }
  for (std::size_t k = static_cast<std::size_t>(r.count); k < r.symbols.size(); ++k) {
    if (!(r.symbols[k] == kUnwritten) || r.amounts[k] != kUnwrittenAmount) {
      fail("entry past the count was written", r.formula);
    }
  }
  // Without brackets and with numbers below 10^38 nothing can overflow:
  // at most two such numbers fit in 80 characters. Past that an amount may
  // be infinite (a digit 10^39 or more, which the parser takes as infinity)
  // or NaN (such a digit behind a point, "C.1" and 39 zeros, or an infinite
  // amount times a bracket's 0), and the record shows it as asterisks.
  const std::string_view normal = r.formula.view();
  if (normal.find_first_of("()") == std::string_view::npos && longest_number(normal) <= 38) {
    for (int k = 0; k < r.count; ++k) {
      if (!std::isfinite(r.amounts[static_cast<std::size_t>(k)]))
        fail("amount not finite", r.formula);
    }
  }
}

bool same_bits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data),
                               std::min<std::size_t>(size, 80));
  const Result r = parse(input);

  if (r.count < cifsum::kFormulaTooManyElements || r.count > cifsum::kMaxParsedElements) {
    fail("count outside -6..30", r.formula);
  }
  check_normal_form(input, r.formula);
  if (r.count > 0) {
    check_elements(r);
  } else {
    for (const ElementSymbol& symbol : r.symbols) {
      if (!(symbol == kUnwritten)) fail("symbols written without a composition", r.formula);
    }
    if (r.count == 0 && std::any_of(r.amounts.begin(), r.amounts.end(),
                                    [](float a) { return a != kUnwrittenAmount; })) {
      fail("amounts written for an empty composition", r.formula);
    }
  }

  // The normal form is a fixed point and reads exactly as the text it came from.
  const Result again = parse(r.formula.view());
  if (!(again.formula == r.formula)) fail("normal form of the normal form differs", r.formula);
  if (again.count != r.count) fail("normal form parses to another count", r.formula);
  for (int k = 0; k < std::max(r.count, 0); ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!(again.symbols[i] == r.symbols[i]) || !same_bits(again.amounts[i], r.amounts[i])) {
      fail("normal form parses to another composition", r.formula);
    }
  }
  return 0;
}
