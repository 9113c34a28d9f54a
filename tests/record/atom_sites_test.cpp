// Atom-site labels: how they are read, and the composition they give when
// the formula gave none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::record_with;
using testing::RecordHarness;

constexpr std::string_view kHead =
    "data_case\n"
    "_symmetry_space_group_name_H-M 'P -1'\n"
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
    "_cell_volume 206.81\n_cell_formula_units_Z 2\n";

constexpr std::string_view kNoFormula = " No chemical formula information found";
constexpr std::string_view kNoLabel = " data item _atom_site_label not found";

struct Case {
  const char* what;
  std::string items;                  // formula and label lines
  std::vector<std::string> messages;  // after the block line
  std::string count;
  std::string element_list;
};

void check(const Case& c) {
  RecordHarness run;
  run.run(std::string(kHead) + c.items);
  EXPECT_EQ(run.summary(), record_with(c.count, c.element_list) + "\r\n") << c.what;
  expect_case_log(run, c.messages, c.what);
}

std::string label_loop(std::string_view labels) {
  return "loop_\n_atom_site_label\n" + std::string(labels);
}

TEST(AtomSites, CompositionFromTheLabels) {
  const std::string no_formula(kNoFormula);
  const Case cases[] = {
      {"the usual labels",
       label_loop("C1\nC2\nCl1\nN1A\nH1\nH2\nO1W\n"),
       {no_formula},
       "  5 ",
       "- C Cl N H O -"},
      {"case of the letters", label_loop("Cu1\nCU2\nc1\nC1\n"), {no_formula}, "  2 ", "- Cu C -"},
      {"bracket and underscore", label_loop("C(1)\nC_1\n"), {no_formula}, "  2 ", "- C C_ -"},
      {"leading blanks", label_loop("'  O1'\n' N1'\nC1\n"), {no_formula}, "  3 ", "- O N C -"},
      {"no check against the elements", label_loop("Ow1\nQ1\n"), {no_formula}, "  2 ", "- Ow Q -"},
      {"label as the second name of its loop",
       "loop_\n_atom_site_type_symbol\n_atom_site_label\nC C1\nN N1\nO O1\n",
       {no_formula},
       "  3 ",
       "- C N O -"},
      {"a single label outside a loop", "_atom_site_label Fe1\n", {no_formula}, "  1 ", "- Fe -"},
      {"no labels: one blank symbol", "", {no_formula, std::string(kNoLabel)}, "  1 ", "- -"},
      // A "?" row stays inside the label loop: reading goes on, with a
      // blank symbol for that site.
      {"? label inside the label loop",
       label_loop("C1\n?\nO1\n"),
       {no_formula, std::string(kNoLabel)},
       "  3 ",
       "- C O -"},
      {"the formula wins over the labels",
       "_chemical_formula_sum 'Na Cl'\n" + label_loop("C1\nO1\n"),
       {" Chemical formula::", "Cl   1.00 Na   1.00"},
       "  2 ",
       "- Cl 1.00 Na 1.00 -"},
      // The looped formula leaves its more-packets flag set: it must not
      // drive requests for a label the block does not have.
      {"no labels after a looped formula",
       "loop_\n_chemical_formula_sum\n'C6 H6'\n'C2 H4'\n'C H4'\n",
       {" Chemical formula::", "C    6.00 H    6.00", std::string(kNoLabel)},
       "  2 ",
       "- C 6.00 H 6.00 -"},
  };
  for (const Case& c : cases) check(c);
}

// The label loop's header ends the data, so the label never gets a value
// and reads as absent; the looped formula's flag must not drive its
// requests either.
TEST(AtomSites, LabelLoopWithoutValuesAfterALoopedFormula) {
  RecordHarness run;
  run.run(std::string(kHead) +
          "loop_\n_chemical_formula_sum\n'C6 H6'\n'C2 H4'\nloop_\n_atom_site_label\n");
  EXPECT_EQ(run.summary(), record_with("  2 ", "- C 6.00 H 6.00 -") + "\r\n");
  const std::string context = " CIF reader error in  1234567.cif  data_case    line   17";
  EXPECT_EQ(run.console(),
            testing::console_lines({"", " Reading data from 1234567.cif", context,
                                    "  Illegal tag/value construction", context,
                                    "  Syntax construction error", " Use the data in block case",
                                    " Chemical formula::", "C    6.00 H    6.00", kNoLabel}));
  EXPECT_EQ(
      run.error_log(),
      testing::file_lines({"", " Reading data from 1234567.cif", "  Illegal tag/value construction",
                           "  Syntax construction error", " Use the data in block case",
                           " Chemical formula::", "C    6.00 H    6.00", kNoLabel}));
}

// A label that is the 21st name of a looped formula's loop lies past the
// packet table and reads as absent: one message, and reading stops, though
// the loop being read is the label's own.
TEST(AtomSites, LabelPastThePacketTableOfTheFormulaLoop) {
  std::string items = "loop_\n_chemical_formula_sum\n";
  for (int i = 2; i <= 20; ++i) items += "_x_" + std::to_string(i) + "\n";
  items += "_atom_site_label\n";
  for (const char* formula : {"'C6 H6'", "'C2 H4'", "'C H4'"}) {
    items += formula;
    for (int i = 2; i <= 20; ++i) items += " 0";
    items += " C1\n";
  }
  RecordHarness run;
  run.run(std::string(kHead) + items);
  EXPECT_EQ(run.summary(), record_with("  2 ", "- C 6.00 H 6.00 -") + "\r\n");
  const std::string log = run.error_log();
  std::size_t messages = 0;
  for (std::size_t at = log.find(kNoLabel); at != std::string::npos;
       at = log.find(kNoLabel, at + 1))
    ++messages;
  EXPECT_EQ(messages, 1u);
  EXPECT_NE(log.find("  Items per loop packet > 20\r\n"), std::string::npos);
}

TEST(AtomSites, TenThousandSitesAtMost) {
  struct Size {
    int sites;  // the last site is O1, the others C1
    bool message;
    const char* count;
    const char* element_list;
  };
  const Size sizes[] = {{10000, false, "  2 ", "- C O -"},
                        {10001, true, "  1 ", "- C -"},
                        {20000, true, "  1 ", "- C -"}};
  for (const Size& size : sizes) {
    std::string labels;
    for (int i = 1; i < size.sites; ++i) labels += "C1\n";
    labels += "O1\n";
    std::vector<std::string> messages = {std::string(kNoFormula)};
    if (size.message) {
      messages.emplace_back("");
      messages.emplace_back(" More than 10000 atoms found. Remaining atoms will be ignored");
    }
    const std::string what = std::to_string(size.sites) + " sites";
    check({what.c_str(), label_loop(labels), messages, size.count, size.element_list});
  }
}

TEST(AtomSites, FortyDistinctSymbolsGiveTheFirstTwentyFour) {
  std::string labels;
  for (char first = 'A'; first <= 'D'; ++first) {
    for (char second = 'a'; second <= 'j'; ++second)
      labels += std::string{first, second, '1', '\n'};
  }
  check({"40 symbols",
         label_loop(labels),
         {std::string(kNoFormula)},
         " 24 ",
         "- Aa Ab Ac Ad Ae Af Ag Ah Ai Aj Ba Bb Bc Bd Be Bf Bg Bh Bi Bj Ca Cb Cc Cd -"});

  // The symbol table keeps the first 30 and no later one.
  RecordHarness run;
  run.run(std::string(kHead) + label_loop(labels));
  EXPECT_EQ(run.builder().state().block.symbols[29].view(), "Cj      ");
}

}  // namespace
}  // namespace cifsum
