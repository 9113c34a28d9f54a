// Typed records: each record's values as data, the CIF's messages as data,
// and the Hall symbol looked up aside without moving a byte of the output.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_builder.hpp"
#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::RecordHarness;

// Only typed_records departs from the defaults; the newer data names are tested separately through
// AsideCase::aliases.
constexpr RecordOptions kTyped{.typed_records = true, .reader = {}};

// The brackets tell an empty text, "[]", from an absent one, "null", and make blanks at either end
// visible in a failure.
std::string text_of(const std::optional<std::string>& value) {
  return value ? "[" + *value + "]" : "null";
}

std::string text_of(const std::optional<float>& value) {
  if (!value) return "null";
  std::ostringstream out;
  // Nine significant digits are enough to tell any two different floats apart, so equal text means
  // equal values: 5.123f prints as 5.12300014. With the default of six digits, neighbouring floats
  // could look the same. Infinity prints as "inf" and compares equal to itself.
  out.precision(9);
  out << *value;
  return out.str();
}

// Plain values and optional ones print alike. The explicit optional selects the overload above;
// passing the float itself would call this function again without end.
std::string text_of(float value) { return text_of(std::optional<float>(value)); }

// Every field, one per line, so that a failure shows which ones differ.
std::string described(const BlockRecord& r) {
  std::ostringstream out;
  // The record tests compare records only through this text. A field added to BlockRecord must be
  // added here too, or a wrong value in it goes unnoticed.
  out << "path " << r.path << "\nnumber " << text_of(r.number) << "\nblock " << r.block << "\npdf "
      << r.pdf << "\na " << text_of(r.a) << " " << text_of(r.a_su) << "\nb " << text_of(r.b) << " "
      << text_of(r.b_su) << "\nc " << text_of(r.c) << " " << text_of(r.c_su) << "\nalpha "
      << text_of(r.alpha) << " " << text_of(r.alpha_su) << "\nbeta " << text_of(r.beta) << " "
      << text_of(r.beta_su) << "\ngamma " << text_of(r.gamma) << " " << text_of(r.gamma_su)
      << "\nvolume " << text_of(r.volume) << " " << text_of(r.volume_su) << " computed "
      << r.volume_computed << "\nz " << text_of(r.z) << "\nhm " << text_of(r.space_group_hm)
      << "\nhall " << text_of(r.space_group_hall) << "\nelement_count " << r.element_count
      << "\nformula_hill " << text_of(r.formula_hill) << "\nelements [" << r.elements
      << "]\nsource "
      << (r.composition_source == CompositionSource::kFormula  ? "formula"
          : r.composition_source == CompositionSource::kLabels ? "labels"
                                                               : "none")
      << "\nchemical_name " << text_of(r.chemical_name) << "\nauthors " << text_of(r.authors)
      << "\ntitle " << text_of(r.title) << "\njournal " << text_of(r.journal) << "\njournal_volume "
      << text_of(r.journal_volume) << "\nyear " << text_of(r.year) << "\nfirst_page "
      << text_of(r.first_page) << "\nlast_page " << text_of(r.last_page) << "\nreference ["
      << r.reference << "]\n";
  return out.str();
}

// A P 21/c block with every value given once, most with an uncertainty.
constexpr std::string_view kFullBlock =
    "data_full\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_symmetry_space_group_name_Hall '-P 2ybc'\n"
    "_cell_length_a 5.123(4)\n"
    "_cell_length_b 6\n"
    "_cell_length_c 7.5(12)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 100.25(3)\n"
    "_cell_angle_gamma 90\n"
    "_cell_volume 206.8(2)\n"
    "_cell_formula_units_Z 2\n"
    "_chemical_formula_sum 'C6 H6 Cl0.5'\n"
    "loop_\n"
    "_atom_site_label\n"
    "C1\n"
    "H1\n";

// What kFullBlock should give. Fields not set here are compared as well, at their defaults: b has
// no uncertainty, so b_su prints as "null". The path and number also stay unset, because the
// builder leaves them to set_source, even though the harness runs the text as 1234567.
BlockRecord full_record() {
  BlockRecord r;
  r.block = "full";
  r.a = 5.123f;
  // The digits in parentheses count units of the value's last decimal: 5.123(4) gives 4 x 0.001 =
  // 0.004.
  r.a_su = 0.004f;
  r.b = 6.0f;
  r.c = 7.5f;
  // The same rule with two digits: 7.5(12) gives 12 x 0.1 = 1.2, which is larger than one unit of
  // the leading digit.
  r.c_su = 1.2f;
  r.alpha = 90.0f;
  r.beta = 100.25f;
  r.beta_su = 0.03f;
  r.gamma = 90.0f;
  r.volume = 206.8f;
  r.volume_su = 0.2f;
  r.z = 2.0f;
  r.space_group_hm = "P 21/c";
  r.space_group_hall = "-P 2ybc";
  // C, H and Cl come from the formula. The site labels name only C and H, so a count of 2 would
  // mean that the labels had been used instead.
  r.element_count = 3;
  r.formula_hill = "C6 H6 Cl0.5";
  r.elements = "C H Cl";
  r.reference = "unknown";
  return r;
}

// A cubic cell without volume and Z, composed from its labels.
constexpr std::string_view kLabelsBlock =
    "data_labels\n"
    "_symmetry_space_group_name_H-M ?\n"
    "_symmetry_space_group_name_Hall '-P 1'\n"
    "_cell_length_a 10\n"
    "_cell_length_b 10\n"
    "_cell_length_c 10\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n"
    "loop_\n"
    "_atom_site_label\n"
    "C1\n"
    "Cl1\n"
    "N1A\n"
    "C2\n";

// What kLabelsBlock should give. The Hermann-Mauguin value is "?", so that symbol stays absent and
// only the Hall symbol is set. Without a formula there is no Hill text either, and the missing Z
// stays null.
BlockRecord labels_record() {
  BlockRecord r;
  r.block = "labels";
  r.a = r.b = r.c = 10.0f;
  r.alpha = r.beta = r.gamma = 90.0f;
  // Computed from the cell, as the block gives no volume: 10 x 10 x 10 with right angles is 1000.
  // The flag below sets it apart from a volume that was read.
  r.volume = 1000.0f;
  r.volume_computed = true;
  r.space_group_hall = "-P 1";
  r.element_count = 3;
  // The labels C1, Cl1, N1A and C2 reduce to three symbols: digits and what follows them are
  // dropped, and the second carbon adds nothing.
  r.elements = "C Cl N";
  r.composition_source = CompositionSource::kLabels;
  r.reference = "unknown";
  return r;
}

// The publication in a block of its own without a cell, then a structure
// that inherits its authors, title and journal and gives its own year,
// volume and pages.
constexpr std::string_view kInheritingCif =
    "data_global\n"
    "_journal_name_full 'J. Example Chem.'\n"
    "_publ_section_title\n"
    ";\n"
    "A title\n"
    ";\n"
    "loop_\n"
    "_publ_author_name\n"
    "'Doe, J.'\n"
    "'Roe, R.'\n"
    "data_structure\n"
    "_chemical_name 'Benzene'\n"
    "_journal_year 2005\n"
    "_journal_volume 61\n"
    "_journal_page_first o123\n"
    "_journal_page_last o125\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_cell_length_a 5.123(4)\n"
    "_cell_length_b 6\n"
    "_cell_length_c 7.5(12)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 100.25(3)\n"
    "_cell_angle_gamma 90\n"
    "_cell_volume 206.8(2)\n"
    "_cell_formula_units_Z 2\n"
    "_chemical_formula_sum 'C6 H6 Cl0.5'\n";

// The structure block repeats the cell and formula of kFullBlock, so its record starts from that
// one. The first block has no cell and gives no record of its own, only its authors, title and
// journal.
BlockRecord inheriting_record() {
  BlockRecord r = full_record();
  r.block = "structure";
  // Neither block gives a Hall symbol, so the one copied from full_record has to be removed.
  r.space_group_hall.reset();
  r.chemical_name = "Benzene";
  // The two looped names are joined by one blank, in loop order.
  r.authors = "Doe, J. Roe, R.";
  r.title = "A title";
  r.journal = "J. Example Chem.";
  r.journal_volume = "61";
  r.year = "2005";
  r.first_page = "o123";
  r.last_page = "o125";
  // The parts in the order of the reference text: name, authors, title, journal, volume, year in
  // parentheses, then the pages.
  r.reference = "Benzene Doe, J. Roe, R. A title J. Example Chem. 61 (2005) o123 o125";
  return r;
}

// Values of one character give no text, a chemical name that begins with
// two blanks is left out, and an overlong year keeps its whole value.
constexpr std::string_view kShortValuesCif =
    "data_short\n"
    "_chemical_name '  Hidden'\n"
    "_journal_name_full 'J'\n"
    "_journal_year ?\n"
    "_journal_volume .\n"
    "_journal_page_first 7\n"
    "_journal_page_last '  12 '\n"
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n"
    "_cell_length_b 10\n"
    "_cell_length_c 10\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n"
    "_cell_volume 0\n"
    "_cell_formula_units_Z 1\n"
    "_chemical_formula_sum 'Fe O1.5 Li'\n";

BlockRecord short_values_record() {
  BlockRecord r;
  r.block = "short";
  r.a = r.b = r.c = 10.0f;
  r.alpha = r.beta = r.gamma = 90.0f;
  // The block does give a volume, but it is 0, which counts as missing: the volume is computed
  // from the cell, 10 x 10 x 10.
  r.volume = 1000.0f;
  r.volume_computed = true;
  r.z = 1.0f;
  r.space_group_hm = "P 1";
  r.element_count = 3;
  // Without carbon, Hill order is alphabetical: Fe, Li, O. The amount 1 is not written, so only O
  // carries a number. The symbols in the next field stand in another order, so the two texts
  // cannot be matched up by position.
  r.formula_hill = "Fe Li O1.5";
  r.elements = "O Fe Li";
  // Trimmed on both sides, from "  12 ". The first page, 7, is a single character and therefore
  // stays absent.
  r.last_page = "12";
  r.reference = "     12";  // one blank each for the authors, title and journal
  return r;
}

// A number beyond the float range reads as infinite (the formats write it
// as missing), and so is the volume computed from it.
std::string beyond_float_range_cif() {
  std::string cif(kLabelsBlock);
  // 17 is the length of "_cell_length_a 10", so the line end stays in place. If kLabelsBlock gets
  // another length a, this search must change with it: a failed find makes replace throw. With +21
  // read as a power of ten, the new value is about 1e39, above the float limit of about 3.4e38.
  cif.replace(cif.find("_cell_length_a 10"), 17, "_cell_length_a 999999999999999999+21");
  return cif;
}

// Only the length and the volume differ from labels_record. The volume still counts as computed,
// and b and c keep their 10.
BlockRecord beyond_float_range_record() {
  BlockRecord r = labels_record();
  r.a = std::numeric_limits<float>::infinity();
  r.volume = std::numeric_limits<float>::infinity();
  return r;
}

// Neither a formula nor site labels: the list "- -", and no composition.
constexpr std::string_view kNoCompositionCif =
    "data_bare\n"
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

BlockRecord no_composition_record() {
  BlockRecord r;
  r.block = "bare";
  r.a = r.b = r.c = 10.0f;
  r.alpha = r.beta = r.gamma = 90.0f;
  r.volume = 1000.0f;
  r.volume_computed = true;
  r.space_group_hm = "P 1";
  // The count is 1 although no element is named, because the blank symbol in "- -" is counted.
  // Code that uses the count must not take it as proof that elements holds a symbol.
  r.element_count = 1;
  r.composition_source = CompositionSource::kNone;
  r.reference = "unknown";
  return r;
}

// One CIF text and the records expected from it, in block order. The text is an owned string
// because one case builds its CIF at run time, and a view of that temporary would dangle once the
// table is set up.
struct TypedCase {
  std::string_view what;
  std::string cif;
  std::vector<BlockRecord> records;
};

TEST(TypedRecords, RecordsHoldTheBlocksValues) {
  const std::vector<TypedCase> cases = {
      {"values with and without uncertainties, both symbols",
       std::string(kFullBlock),
       {full_record()}},
      {"Hall symbol only, volume computed, no Z, labels",
       std::string(kLabelsBlock),
       {labels_record()}},
      {"bibliography inherited from a block without a cell",
       std::string(kInheritingCif),
       {inheriting_record()}},
      {"one-character values, a hidden chemical name",
       std::string(kShortValuesCif),
       {short_values_record()}},
      {"a cell length beyond the float range",
       beyond_float_range_cif(),
       {beyond_float_range_record()}},
      {"no formula and no site labels", std::string(kNoCompositionCif), {no_composition_record()}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new builder for each case, so that no block name or bibliography is carried over from the
    // CIF before.
    RecordHarness run({}, kTyped);
    run.run(c.cif);
    const CifRecords typed = run.take_typed_records();
    // Stops the test on a wrong count, since the loop below indexes both lists.
    ASSERT_EQ(typed.records.size(), c.records.size());
    for (std::size_t i = 0; i < c.records.size(); ++i)
      EXPECT_EQ(described(typed.records[i]), described(c.records[i]));
  }
}

// The source is given after the records have been taken. set_source writes it to the CIF and to
// each of its records, and a second call replaces the first.
TEST(TypedRecords, SourceIsSetOnTheCifAndEachRecord) {
  RecordHarness run({}, kTyped);
  run.run(std::string(kFullBlock) + std::string(kLabelsBlock));
  CifRecords typed = run.take_typed_records();
  typed.set_source("cod/1/00/00/1000000.cif", "1000000");
  EXPECT_EQ(typed.path, "cod/1/00/00/1000000.cif");
  EXPECT_EQ(typed.number, "1000000");
  ASSERT_EQ(typed.records.size(), 2U);
  for (const BlockRecord& record : typed.records) {
    EXPECT_EQ(record.path, "cod/1/00/00/1000000.cif");
    EXPECT_EQ(record.number, "1000000");
  }
  // A path without a number: passing no number has to clear the earlier 1000000, not leave it
  // standing.
  typed.set_source("lab/compound-12_final.cif", std::nullopt);
  EXPECT_EQ(typed.records[1].number, std::nullopt);
  // Taken out: the next take has nothing until another CIF is run.
  EXPECT_TRUE(run.take_typed_records().records.empty());
}

// Messages are the error log's lines, in order, each with its block and kind.
TEST(TypedRecords, MessagesAreTheErrorLogLinesWithBlockAndKind) {
  // The second block lacks a space group, and its loop has two names but three values, so it adds
  // a miscount. Together the blocks give messages of both kinds under two block names.
  RecordHarness run({}, kTyped);
  run.run(std::string(kLabelsBlock) +
          "data_second\n"
          "_cell_length_a 1\n"
          "loop_\n_a\n_b\n1 2 3\n");
  const CifRecords typed = run.take_typed_records();
  // Every line of the log but the two that announce the CIF: its path
  // says them.
  std::string log = "\r\n Reading data from 1234567.cif\r\n";
  // The messages, joined with the log's line ends, must rebuild the log exactly. A line that was
  // logged but not kept, or kept twice, fails here.
  for (const CifMessage& message : typed.messages) log += message.text + "\r\n";
  EXPECT_EQ(log, run.error_log());

  // Only the start of each text is listed, since the comparison with the log above already covers
  // the full wording.
  struct Expected {
    std::optional<std::string> block;
    MessageKind kind;
    std::string_view begins;
  };
  const auto info = MessageKind::kInformation;
  const auto problem = MessageKind::kProblem;
  // The miscount belongs to block second although it comes before the line that announces that
  // block. A message's block therefore cannot be worked out from the announcement lines alone. The
  // missing volume, Z and formula count as problems even though the volume is computed and the
  // labels stand in for the formula.
  const std::vector<Expected> expected = {
      {"labels", info, " Use the data in block labels"},
      {"labels", problem, " _cell_volume "},
      {"labels", problem, " data item _cell_formula_units_Z not found"},
      {"labels", problem, " No chemical formula information found"},
      {"second", problem, "  Item miscount in loop"},
      {"second", info, " Use the data in block second"},
      {"second", problem, " No suitable space group information"},
  };
  ASSERT_EQ(typed.messages.size(), expected.size()) << log;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(typed.messages[i].text);
    // The order starts at 1 and runs on across blocks: the miscount, first for its block, has
    // order 5.
    EXPECT_EQ(typed.messages[i].order, static_cast<int>(i) + 1);
    EXPECT_EQ(typed.messages[i].block, expected[i].block);
    EXPECT_EQ(typed.messages[i].kind, expected[i].kind);
    EXPECT_TRUE(typed.messages[i].text.starts_with(expected[i].begins));
  }
  EXPECT_TRUE(typed.has_problems());
}

// The line announcing the block is itself a message, so has_problems has to go by the kind of the
// messages, not by whether there are any.
TEST(TypedRecords, CifWithOnlyInformationHasNoProblems) {
  RecordHarness run({}, kTyped);
  run.run(kFullBlock);
  EXPECT_FALSE(run.take_typed_records().has_problems());
}

// The default options leave typed records off. The same block gives a record when they are on, so
// an empty result here comes from the option and not from the CIF.
TEST(TypedRecords, OffTheBuilderKeepsNothing) {
  RecordHarness run;
  run.run(kFullBlock);
  const CifRecords typed = run.take_typed_records();
  EXPECT_TRUE(typed.records.empty());
  EXPECT_TRUE(typed.messages.empty());
}

// The Hall symbol of a block with a Hermann-Mauguin symbol is looked up
// aside. Read as the block's own request would read it, a text field's next
// line beginning with _publ_section_title would be echoed to the summary
// file and captured as the title the next block inherits; a looped symbol
// would move the loop being read; a quote left open would be reported.
struct AsideCase {
  std::string_view what;
  std::string cif;
  // No value means that the item was not found; an empty text means that it was found with nothing
  // on its first line. The two must not be merged.
  std::optional<std::string> hall;  // of the first record
  bool aliases = false;
};

// Builds a block with the symbol P 21/c and the Hall item at a chosen place: hall_items goes
// before the cell, after behind the site loop. Both are pasted in as they are, so each must end
// with a line end or the next data name would join its last line.
std::string hm_block(std::string_view name, std::string_view hall_items,
                     std::string_view after = "") {
  std::string block = "data_";
  block.append(name);
  block.append(
      "\n"
      "_symmetry_space_group_name_H-M 'P 21/c'\n");
  block.append(hall_items);
  block.append(
      "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
      "_cell_volume 206.81\n_cell_formula_units_Z 2\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\nO1 0.2\n");
  block.append(after);
  return block;
}

TEST(TypedRecords, HallLookedUpAsideChangesNoByteOfTheOutput) {
  // This block has no bibliography of its own, so a title wrongly captured in the first block
  // would show up in its reference text and change the output.
  const std::string inheriting_block = testing::structure_block("next");
  // A text field gives just its first line, with a blank where the semicolon stood: ";-P 2ybc"
  // becomes " -P 2ybc", and a lone ";" gives an empty text. A looped symbol gives the value of its
  // first row.
  const std::vector<AsideCase> cases = {
      {"text-field Hall symbol followed by a title line",
       hm_block("first",
                "_symmetry_space_group_name_Hall\n;-P 2ybc\n_publ_section_title 'X'\n;\n") +
           inheriting_block,
       " -P 2ybc"},
      {"text-field Hall symbol as the last item of the block",
       hm_block("first", "", "_symmetry_space_group_name_Hall\n;\n_publ_section_title\n;\n") +
           inheriting_block,
       ""},
      {"looped Hall symbol after the site loop",
       hm_block("first", "", "loop_\n_symmetry_space_group_name_Hall\n'-P 2ybc'\n'P 1'\n") +
           inheriting_block,
       "-P 2ybc"},
      {"looped Hall symbol beside a quote left open",
       hm_block("first", "",
                "loop_\n_symmetry_space_group_name_Hall\n_symmetry_cell_setting\n'P 1' 'x\n") +
           inheriting_block,
       "P 1"},
      {"Hall symbol in the site loop",
       "data_first\n_symmetry_space_group_name_H-M 'P 1'\n"
       "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
       "loop_\n_atom_site_label\n_symmetry_space_group_name_Hall\nC1 'P 1'\nO1 'P 2'\nN1 'x\n" +
           inheriting_block,
       "P 1"},
      {"no Hall symbol", hm_block("first", "") + inheriting_block, std::nullopt},
      {"Hall symbol under a newer name, with aliases",
       hm_block("first", "_space_group_name_Hall\n;-P 2ybc\n_publ_section_title 'X'\n;\n") +
           inheriting_block,
       " -P 2ybc", true},
      {"Hall symbol under a newer name, without aliases",
       hm_block("first", "_space_group_name_Hall '-P 2ybc'\n") + inheriting_block, std::nullopt},
  };
  for (const AsideCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The two option sets differ in typed_records alone, so a difference in the output can only
    // come from keeping the typed records.
    const RecordOptions plain{.aliases = c.aliases, .reader = {}};
    const RecordOptions typed{.aliases = c.aliases, .typed_records = true, .reader = {}};
    RecordHarness without(std::filesystem::path{}, plain);
    RecordHarness with(std::filesystem::path{}, typed);
    without.run(c.cif);
    with.run(c.cif);
    EXPECT_EQ(with.summary(), without.summary());
    EXPECT_EQ(with.console(), without.console());
    EXPECT_EQ(with.error_log(), without.error_log());
    const CifRecords records = with.take_typed_records();
    // Both blocks must give a record, which also makes the access to the first one below valid.
    ASSERT_EQ(records.records.size(), 2U) << with.summary();
    // The site loop case writes its own block with P 1, while the others go through hm_block with
    // P 21/c. The choice depends on the start of the case's description, so rewording that text
    // means changing this line too.
    EXPECT_EQ(records.records[0].space_group_hm.value_or("(none)"),
              c.what.starts_with("Hall symbol in the site loop") ? "P 1" : "P 21/c");
    // Compared as optionals, so an absent symbol and an empty one do not pass for each other.
    EXPECT_EQ(records.records[0].space_group_hall, c.hall);
  }
}

}  // namespace
}  // namespace cifsum
