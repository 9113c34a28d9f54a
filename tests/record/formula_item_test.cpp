// The formula item: which one is taken, what is shown, the error reports,
// and the element list it gives the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::record_with;
using testing::RecordHarness;

// Space group, cell, volume and Z of every case; the formula lines and the
// labels follow.
constexpr std::string_view kHead =
    "data_case\n"
    "_symmetry_space_group_name_H-M 'P -1'\n"
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
    "_cell_volume 206.81\n";
// These labels give "- C O -", a list without amounts. That form shows that the composition came
// from here and not from a formula, which would bring amounts.
constexpr std::string_view kLabels = "loop_\n_atom_site_label\nC1\nO1\n";

struct Case {
  const char* what;
  std::string items;                  // Z and formula lines
  std::vector<std::string> messages;  // after the block line
  // The count alone does not tell the source, since C6 H6 and the labels C1 and O1 both give "  2
  // "; the element list does.
  std::string count;                  // the record's count field, e.g. "  2 "
  std::string element_list;
};

// The items stand between the head and the labels and must end with a newline, or the last formula
// would run into "loop_". The labels are present in every case, so a failed formula has something
// to fall back on.
void check(const Case& c) {
  RecordHarness run;
  run.run(std::string(kHead) + c.items + std::string(kLabels));
  EXPECT_EQ(run.summary(), record_with(c.count, c.element_list) + "\r\n") << c.what;
  expect_case_log(run, c.messages, c.what);
}

// Z stays 2 while the expected count goes from 2 to 3 and 24, which shows that the count field
// follows the elements.
constexpr std::string_view kZ = "_cell_formula_units_Z 2\n";

// " " + the error text + the formula text in its 80 characters.
std::string error_line(std::string_view text, std::string_view formula) {
  // The error texts used here are 27 characters long, so the formula starts at the same column in
  // each and the line has 27 + 80 = 107 characters.
  return std::string(text) + testing::padded(formula, 80);
}

TEST(FormulaItem, ChoiceOfTheItemAndTextFields) {
  // The three formulas differ, so the expected amounts show which item was taken; in the second
  // case sum wins although it comes last in the CIF. Of a text field, the text right after the
  // opening semicolon counts: nothing there gives the "too long" message, while ";C6 H6 N" is
  // parsed. An amount has six characters, so 1000.00 with its seven becomes asterisks. The formula
  // '5' names no element and falls back to the labels without a message.
  const Case cases[] = {
      {"sum ? falls through to the moiety",
       std::string(kZ) + "_chemical_formula_sum ?\n_chemical_formula_moiety 'C6 H6'\n",
       {" Chemical formula::", "C    6.00 H    6.00"},
       "  2 ",
       "- C 6.00 H 6.00 -"},
      {"sum wins over structural and moiety",
       std::string(kZ) + "_chemical_formula_moiety 'C6 H6'\n_chemical_formula_structural 'C "
                         "H4'\n_chemical_formula_sum 'C2 H4'\n",
       {" Chemical formula::", "C    2.00 H    4.00"},
       "  2 ",
       "- C 2.00 H 4.00 -"},
      {"structural before moiety",
       std::string(kZ) + "_chemical_formula_moiety 'C6 H6'\n_chemical_formula_structural 'C H4'\n",
       {" Chemical formula::", "C    1.00 H    4.00"},
       "  2 ",
       "- C 1.00 H 4.00 -"},
      // The lookups that fail leave the "?" of Z behind; it is no formula.
      {"none of the three: the stray character is not parsed",
       "_cell_formula_units_Z ?\n",
       {" data item _cell_formula_units_Z not found", " No chemical formula information found"},
       "  2 ",
       "- C O -"},
      {"text field opened on a line of its own",
       std::string(kZ) + "_chemical_formula_sum\n;\nC6 H6\n;\n",
       {" Chemical formula string too long. One line only"},
       "  2 ",
       "- C O -"},
      {"text field with the formula right after the semicolon",
       std::string(kZ) + "_chemical_formula_sum\n;C6 H6 N\n;\n",
       {" Chemical formula::", "C    6.00 H    6.00 N    1.00"},
       "  3 ",
       "- C 6.00 H 6.00 N 1.00 -"},
      {"amount of 1000 or more",
       std::string(kZ) + "_chemical_formula_sum 'C1000 H2'\n",
       {" Chemical formula::", "C  ****** H    2.00"},
       "  2 ",
       "- C ****** H 2.00 -"},
      {"formula without elements",
       std::string(kZ) + "_chemical_formula_sum '5'\n",
       {},
       "  2 ",
       "- C O -"},
  };
  for (const Case& c : cases) check(c);
}

TEST(FormulaItem, RejectedFormulaIsReportedAndTheLabelsGiveTheComposition) {
  // Each report opens with a line holding one blank, and " Chemical formula::" does not follow.
  // Only the missing blank in C6H6 brings the two lines of advice. In the third case "  Xx 2  O"
  // is reported as "Xx2 O": outer blanks are gone, the number is joined to its symbol and one
  // blank separates the elements. The last formula has 16 one-letter and 15 two-letter symbols, 31
  // in all; its 76 characters still fit the 80 of the message.
  const Case cases[] = {
      {"syntax error -1",
       std::string(kZ) + "_chemical_formula_sum 'C6H6'\n",
       {" ", error_line(" Syntax error in formula:  ", "C6H6"),
        " :: Blanks must separate element fields,",
        " :: no blanks between element and index, eg P (C H3)3"},
       "  2 ",
       "- C O -"},
      {"illegal symbol -2",
       std::string(kZ) + "_chemical_formula_sum 'Fe+2 O'\n",
       {" ", error_line(" Illegal special symbol in ", "Fe+2 O")},
       "  2 ",
       "- C O -"},
      // The text in the message is the parser's normal form.
      {"unknown element -3",
       std::string(kZ) + "_chemical_formula_sum '  Xx 2  O'\n",
       {" ", error_line(" Unrecognised element in   ", "Xx2 O")},
       "  2 ",
       "- C O -"},
      {"brackets -4",
       std::string(kZ) + "_chemical_formula_sum '(C H3'\n",
       {" ", error_line(" Brackets not matched in   ", "(C H3")},
       "  2 ",
       "- C O -"},
      {"conversion -5",
       std::string(kZ) + "_chemical_formula_sum 'C2.5.1'\n",
       {" ", error_line(" Conversion error in       ", "C2.5.1")},
       "  2 ",
       "- C O -"},
      {"31 elements -6",
       std::string(kZ) + "_chemical_formula_sum\n'B C D F H I K N O P S T U V W Y Ag Al Au Ba Ca "
                         "Cl Fe Zn Mg Mn Na Ni Pb Si Sn'\n",
       {" ",
        error_line(" Too many different atoms  ",
                   "B C D F H I K N O P S T U V W Y Ag Al Au Ba Ca Cl Fe Zn Mg Mn Na Ni Pb Si Sn")},
       "  2 ",
       "- C O -"},
  };
  for (const Case& c : cases) check(c);
}

// Sixteen one-letter and eight two-letter symbols; C, H, O, N, S and P come
// first, the others in alphabetical order.
constexpr std::string_view kFormula24 = "B C D F H I K N O P S T U V W Y Ag Al Au Ba Ca Cl Fe Zn";
// Each element takes nine characters, two for the symbol, a blank and six for the amount, with a
// blank between elements: 24 * 9 + 23 = 239 characters on one line. The blank at the end of a
// literal is needed because adjacent literals are joined as they stand.
constexpr std::string_view kShown24 =
    "C    1.00 H    1.00 O    1.00 N    1.00 S    1.00 P    1.00 Ag   1.00 Al   1.00 Au   1.00 "
    "B    1.00 Ba   1.00 Ca   1.00 Cl   1.00 D    1.00 F    1.00 Fe   1.00 I    1.00 K    1.00 "
    "T    1.00 U    1.00 V    1.00 W    1.00 Y    1.00 Zn   1.00";
// This is the order of kShown24 with runs of blanks reduced to one, so the two constants must be
// changed together.
constexpr std::string_view kList24 =
    "- C 1.00 H 1.00 O 1.00 N 1.00 S 1.00 P 1.00 Ag 1.00 Al 1.00 Au 1.00 B 1.00 Ba 1.00 Ca 1.00 "
    "Cl 1.00 D 1.00 F 1.00 Fe 1.00 I 1.00 K 1.00 T 1.00 U 1.00 V 1.00 W 1.00 Y 1.00 Zn 1.00 -";

TEST(FormulaItem, TwentyFourElementsAtMost) {
  // Both cases expect the same output: the 25th element is dropped without a message and the count
  // stays 24. This differs from the 31 elements above, which reject the whole formula and leave
  // the composition to the labels.
  const Case cases[] = {
      {"exactly 24",
       std::string(kZ) + "_chemical_formula_sum\n'" + std::string(kFormula24) + "'\n",
       {" Chemical formula::", std::string(kShown24)},
       " 24 ",
       std::string(kList24)},
      // Zr sorts last and is the one left out.
      {"25: the first 24",
       std::string(kZ) + "_chemical_formula_sum\n'" + std::string(kFormula24) + " Zr'\n",
       {" Chemical formula::", std::string(kShown24)},
       " 24 ",
       std::string(kList24)},
  };
  // The checks do not stop at a failure, so one run reports every case that is wrong, named by its
  // what.
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace cifsum
