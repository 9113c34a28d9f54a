// The reference text: what each bibliographic item contributes, and what a
// block inherits from the block before it in the same CIF.
#include <gtest/gtest.h>

#include <string>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::expect_messages;
using testing::file_lines;
using testing::kStructureFormulaLine;
using testing::RecordHarness;
using testing::structure_block;
using testing::structure_record;

// structure_block with `items` placed right after its data_ line.
std::string block_with(std::string_view name, std::string_view items) {
  // Relies on structure_block() beginning with "data_", the name and a line break: for "case" the
  // items go in at offset 5 + 4 + 1 = 10, the start of the second line.
  std::string block = structure_block(name);
  block.insert(std::string_view("data_").size() + name.size() + 1, items);
  return block;
}

TEST(ReferenceText, ContributionsOfTheItemsOfOneBlock) {
  struct Case {
    const char* what;
    const char* items;
    // The expected reference with its leading blanks. Blank authors, title and journal name each
    // still leave one blank: three stand before "61" when all are missing, two before a journal
    // name that stands alone.
    const char* reference;
  };
  // The year with its parentheses and the blank after it takes at most 20 characters. With 17
  // characters all of it fits (1 + 17 + 1 + 1); with 18 the blank is lost; with 30 only the
  // opening parenthesis and the first 19 characters remain, "a" to "s".
  const Case cases[] = {
      {"year, volume and pages only",
       "_journal_year 2005\n_journal_volume 61\n_journal_page_first o123\n_journal_page_last "
       "o125\n",
       "   61 (2005) o123 o125"},
      {"year given as ?", "_journal_year ?\n_journal_volume 61\n_journal_page_first o123\n",
       "   61 o123"},
      {"no bibliographic item", "", "unknown"},
      {"captured journal name wins over the CODEN",
       "_journal_name_full 'J. Example Chem.'\n_journal_coden_ASTM JEXCHM\n", "  J. Example Chem."},
      {"CODEN when no journal name is captured", "_journal_coden_ASTM JEXCHM\n", "  JEXCHM"},
      {"chemical name first", "_chemical_name 'Acetylsalicylic acid'\n_journal_year 1899\n",
       "Acetylsalicylic acid    (1899)"},
      {"a longer data name is not the chemical name", "_chemical_name_common aspirin\n", "unknown"},
      {"chemical name beginning with two blanks", "_chemical_name '  indented'\n", "unknown"},
      {"contact author when no author is captured",
       "_publ_contact_author_name 'Contact, C.'\n_publ_section_title 'A title'\n",
       "Contact, C. A title"},
      {"year of 17 characters fits",
       "_journal_year '12345678901234567'\n_journal_page_first o123\n",
       "   (12345678901234567) o123"},
      {"year of 18 characters loses its last blank",
       "_journal_year '123456789012345678'\n_journal_page_first o123\n",
       "   (123456789012345678)o123"},
      {"year of 30 characters is cut to 20 with its parenthesis",
       "_journal_year 'abcdefghijklmnopqrstuvwxyz1234'\n_journal_page_first o123\n",
       "   (abcdefghijklmnopqrso123"},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so that no case can inherit authors, title or journal from the
    // one before it.
    RecordHarness run;
    run.run(block_with("case", c.items));
    EXPECT_EQ(run.summary(), file_lines({structure_record(c.reference)})) << c.what;
  }
}

TEST(ReferenceText, TitleOfTwoThousandCharactersGivesItsFirstFiveHundred) {
  // 25 lines of 80 letters, each line its own letter.
  std::string field = ";\n";
  for (char letter = 'A'; letter < 'A' + 25; ++letter) field += std::string(80, letter) + "\n";
  field += ";\n";
  RecordHarness run;
  run.run(block_with("long_title", "_publ_section_title\n" + field));

  // Each captured line is followed by one blank: six whole lines and 14
  // characters of the seventh fill the 500 characters.
  std::string title;
  // Six lines with their blanks make 6 * 81 = 486 characters, which leaves 14 for the seventh, the
  // line of "G".
  for (char letter = 'A'; letter < 'A' + 6; ++letter) title += std::string(80, letter) + " ";
  title += std::string(14, 'G');
  // The blank before the title is the one left by the missing authors.
  EXPECT_EQ(run.summary(), file_lines({structure_record(" " + title)}));
}

// Holds bibliographic items but no space group, cell or formula, so it gives no record of its own
// and serves only as the source of inherited values. The address lines add nothing to the authors:
// the first has no quote, and "l'oxyde street" has one that is never closed.
constexpr std::string_view kGlobalBlock =
    "data_global\n"
    "_journal_name_full 'J. Example Chem.'\n"
    "_journal_volume 61\n"
    "_journal_year 2005\n"
    "_journal_page_first o123\n"
    "_journal_page_last o125\n"
    "_publ_section_title\n"
    ";\n"
    "Two lines\n"
    "of title\n"
    ";\n"
    "loop_\n"
    "_publ_author_name\n"
    "_publ_author_address\n"
    "'Author, A.'\n"
    ";\n"
    "Department of Examples\n"
    ";\n"
    "'Writer, B.'\n"
    ";\n"
    "l'oxyde street\n"
    ";\n";

// Authors, title and journal name in the order of the reference. Year, volume and pages are absent
// although the global block gives them, because they are not handed on.
constexpr std::string_view kInherited = "Author, A. Writer, B. Two lines of title J. Example Chem.";

TEST(ReferenceText, StructureBlockInheritsAuthorsTitleAndJournalButNotYearVolumeOrPages) {
  RecordHarness run;
  run.run(std::string(kGlobalBlock) + structure_block("structure"));
  // Exactly one record is expected. The global block is turned down with a message about its space
  // group, yet its captured values still reach the next block.
  EXPECT_EQ(run.summary(), file_lines({structure_record(kInherited)}));
  expect_messages(run, {"", " Reading data from 1234567.cif", " Use the data in block global",
                        " No suitable space group information", " Use the data in block structure",
                        " Chemical formula::", kStructureFormulaLine});
}

TEST(ReferenceText, InheritanceIsHandedOnFromBlockToBlock) {
  RecordHarness run;
  // No _cell_volume and no bibliographic items. The volume must be worked out from the cell, 10 *
  // 10 * 10 = 1000.00 with right angles, and the reference can only come from the blocks before.
  const std::string second =
      "data_second\n"
      "_symmetry_space_group_name_H-M 'P 1'\n"
      "_cell_length_a 10\n"
      "_cell_length_b 10\n"
      "_cell_length_c 10\n"
      "_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\n"
      "_cell_formula_units_Z 1\n"
      "_chemical_formula_sum 'Na Cl'\n";
  // The block "first" has no bibliographic items either, so "second" gets the global block's
  // values only if "first" hands on what it inherited itself.
  run.run(std::string(kGlobalBlock) + structure_block("first") + second);

  // The second structure's volume comes from its own cell, not from the
  // block before it.
  EXPECT_EQ(
      run.summary(),
      file_lines(
          {structure_record(kInherited),
           R"("1234567";"0";"  10.0000";"  10.0000";"  10.0000";" 90.000";" 90.000";" 90.000";)"
           R"("     1000.00";"  2 ";"P 1";"- Cl 1.00 Na 1.00 -";)" +
               std::string("\"") + std::string(kInherited) + "\""}));
  // The message that _cell_volume was not found belongs to the second block and confirms that the
  // first block's volume was not silently reused.
  expect_messages(
      run, {"", " Reading data from 1234567.cif", " Use the data in block global",
            " No suitable space group information", " Use the data in block first",
            " Chemical formula::", kStructureFormulaLine, " Use the data in block second",
            " _cell_volume                     not found",
            " Chemical formula::", "Cl   1.00 Na   1.00", " data item _atom_site_label not found"});
}

// A one-character title stands for no title and is not replaced by the
// previous block's; a one-character author or journal is.
TEST(ReferenceText, OneCharacterTitleIsNotInheritedButAuthorsAndJournalAre) {
  RecordHarness run;
  // Each of the three items is present but one character long. The contact author given as "?"
  // must not stand in for the missing authors, or the inherited names would not appear.
  run.run(
      std::string(kGlobalBlock) +
      block_with("structure",
                 "_publ_section_title '?'\n_journal_name_full '.'\n_publ_contact_author_name ?\n"));
  // The one-character title leaves no blank of its own: a single blank separates the authors from
  // the journal name.
  EXPECT_EQ(run.summary(),
            file_lines({structure_record("Author, A. Writer, B. J. Example Chem.")}));
}

}  // namespace
}  // namespace cifsum
