#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"

namespace cifsum::testing {
namespace {

// One request of the record builder and what it must see afterwards.
struct Step {
  const char* name;
  bool number;         // get_number_ when true, else get_char_
  bool found;          // the get operation's result
  std::string result;  // get_char_: the text, trailing blanks trimmed; get_number_: the value
  bool more_packets;
  bool text_continues = false;
};

class ItemAccessTest : public ReaderFixture {
 protected:
  void open_block(std::string_view cif) {
    load(cif);
    ASSERT_TRUE(reader.next_block_());
    clear_streams();
  }

  void run(const std::vector<Step>& steps) {
    int n = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE("step " + std::to_string(++n) + ": " + step.name);
      if (step.number) {
        float value = -999.0f;
        float uncertainty = -1.0f;
        EXPECT_EQ(reader.get_number_(step.name, value, uncertainty), step.found);
        if (step.found) {
          EXPECT_EQ(value, std::stof(step.result));
        } else {
          EXPECT_EQ(value, -999.0f);
        }
      } else {
        FixedText<80> text("stale");
        EXPECT_EQ(reader.get_char_(step.name, text), step.found);
        EXPECT_EQ(text.trimmed(), step.result);
      }
      EXPECT_EQ(reader.more_packets(), step.more_packets);
      EXPECT_EQ(reader.text_continues(), step.text_continues);
    }
  }
};

constexpr const char* kSites =
    "data_sites\n"
    "_cell_length_a 5.4\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_fract_x\n"
    "_atom_site_occupancy\n"
    "C1 0.125(3) 1\n"
    "C2 0.25 ?\n"
    "C3 -0.5 .\n"
    "loop_\n"
    "_other_a _other_b\n"
    "p 10 q 20\n";

TEST_F(ItemAccessTest, LoopReadRowByRow) {
  open_block(kSites);
  run({
      {"_atom_site_label", false, true, "C1", true},
      {"_atom_site_fract_x", true, true, "0.125", true},
      {"_atom_site_occupancy", true, true, "1", true},
      {"_atom_site_label", false, true, "C2", true},
      {"_atom_site_fract_x", true, true, "0.25", true},
      {"_atom_site_occupancy", false, false, "?", true},  // "?" in a later packet is null
      {"_atom_site_label", false, true, "C3", false},     // the last row has been read
      {"_atom_site_fract_x", true, true, "-0.5", false},
      {"_atom_site_occupancy", true, true, "0", false},  // "." is the number 0
      {"_atom_site_label", false, true, "C1", true},     // after the last row the loop starts again
      {"_atom_site_fract_x", true, true, "0.125", true},
  });
}

TEST_F(ItemAccessTest, LaggingAndRepeatedNames) {
  open_block(kSites);
  run({
      {"_atom_site_label", false, true, "C1", true},
      {"_atom_site_label", false, true, "C2", true},     // the same name twice reads the next row
      {"_atom_site_fract_x", true, true, "0.25", true},  // a lagging name gets the current row
      {"_atom_site_label", false, true, "C3", false},
      {"_atom_site_fract_x", true, true, "-0.5", false},
      {"_atom_site_fract_x", true, true, "-0.5", false},  // ... until its count catches up
      {"_atom_site_fract_x", true, true, "0.125", true},  // then the loop starts again
  });
}

TEST_F(ItemAccessTest, OtherItemsAndOtherLoopsEndTheLoop) {
  open_block(kSites);
  run({
      {"_atom_site_label", false, true, "C1", true},
      {"_atom_site_label", false, true, "C2", true},
      {"_cell_length_a", true, true, "5.4", false},
      {"_atom_site_label", false, true, "C1", true},
      {"_atom_site_label", false, true, "C2", true},
      {"_other_b", true, true, "10", true},
      {"_atom_site_label", false, true, "C1", true},
      {"_missing_name", false, false, "C", true},  // an absent name leaves the loop alone
      {"_atom_site_label", false, true, "C2", true},
  });
}

TEST_F(ItemAccessTest, FirstValueDecidesTheTypeOfALoopedName) {
  open_block("data_x\nloop_ _a _b\n? 1\n5 ?\n");
  run({
      {"_a", true, false, "", true},  // "?" is null
      {"_b", true, true, "1", true},
      {"_a", true, false, "", false},    // a number, but the name is a character item
      {"_b", false, false, "?", false},  // a numeric name whose value here is "?"
      {"_a", false, false, "?", true},
      {"_a", false, true, "5", false},
  });
}

TEST_F(ItemAccessTest, LoopOfZeroPacketsEndsAfterOneRow) {
  open_block("data_x\n_z 9\nloop_ _a _b\n7\n");
  run({
      {"_a", true, true, "7", false},
      {"_a", true, true, "7", false},
      {"_b", true, false, "", false},  // never got a value
      {"_z", true, true, "9", false},
      {"_a", true, true, "7", false},
  });
}

TEST_F(ItemAccessTest, TextFieldReadLineByLine) {
  open_block(
      "data_x\n"
      "_publ_section_abstract\n"
      ";First line\n"
      "  second line\n"
      "\n"
      "last line\n"
      ";\n"
      "_empty\n"
      ";\n"
      ";\n"
      "_chemical_formula_sum\n"
      ";C6 H6\n"
      ";\n"
      "_after 'one'\n");
  run({
      {"_publ_section_abstract", false, true, " First line", false, true},
      {"_publ_section_abstract", false, true, "  second line", false, true},
      {"_publ_section_abstract", false, true, "", false, true},
      {"_publ_section_abstract", false, true, "last line", false, false},
      {"_empty", false, true, "", false, false},
      {"_after", false, true, "one", false, false},
  });
  FixedText<80> formula;
  EXPECT_TRUE(reader.get_char_("_chemical_formula_sum", formula));
  EXPECT_EQ(formula.view(), padded<80>(" C6 H6"));
  EXPECT_FALSE(reader.text_continues());
}

TEST_F(ItemAccessTest, TextFieldCutByTheEndOfTheData) {
  open_block("data_x\n_t\n;\nonly line\n");
  run({
      {"_t", false, true, "", false, true},
      {"_t", false, true, "only line", false, false},
  });
}

// The line after the one handed out is what the hook hears of: all 80
// columns, the closing line included.
TEST_F(ItemAccessTest, LinesOfATextFieldReachTheLineHook) {
  open_block(
      "data_x\n"
      "_publ_section_references\n"
      ";\n"
      "_publ_section_title stands here\n"
      ";\n");
  hook.text_lines.clear();
  run({
      {"_publ_section_references", false, true, "", false, true},
      {"_publ_section_references", false, true, "_publ_section_title stands here", false, false},
  });
  EXPECT_EQ(hook.text_lines, (std::vector<std::string>{
                                 padded<80>("_publ_section_title stands here"), padded<80>(";")}));
  EXPECT_EQ(console.str(), "");
}

TEST_F(ItemAccessTest, LoopWhoseRowsEndWithATextField) {
  open_block(
      "data_x\n"
      "loop_\n"
      "_a\n"
      "_t\n"
      "1\n"
      ";one\n"
      "one more\n"
      ";\n"
      "2\n"  // the next row at column 1 of the line after the closing line
      ";two\n"
      ";  3\n"  // ... or on the closing line itself
      ";three\n"
      ";\n"
      "_after 4\n");
  run({
      {"_a", true, true, "1", true},
      {"_t", false, true, " one", true, true},
      {"_t", false, true, "one more", true, false},
      {"_a", true, true, "2", true},
      {"_t", false, true, " two", true, false},
      {"_a", true, true, "3", false},
      {"_t", false, true, " three", false, false},
      {"_after", true, true, "4", false},
  });
}

TEST_F(ItemAccessTest, LoopWhoseFirstValueIsATextField) {
  open_block(
      "data_x\n"
      "loop_\n"
      "_t\n"
      "_a\n"
      ";alpha\n"
      ";\n"
      "1\n"
      ";beta\n"
      ";\n"
      "2\n");
  run({
      {"_t", false, true, " alpha", true},
      {"_a", true, true, "1", true},
      {"_t", false, true, " beta", false},
      {"_a", true, true, "2", false},
      {"_a", true, true, "1", true},
      {"_t", false, true, " alpha", true},
  });
}

// The opening line is the held line when the loop starts again, and the
// scanner must still enter it as a new line.
TEST_F(ItemAccessTest, LoopRestartingOnAHeldTextFieldLine) {
  open_block("data_x\nloop_ _t _a\n;alpha\n;\n1\n");
  run({
      {"_t", true, false, "", false},
      {"_t", false, true, " alpha", false},
      {"_a", true, true, "1", false},
  });
}

TEST_F(ItemAccessTest, GetCharAssignsTheTokenEvenWhenFalse) {
  open_block("data_x\n_n 12.5(3)\n_q ?\n_s 'abcdefg'\n");
  struct Case {
    const char* name;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"_n", false, "12.5(3)"},
      {"_missing", false, "1"},  // one character: what the last fetch
                                 // left in the token buffer
      {"_q", false, "?"},
      {"no_underscore", false, "?"},
      {"_s", true, "abcdefg"},
      {"", false, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedText<12> text("############");
    EXPECT_EQ(reader.get_char_(c.name, text), c.found);
    EXPECT_EQ(text.view(), padded<12>(c.text));
  }
  FixedText<4> short_text;
  EXPECT_TRUE(reader.get_char_("_s", short_text));
  EXPECT_EQ(short_text.view(), "abcd");
}

// An empty quoted value leaves the token buffer as the fetch before it left
// it, wherever its quotes stand: a lookup of a missing name after it hands
// out that fetch's first character.
TEST_F(ItemAccessTest, EmptyQuotedValueLeavesTheTokenBufferAlone) {
  struct Case {
    const char* what;
    std::string cif;
    const char* before;  // asked for first
    const char* empty;   // the empty value, asked for next
    std::string stray;   // what a missing name then gets
  };
  const Case cases[] = {
      {"the year's blank, then an empty volume",
       "data_x\n"
       "_symmetry_space_group_name_H-M 'P 1'\n"
       "_cell_length_a 10\n"
       "_cell_length_b 10\n"
       "_cell_length_c 10\n"
       "_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n"
       "_cell_angle_gamma 90\n"
       "_journal_page_last '12 A'\n"
       "_journal_year ' '\n"
       "_journal_volume ''\n",
       "_journal_year", "_journal_volume", " "},
      {"double quotes", "data_x\n_a word\n_e \"\"\n", "_a", "_e", "w"},
      {"opening quote in column 64", "data_x\n_a word\n_e" + std::string(61, ' ') + "''\n", "_a",
       "_e", "w"},
      {"opening quote in column 65", "data_x\n_a word\n_e" + std::string(62, ' ') + "''\n", "_a",
       "_e", "w"},
      // The packet's scan copied its last value, q.
      {"in a loop", "data_x\n_a word\nloop_ _e _f\n'' q\n", "_a", "_e", "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_block(c.cif);
    FixedText<20> text;
    (void)reader.get_char_(c.before, text);
    EXPECT_TRUE(reader.get_char_(c.empty, text));
    EXPECT_EQ(text.view(), padded<20>(""));
    EXPECT_FALSE(reader.get_char_("_missing", text));
    EXPECT_EQ(text.view(), padded<20>(c.stray));
  }
}

TEST_F(ItemAccessTest, GetNumberSetsTheUncertaintyOnlyWhenGiven) {
  open_block("data_x\n_a 1.234(5)\n_b 7.5\n_c word\n_d 1.5E-3\n_e .\n");
  struct Case {
    const char* name;
    bool found;
    float value;
    float uncertainty;
  };
  const Case cases[] = {
      {"_a", true, 1.234f, 0.005f},
      {"_b", true, 7.5f, 42.0f},  // the caller's uncertainty is left as it was
      {"_c", false, -7.0f, 42.0f},
      {"_d", false, -7.0f, 42.0f},  // not wholly a number
      {"_e", true, 0.0f, 42.0f},
      {"_none", false, -7.0f, 42.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = -7.0f;
    float uncertainty = 42.0f;
    EXPECT_EQ(reader.get_number_(c.name, value, uncertainty), c.found);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(uncertainty, c.uncertainty);
  }
}

TEST_F(ItemAccessTest, NamesMatchCaseInsensitivelyOn32Characters) {
  open_block(
      "data_x\n"
      "_Cell_Length_A 5.1\n"
      "_abcdefghijklmnopqrstuvwxyz01234_first 1\n"
      "_ABCDEFGHIJKLMNOPQRSTUVWXYZ01234_second 2\n");
  float value = 0.0f;
  float uncertainty = 0.0f;
  EXPECT_TRUE(reader.get_number_("_CELL_length_a", value, uncertainty));
  EXPECT_EQ(value, 5.1f);
  EXPECT_TRUE(reader.get_number_("_abcdefghijklmnopqrstuvwxyz01234_second", value, uncertainty));
  EXPECT_EQ(value, 1.0f);
  EXPECT_TRUE(reader.get_number_("_ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", value, uncertainty));
  EXPECT_EQ(value, 1.0f);
  EXPECT_FALSE(reader.get_number_("_cell_length", value, uncertainty));
}

TEST(ItemNameKey, LowerCasesUpToTheFirstBlankAndKeeps32Characters) {
  struct Case {
    std::string name;
    std::string key;
  };
  const Case cases[] = {
      {"_Cell_Length_A", "_cell_length_a"},
      {"_A B C", "_a B C"},
      {"", ""},
      {std::string(90, 'Q'), std::string(32, 'q')},
      {"_\xc3\x89t[Z]", "_\xc3\x89t[z]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemName(c.name).key().view(), padded<32>(c.key)) << c.name;
    EXPECT_EQ(ItemName(c.name).digest(), name_digest(NameText(c.key))) << c.name;
  }
}

}  // namespace
}  // namespace cifsum::testing
