// Chemical formula parser: a CIF formula text such as "C12 H10 N2 O" or
// "P (C H3)3" to its distinct elements and their amounts per formula unit.
#pragma once

#include <array>

#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using FormulaText = FixedText<kFormulaWidth>;
using ElementSymbol = FixedText<kSymbolWidth>;
using ElementSymbols = std::array<ElementSymbol, kMaxParsedElements>;
using ElementAmounts = std::array<float, kMaxParsedElements>;

// Error numbers returned by parse_formula.
inline constexpr int kFormulaSyntaxError = -1;
inline constexpr int kFormulaIllegalSymbol = -2;
inline constexpr int kFormulaUnknownElement = -3;
inline constexpr int kFormulaBracketsUnmatched = -4;
inline constexpr int kFormulaConversionError = -5;
inline constexpr int kFormulaTooManyElements = -6;

// Rewrites `formula` in its normal form (also on error) and returns the
// number of distinct elements (0 when there are none, at most 30) or one of
// the negative error numbers above. On success `symbols` and `amounts` hold
// entries 0 to count-1: C, H, O, N, S, P first, then the others in
// alphabetical order. Pure: no state is kept between calls.
int parse_formula(FormulaText& formula, ElementSymbols& symbols, ElementAmounts& amounts);

}  // namespace cifsum
