#include "chem/formula_parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace cifsum {
namespace {

// What the caller's tables hold before the call, so that "not written" can
// be seen.
constexpr std::string_view kUnwrittenSymbol = "?";
constexpr float kUnwrittenAmount = -1.0f;

struct Parsed {
  int count = 0;
  FormulaText formula;
  ElementSymbols symbols;
  ElementAmounts amounts;
};

Parsed parse(std::string_view text) {
  Parsed p;
  p.formula.assign(text);
  for (ElementSymbol& s : p.symbols) s.assign(kUnwrittenSymbol);
  p.amounts.fill(kUnwrittenAmount);
  p.count = parse_formula(p.formula, p.symbols, p.amounts);
  return p;
}

using Composition = std::vector<std::pair<std::string, float>>;

// Symbols compared as the full 8-character field, so the padding and the
// lower-case second letter are checked too.
void expect_composition(const Parsed& p, const Composition& expected) {
  ASSERT_EQ(p.count, static_cast<int>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(p.symbols[k], ElementSymbol(expected[k].first)) << "entry " << k;
    EXPECT_EQ(p.amounts[k], expected[k].second) << "entry " << k << " " << expected[k].first;
  }
}

void expect_symbols_unwritten(const Parsed& p) {
  for (const ElementSymbol& s : p.symbols) EXPECT_EQ(s, ElementSymbol(kUnwrittenSymbol));
}

TEST(ParseFormula, EdgeCases) {
  struct Case {
    std::string text;
    int count;
    Composition composition;            // in the order returned, when count > 0
    const char* normal_form = nullptr;  // checked when given
  };
  const Case cases[] = {
      {"C6 H6", 2, {{"C", 6}, {"H", 6}}},
      {"  C 6  H 6 O", 3, {{"C", 6}, {"H", 6}, {"O", 1}}, "C6 H6 O"},
      {"C6H6", kFormulaSyntaxError, {}},  // no blank between element fields
      {"H2O", kFormulaSyntaxError, {}},
      {"Fe2 O3", 2, {{"O", 3}, {"Fe", 2}}},
      {"Si O2 Al2 O3", 3, {{"O", 5}, {"Al", 2}, {"Si", 1}}},  // repeated elements are added
      {"P (C H3)3", 3, {{"C", 3}, {"H", 9}, {"P", 1}}},
      {"((C H3)2 O)3", 3, {{"C", 6}, {"H", 18}, {"O", 3}}},
      {"U O2 (N O3)2 (H2 O)6", 4, {{"H", 12}, {"O", 14}, {"N", 2}, {"U", 1}}},
      {"Ca(OH)2", kFormulaUnknownElement, {}},  // OH is read as one symbol
      {"Ca (O H)2", 3, {{"H", 2}, {"O", 2}, {"Ca", 1}}},
      {"C(H)", kFormulaSyntaxError, {}},   // a letter directly before "("
      {"C2(H)", kFormulaSyntaxError, {}},  // a number directly before "("
      {"2(H)", kFormulaSyntaxError, {}},   // also when nothing precedes it
      {"(C H)(O H)", kFormulaSyntaxError, {}},
      {"(C H)O", kFormulaSyntaxError, {}},
      {"(C H)2O", kFormulaSyntaxError, {}},
      {"()", kFormulaSyntaxError, {}},
      {"( )", kFormulaSyntaxError, {}},
      {"(C H) (O H)", 3, {{"C", 1}, {"H", 2}, {"O", 1}}},
      {"(C H3", kFormulaBracketsUnmatched, {}},
      {"C H3)", kFormulaBracketsUnmatched, {}},
      {"CO", 1, {{"Co", 1}}},  // cobalt
      {"C O", 2, {{"C", 1}, {"O", 1}}},
      {"NaCl", kFormulaUnknownElement, {}},  // three letters in a row
      {"Na Cl", 2, {{"Cl", 1}, {"Na", 1}}},
      {"c6 h6", 2, {{"C", 6}, {"H", 6}}, "c6 h6"},  // the text keeps its case
      {"Lr", kFormulaUnknownElement, {}},           // the table has LW instead
      {"D2 O", 2, {{"O", 1}, {"D", 2}}},
      {"Fe+2", kFormulaIllegalSymbol, {}},
      {"C6\tH6", kFormulaIllegalSymbol, {}},  // a tab is not a blank
      {"C2.5.1", kFormulaConversionError, {}},
      {"C5.", 1, {{"C", 5}}},
      {"C .5", 1, {{"C", 0.5f}}, "C.5"},  // the blank before the point goes first
      {"C5.25 H12.5", 2, {{"C", 5.25f}, {"H", 12.5f}}},
      {"C2 2", 1, {{"C", 22}}, "C22"},
      {"2 C6 H6", 2, {{"C", 6}, {"H", 6}}},  // the leading 2 is dropped
      {"", 0, {}},
      {"5", 0, {}},
      // The normal form is written back even when the formula is rejected.
      {"  Fe  +2", kFormulaIllegalSymbol, {}, "Fe +2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("formula \"" + c.text + "\"");
    const Parsed p = parse(c.text);
    if (c.count > 0) {
      expect_composition(p, c.composition);
    } else {
      EXPECT_EQ(p.count, c.count);
      expect_symbols_unwritten(p);
      if (c.count == 0) {
        for (float amount : p.amounts) EXPECT_EQ(amount, kUnwrittenAmount);
      }
    }
    if (c.normal_form != nullptr) {
      EXPECT_EQ(p.formula, FormulaText(c.normal_form));
    }
  }
}

// "((...(C)2...)2)2": every bracket doubles the amount, so the result shows
// that each of the multipliers was applied, not only that the depth passed.
std::string nested_brackets(int depth) {
  std::string text(static_cast<std::size_t>(depth), '(');
  text += 'C';
  for (int i = 0; i < depth; ++i) text += ")2";
  return text;
}

TEST(ParseFormula, BracketDepthLimit) {
  const std::string deepest = nested_brackets(24);
  ASSERT_LE(deepest.size(), FormulaText::size());
  expect_composition(parse(deepest), {{"C", 16777216.0f}});  // 2^24, exact in float

  const std::string too_deep = nested_brackets(25);
  ASSERT_LE(too_deep.size(), FormulaText::size());
  const Parsed p = parse(too_deep);
  EXPECT_EQ(p.count, kFormulaBracketsUnmatched);
  expect_symbols_unwritten(p);
}

TEST(ParseFormula, DistinctElementLimit) {
  // The 16 one-letter symbols and 15 two-letter ones, shuffled, 76 characters;
  // the second text is the same without Cd.
  const std::string thirty_one =
      "O I Al Ac Be V K S As Br W Am At Ar Ba T Cd C Ca Ag Bi B Bk D H Y U Au F P N";
  const std::string thirty =
      "O I Al Ac Be V K S As Br W Am At Ar Ba T C Ca Ag Bi B Bk D H Y U Au F P N";

  const Parsed too_many = parse(thirty_one);
  EXPECT_EQ(too_many.count, kFormulaTooManyElements);
  expect_symbols_unwritten(too_many);

  Composition expected;
  for (const char* symbol :
       {"C",  "H",  "O",  "N",  "S",  "P",  "Ac", "Ag", "Al", "Am", "Ar", "As", "At", "Au", "B",
        "Ba", "Be", "Bi", "Bk", "Br", "Ca", "D",  "F",  "I",  "K",  "T",  "U",  "V",  "W",  "Y"}) {
    expected.emplace_back(symbol, 1.0f);
  }
  expect_composition(parse(thirty), expected);
}

TEST(ParseFormula, SeesOnlyTheFirstEightyCharacters) {
  // 39 hydrogens and "C2" fill exactly 80 characters; the 81st, a 7, would
  // make it C27 if it were read.
  std::string text;
  for (int i = 0; i < 39; ++i) text += "H ";
  text += "C2";
  ASSERT_EQ(text.size(), FormulaText::size());
  text += "7";
  const Parsed p = parse(text);
  expect_composition(p, {{"C", 2}, {"H", 39}});
  EXPECT_EQ(p.formula.view(), std::string_view(text).substr(0, 80));
}

// Beyond 10^10 no power of ten is exact in float: the nearest float is used,
// and infinity once a float cannot hold the number at all.
TEST(ParseFormula, LongNumbersStayInsideThePowerTable) {
  expect_composition(parse("C100000000000"), {{"C", 1e11f}});

  const Parsed huge = parse("C1" + std::string(45, '0'));
  ASSERT_EQ(huge.count, 1);
  EXPECT_EQ(huge.amounts[0], std::numeric_limits<float>::infinity());

  // 70 digits after the point: the fraction underflows to zero, not NaN.
  const Parsed tiny = parse("C." + std::string(69, '0') + "1");
  ASSERT_EQ(tiny.count, 1);
  EXPECT_EQ(tiny.amounts[0], 0.0f);
}

}  // namespace
}  // namespace cifsum
