// The composition of a record as text: the element symbols in the order of
// the summary line's element list, and the formula in Hill order.
#pragma once

#include <span>
#include <string>

#include "chem/formula_parser.hpp"

namespace cifsum {

// The first two characters of each symbol, as the element list shows
// them, without blanks and separated by one blank: "C H O N". A blank
// symbol (that of a blank site label) shows as nothing.
std::string element_symbols_text(std::span<const ElementSymbol> symbols);

// "C12 H10 N2 O": with carbon, C first, H second and the others in
// alphabetical order; without carbon, all in alphabetical order. An amount
// of exactly 1 is not written; the others in the shortest text that reads
// back as the same float ("0.5", "1e-05", "inf"). `amounts` holds one
// amount per symbol.
std::string hill_formula(std::span<const ElementSymbol> symbols, std::span<const float> amounts);

}  // namespace cifsum
