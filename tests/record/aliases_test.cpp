// Newer data names (RecordOptions::aliases): a block that holds a name only
// under a newer spelling is summarised as the block with the old name; where
// the old name stands too, the old name is used; a block with neither is
// summarised, and its messages worded, as without aliases.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::RecordHarness;

using Output = testing::RunOutput;

Output run(std::string_view cif, bool aliases) { return testing::run_once(cif, aliases); }

// `text` with every "@" replaced by `name`.
std::string spelled(std::string_view text, std::string_view name) {
  std::string out;
  for (const char c : text) {
    if (c == '@') {
      out.append(name);
    } else {
      out += c;
    }
  }
  return out;
}

// One item of a block; "@" stands for its data name.
struct Item {
  std::string_view old_name;
  std::string_view text;
  std::string_view null_text;  // the same item given as "?"; empty: no such form
  bool standard = true;        // part of every block; false: only in its own cases
};

// Every item that a record and its reference are made of, so that each one
// shows in the output. Some only show when others are left out (the Hall
// symbol without a Hermann-Mauguin one, ...): the cases say which.
const Item kItems[] = {
    {"_journal_name_full", "@ 'J. Alias Chem.'\n", "@ ?\n"},
    {"_journal_coden_ASTM", "@ JACHEM\n", "@ ?\n"},
    {"_journal_year", "@ 2005\n", "@ ?\n"},
    {"_journal_volume", "@ 61\n", "@ ?\n"},
    {"_journal_page_first", "@ o123\n", "@ ?\n"},
    {"_journal_page_last", "@ o125\n", "@ ?\n"},
    {"_publ_section_title", "@\n;\nAlias title\n on two lines\n;\n", "@ ?\n"},
    {"_publ_author_name",
     "loop_\n@\n_publ_author_address\n'Author, A.' 'Dept. A'\n'Writer, B.' 'Lab B'\n",
     "loop_\n@\n?\n"},
    // The address line after the author name is skipped, with the first
    // packet that stands on it.
    {"_publ_author_address",
     "loop_\n_publ_author_name\n@ 'Author, A.' 'Dept. A'\n'Writer, B.' 'Lab B'\n", "", false},
    {"_publ_contact_author_name", "@ 'Contact, C.'\n", "@ ?\n"},
    {"_chemical_name", "@ 'Alias compound'\n", "@ ?\n"},
    {"_symmetry_space_group_name_H-M", "@ 'P -1'\n", "@ ?\n"},
    {"_symmetry_space_group_name_Hall", "@ '-P 1'\n", "@ ?\n"},
    {"_cell_length_a", "@ 5\n", "@ ?\n"},
    {"_cell_length_b", "@ 6\n", "@ ?\n"},
    {"_cell_length_c", "@ 7\n", "@ ?\n"},
    {"_cell_angle_alpha", "@ 90\n", "@ ?\n"},
    {"_cell_angle_beta", "@ 100\n", "@ ?\n"},
    {"_cell_angle_gamma", "@ 95\n", "@ ?\n"},
    {"_cell_volume", "@ 206.81\n", "@ ?\n"},
    {"_cell_formula_units_Z", "@ 2\n", "@ ?\n"},
    {"_chemical_formula_sum", "@ 'C6 H6'\n", "@ ?\n"},
    {"_chemical_formula_structural", "@ 'C6 H5 Cl'\n", "@ ?\n"},
    {"_chemical_formula_moiety", "@ 'C6 H4 Cl2'\n", "@ ?\n"},
    // The label second in its loop: the loop must be read to its end.
    {"_atom_site_label", "loop_\n_atom_site_type_symbol\n@\nC C1\nN N1\nO O1\n",
     "loop_\n_atom_site_type_symbol\n@\nC ?\n"},
};

const Item& item_named(std::string_view old_name) {
  for (const Item& item : kItems) {
    if (item.old_name == old_name) return item;
  }
  ADD_FAILURE() << "no item " << old_name;
  return kItems[0];
}

struct Case {
  std::string_view old_name;
  std::string_view newer_name;
  std::vector<std::string_view> left_out;  // items that would hide this one
};

// data_case, the standard items but the case's own and those it leaves out,
// then `tail`: the case's item, last, so that nothing follows a captured
// item but what the case puts there.
std::string block_for(const Case& c, std::string_view tail) {
  const std::set<std::string_view> left_out(c.left_out.begin(), c.left_out.end());
  std::string block = "data_case\n";
  for (const Item& item : kItems) {
    if (item.standard && item.old_name != c.old_name && left_out.count(item.old_name) == 0)
      block.append(spelled(item.text, item.old_name));
  }
  block.append(tail);
  return block;
}

TEST(Aliases, EachNewerNameStandsInForItsOldName) {
  const Case cases[] = {
      {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt", {}},
      {"_symmetry_space_group_name_H-M", "_space_group.name_H-M_alt", {}},
      {"_symmetry_space_group_name_H-M", "_space_group.name_H-M_full", {}},
      {"_symmetry_space_group_name_H-M", "_symmetry.space_group_name_H-M", {}},
      {"_symmetry_space_group_name_Hall",
       "_space_group_name_Hall",
       {"_symmetry_space_group_name_H-M"}},
      {"_symmetry_space_group_name_Hall",
       "_space_group.name_Hall",
       {"_symmetry_space_group_name_H-M"}},
      {"_symmetry_space_group_name_Hall",
       "_symmetry.space_group_name_Hall",
       {"_symmetry_space_group_name_H-M"}},
      {"_cell_length_a", "_cell.length_a", {}},
      {"_cell_length_b", "_cell.length_b", {}},
      {"_cell_length_c", "_cell.length_c", {}},
      {"_cell_angle_alpha", "_cell.angle_alpha", {}},
      {"_cell_angle_beta", "_cell.angle_beta", {}},
      {"_cell_angle_gamma", "_cell.angle_gamma", {}},
      {"_cell_volume", "_cell.volume", {}},
      {"_cell_formula_units_Z", "_cell.formula_units_Z", {}},
      {"_chemical_formula_sum", "_chemical_formula.sum", {}},
      {"_chemical_formula_structural", "_chemical_formula.structural", {"_chemical_formula_sum"}},
      {"_chemical_formula_moiety",
       "_chemical_formula.moiety",
       {"_chemical_formula_sum", "_chemical_formula_structural"}},
      {"_journal_name_full", "_journal.name_full", {}},
      {"_journal_year", "_journal.year", {}},
      {"_journal_volume", "_journal.volume", {}},
      {"_journal_page_first", "_journal.page_first", {}},
      {"_journal_page_last", "_journal.page_last", {}},
      {"_publ_section_title", "_publ_section.title", {}},
      {"_publ_section_title", "_publ.section_title", {}},
      {"_publ_author_name", "_publ_author.name", {}},
      {"_publ_author_address", "_publ_author.address", {"_publ_author_name"}},
      {"_publ_contact_author_name", "_publ_contact_author.name", {"_publ_author_name"}},
      {"_publ_contact_author_name", "_publ.contact_author_name", {"_publ_author_name"}},
      {"_journal_coden_ASTM", "_journal.coden_ASTM", {"_journal_name_full"}},
      {"_atom_site_label",
       "_atom_site.label",
       {"_chemical_formula_sum", "_chemical_formula_structural", "_chemical_formula_moiety"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newer_name) + " for " + std::string(c.old_name));
    const Item& item = item_named(c.old_name);
    const std::string old_item = spelled(item.text, c.old_name);
    const std::string newer_item = spelled(item.text, c.newer_name);
    const Output with_old_name = run(block_for(c, old_item), false);

    // Without aliases the newer name is not read, so the case shows something.
    ASSERT_NE(run(block_for(c, newer_item), false), with_old_name);
    EXPECT_EQ(run(block_for(c, newer_item), true), with_old_name) << "newer name only";
    EXPECT_EQ(run(block_for(c, ""), true), run(block_for(c, ""), false)) << "neither name";
    if (item.null_text.empty()) continue;

    const std::string old_null = spelled(item.null_text, c.old_name);
    const Output with_old_null = run(block_for(c, old_null), false);
    ASSERT_NE(with_old_null, with_old_name);
    EXPECT_EQ(run(block_for(c, spelled(item.null_text, c.newer_name)), true), with_old_null)
        << "newer name given as ?: the messages name the old one";
    // "?" is a value: the block holds the old name, and the newer one is
    // not looked at, whichever stands first.
    EXPECT_EQ(run(block_for(c, old_null + newer_item), true), with_old_null) << "both, old first";
    EXPECT_EQ(run(block_for(c, newer_item + old_null), true), with_old_null) << "both, newer first";
  }
}

// A block holds a name when a lookup reaches a value for it. The reader
// indexes a name without a value, or one past its tables, but reads it as
// absent: such an old name gives way to a newer one.
TEST(Aliases, AnOldNameThatReadsAsAbsentGivesWayToANewerOne) {
  std::string wide_loop = "loop_\n";
  std::string wide_packet;
  for (int i = 1; i <= 20; ++i) {
    wide_loop += "_dummy_" + std::to_string(i) + "\n";
    wide_packet += "x ";
  }
  struct AbsentCase {
    const char* what;
    std::string with_aliases;  // read with aliases
    std::string plain;         // read without: the same block with the old name giving the value
  };
  const std::string head = "data_case\n_symmetry_space_group_name_H-M 'P 1'\n";
  const std::string rest =
      "_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\n";
  const AbsentCase cases[] = {
      {"old name without a value, at the end of the block",
       head + "_cell.length_a 5\n" + rest + "_cell_length_a\n",
       head + "_cell_length_a 5\n" + rest + "_cell_length_q\n"},
      {"old name as the 21st of a loop",
       head + "_cell.length_a 5\n" + rest + wide_loop + "_cell_length_a\n" + wide_packet + "4\n",
       head + "_cell_length_a 5\n" + rest + wide_loop + "_cell_length_q\n" + wide_packet + "4\n"},
  };
  for (const AbsentCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Output plain = run(c.plain, false);
    ASSERT_NE(plain.summary, "");
    EXPECT_EQ(run(c.with_aliases, true), plain);
  }
}

// The spellings are chosen for each block anew: a block with the newer
// names between two with the old ones, and the other way round.
TEST(Aliases, NamesAreChosenForEachBlock) {
  const auto block = [](std::string_view name, std::string_view cell_a, std::string_view hm) {
    std::string text = "data_";
    text.append(name);
    text.append("\n");
    text.append(hm);
    text.append(" 'P 1'\n");
    text.append(cell_a);
    text.append(
        " 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\n");
    return text;
  };
  const std::string old_a = "_cell_length_a";
  const std::string newer_a = "_cell.length_a";
  const std::string old_hm = "_symmetry_space_group_name_H-M";
  const std::string newer_hm = "_space_group.name_H-M_full";
  const Output plain = run(
      block("b1", old_a, old_hm) + block("b2", old_a, old_hm) + block("b3", old_a, old_hm), false);
  EXPECT_EQ(
      run(block("b1", old_a, old_hm) + block("b2", newer_a, newer_hm) + block("b3", old_a, old_hm),
          true),
      plain);
  EXPECT_EQ(run(block("b1", newer_a, newer_hm) + block("b2", old_a, old_hm) +
                    block("b3", newer_a, old_hm),
                true),
            plain);
}

}  // namespace
}  // namespace cifsum
