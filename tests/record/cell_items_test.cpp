// Space group, cell, volume and Z: what is taken, what is computed, and
// which blocks are skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::file_lines;
using testing::RecordHarness;
using testing::structure_block;
using testing::structure_record;

// A block whose space group and cell lines are `head`, followed by a
// formula and two labels.
std::string block_with_head(std::string_view head) {
  // The name case comes back in the expected line " Use the data in block case". head is inserted
  // unchanged and must end with a newline, because the formula line follows it directly.
  std::string block = "data_case\n";
  block.append(head);
  block.append("_chemical_formula_sum 'C6 H6'\nloop_\n_atom_site_label\nC1\nH1\n");
  return block;
}

// These values give a volume of 5 * 6 * 7 * sin(100) = 206.81, the same number that kVolumeAndZ
// states. A record showing 206.81 therefore fits a volume that was read as well as one that was
// computed, so a case that must tell them apart needs other numbers, such as 123.456(7).
constexpr std::string_view kCell =
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n";
constexpr std::string_view kVolumeAndZ = "_cell_volume 206.81\n_cell_formula_units_Z 2\n";

// The argument carries its inner quotes and semicolons but none at its ends. The formula is the
// same in every block built here, so the element list is fixed, and "unknown" stands where a block
// has no bibliography.
std::string record_with(std::string_view cell_volume_count_and_group) {
  return std::string(R"("1234567";"0";)") + std::string(cell_volume_count_and_group) +
         R"(;"- C 6.00 H 6.00 -";"unknown")";
}

TEST(CellItems, SpaceGroupCellVolumeAndZ) {
  struct Case {
    const char* what;
    std::string head;
    std::vector<std::string> messages;  // between the block line and the formula lines
    std::string record;                 // empty: the block gives no record
  };
  const std::string sg = "_symmetry_space_group_name_H-M 'P -1'\n";
  // Lengths take 9 characters with 4 decimals, angles 7 with 3, and the volume 12 with 2. The last
  // field counts the elements C and H and is not Z: the case without Z still expects "  2 ". The
  // space group is missing because the cases add their own.
  const std::string usual =
      R"("   5.0000";"   6.0000";"   7.0000";" 90.000";"100.000";" 90.000";"      206.81";"  2 ")";
  // The first required item that fails ends the block: with c and alpha both absent the log names
  // c alone, and a length a given as text hides the missing c. Volume and Z are not required. A
  // length of 10000.0000 needs ten characters, so its nine-character field is filled with
  // asterisks. For three angles of 150 the term under the volume's square root is 1 - 2.25 - 1.30
  // = -2.55, so there is no real volume and twelve asterisks appear.
  const Case cases[] = {
      {"Hermann-Mauguin ? falls back to Hall",
       "_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name_Hall '-P 2ybc'\n" +
           std::string(kCell) + std::string(kVolumeAndZ),
       {},
       record_with(usual + R"(;"-P 2ybc")")},
      {"Hermann-Mauguin wins over Hall",
       "_symmetry_space_group_name_Hall '-P 2ybc'\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" +
           std::string(kCell) + std::string(kVolumeAndZ),
       {},
       record_with(usual + R"(;"P 1 21/c 1")")},
      {"space group of more than 32 characters",
       "_symmetry_space_group_name_H-M 'A space group symbol of forty characters'\n" +
           std::string(kCell) + std::string(kVolumeAndZ),
       {},
       record_with(usual + R"(;"A space group symbol of forty ch")")},
      {"no space group",
       std::string(kCell) + std::string(kVolumeAndZ),
       {" No suitable space group information"},
       ""},
      {"no cell length c: alpha and the rest are not asked for",
       sg + "_cell_length_a 5\n_cell_length_b 6\n_cell_angle_beta 100\n_cell_angle_gamma 90\n" +
           std::string(kVolumeAndZ),
       {" _cell_length_c                   not found"},
       ""},
      {"no cell angle beta",
       sg +
           "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
           "_cell_angle_alpha 90\n_cell_angle_gamma 90\n" +
           std::string(kVolumeAndZ),
       {" _cell_angle_beta                 not found"},
       ""},
      {"cell length given as text",
       sg + "_cell_length_a five\n_cell_length_b 6\n" + std::string(kVolumeAndZ),
       {" _cell_length_a                   not found"},
       ""},
      {"no volume: computed from the cell",
       sg + "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma "
            "90\n_cell_formula_units_Z 2\n",
       {" _cell_volume                     not found"},
       record_with(
           R"("  10.0000";"  10.0000";"  10.0000";" 90.000";" 90.000";" 90.000";"     1000.00";"  2 ";"P -1")")},
      {"volume 0: computed without a message",
       sg + std::string(kCell) + "_cell_volume 0\n_cell_formula_units_Z 2\n",
       {},
       record_with(usual + R"(;"P -1")")},
      {"given volume used even when the cell disagrees",
       sg + std::string(kCell) + "_cell_volume 123.456(7)\n_cell_formula_units_Z 2\n",
       {},
       record_with(
           R"("   5.0000";"   6.0000";"   7.0000";" 90.000";"100.000";" 90.000";"      123.46";"  2 ";"P -1")")},
      {"no Z",
       sg + std::string(kCell) + "_cell_volume 206.81\n",
       {" data item _cell_formula_units_Z not found"},
       record_with(usual + R"(;"P -1")")},
      {"cell length of 10000 or more",
       sg +
           "_cell_length_a 10000\n_cell_length_b 6\n_cell_length_c 7\n"
           "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n" +
           std::string(kVolumeAndZ),
       {},
       record_with(
           R"("*********";"   6.0000";"   7.0000";" 90.000";"100.000";" 90.000";"      206.81";"  2 ";"P -1")")},
      {"angles that admit no cell",
       sg + "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
            "_cell_angle_alpha 150\n_cell_angle_beta 150\n_cell_angle_gamma "
            "150\n_cell_formula_units_Z 2\n",
       {" _cell_volume                     not found"},
       record_with(
           R"("   5.0000";"   6.0000";"   7.0000";"150.000";"150.000";"150.000";"************";"  2 ";"P -1")")},
  };
  for (const Case& c : cases) {
    // A harness gathers the output of its successive runs, so a new one per case keeps earlier
    // lines out of the comparison.
    RecordHarness run;
    run.run(block_with_head(c.head));
    std::vector<std::string> lines = {"", " Reading data from 1234567.cif",
                                      " Use the data in block case"};
    lines.insert(lines.end(), c.messages.begin(), c.messages.end());
    // A block given up over its space group or cell never reaches the formula, so its log must end
    // with the reason.
    if (!c.record.empty()) {
      lines.emplace_back(" Chemical formula::");
      lines.emplace_back(testing::kStructureFormulaLine);
    }
    // Both outputs carry the same lines and differ in their ends: "\n" on the console, "\r\n" in
    // the error log.
    std::string console;
    std::string error_log;
    for (const std::string& line : lines) {
      console += line + "\n";
      error_log += line + "\r\n";
    }
    // Without a record the summary must be entirely empty, so no lone "\r\n" may be expected.
    EXPECT_EQ(run.summary(), c.record.empty() ? "" : c.record + "\r\n") << c.what;
    EXPECT_EQ(run.console(), console) << c.what;
    EXPECT_EQ(run.error_log(), error_log) << c.what;
  }
}

TEST(CellItems, BlockWithoutCellLengthCIsSkippedAndTheNextBlockIsRead) {
  std::string first = structure_block("first");
  // If structure_block stops writing exactly this line, find gives npos and erase throws
  // std::out_of_range, so the test cannot pass with the length still present.
  first.erase(first.find("_cell_length_c 7\n"), std::string_view("_cell_length_c 7\n").size());
  RecordHarness run;
  run.run(first + structure_block("second"));
  // One record for two blocks: the skipped one leaves no partial line, and its failure does not
  // stop the rest of the CIF.
  EXPECT_EQ(run.summary(), file_lines({structure_record("unknown")}));
  testing::expect_messages(
      run, {"", " Reading data from 1234567.cif", " Use the data in block first",
            " _cell_length_c                   not found", " Use the data in block second",
            " Chemical formula::", testing::kStructureFormulaLine});
}

}  // namespace
}  // namespace cifsum
