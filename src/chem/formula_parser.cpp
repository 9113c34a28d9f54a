#include "chem/formula_parser.hpp"

namespace cifsum {

int parse_formula(FormulaText&, ElementSymbols&, ElementAmounts&) { return 0; }  // placeholder

}  // namespace cifsum
