#include "record/composition_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace cifsum {
namespace {

std::vector<ElementSymbol> symbols_of(const std::vector<std::string_view>& texts) {
  std::vector<ElementSymbol> symbols;
  for (const std::string_view text : texts) symbols.emplace_back(text);
  return symbols;
}

struct HillCase {
  std::vector<std::string_view> symbols;  // in the parser's order
  std::vector<float> amounts;
  std::string_view formula;
};

TEST(HillFormula, CarbonThenHydrogenThenAlphabeticalElseAllAlphabetical) {
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<HillCase> cases = {
      {{"C", "H", "O", "N"}, {12, 10, 1, 2}, "C12 H10 N2 O"},
      {{"H", "O", "S"}, {2, 4, 1}, "H2 O4 S"},  // no carbon: H among the rest
      {{"C", "O"}, {1, 2}, "C O2"},             // carbon without hydrogen
      {{"C", "H", "Cl", "Ca", "Br"}, {2, 3, 1, 1, 1}, "C2 H3 Br Ca Cl"},
      {{"O", "Fe", "Li"}, {1.5f, 1, 1}, "Fe Li O1.5"},
      {{"C", "H", "N"}, {0.1f, 1e-5f, 1234567}, "C0.1 H1e-05 N1234567"},
      {{"C", "N"}, {0, infinity}, "C0 Ninf"},  // what the parser can give
      {{"Na"}, {1}, "Na"},
      {{}, {}, ""},
  };
  for (const HillCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(hill_formula(symbols_of(c.symbols), c.amounts), c.formula);
  }
}

TEST(ElementSymbolsText, TwoCharactersOfEachSymbolBlankSeparated) {
  EXPECT_EQ(element_symbols_text(symbols_of({"C", "H", "Cl", "N"})), "C H Cl N");
  // A blank symbol (a blank site label) shows as nothing, as in the list.
  EXPECT_EQ(element_symbols_text(symbols_of({"", "C_", "Ow"})), "C_ Ow");
  EXPECT_EQ(element_symbols_text(symbols_of({"Xyz"})), "Xy");
  EXPECT_EQ(element_symbols_text(symbols_of({""})), "");
}

}  // namespace
}  // namespace cifsum
