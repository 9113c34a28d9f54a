/*
 * Checks how the reader cuts a CIF into data blocks and builds the table of names for each. A test
 * loads text into the fixture's reader, calls next_block_ to take and index a block, then compares
 * the index tables, the narrowed end line, values read by name and the text in console and
 * error_log. next_block_ has to succeed before entries or values are looked at, and a further
 * success replaces the index of the block before. Later tests pass the limits of 500 names, 50
 * loops and 20 names in a loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"
#include "cif/reader_messages.hpp"

namespace cifsum::testing {
namespace {

namespace msg = reader_messages;

class BlockIndexTest : public ReaderFixture {
 protected:
  // Every block name, in order, until next_block_ says there is none left.
  std::vector<std::string> all_blocks() {
    std::vector<std::string> names;
    // The limit of 20 turns a reader that never runs out of blocks into a failed comparison
    // instead of a hang; the largest case has four.
    for (int guard = 0; guard < 20 && reader.next_block_(); ++guard) {
      names.emplace_back(reader.block_name().trimmed());
    }
    return names;
  }

  // "name type line column loop position" of index entry i (0-based).
  std::string entry(int i) const {
    // The index i is not checked: it must be below name_count of the current block, since later
    // slots can still hold what an earlier block left.
    const IndexedName& e = reader.index().names[static_cast<std::size_t>(i)];
    return std::string(e.name.trimmed()) + " " + std::string(type_word(e.value_type)) + " " +
           std::to_string(e.value_line) + " " + std::to_string(e.value_column) + " " +
           std::to_string(e.loop_number) + " " + std::to_string(e.position_or_length);
  }

  // The -999 start value shows up in the caller's comparison if the lookup fails. Asking again for
  // a looped name moves to its next packet, so two calls in a row can give 50 and then -50.
  float number(std::string_view name) {
    float value = -999.0f;
    float uncertainty = -1.0f;
    EXPECT_TRUE(reader.get_number_(name, value, uncertainty)) << name;
    return value;
  }
  // Tries the number first and then the character form, as get_char_ returns false for a numeric
  // item. A name that is stored but has no value counts as not found.
  bool found(std::string_view name) {
    FixedText<80> text;
    float value = 0.0f;
    float uncertainty = 0.0f;
    return reader.get_number_(name, value, uncertainty) || reader.get_char_(name, text);
  }
};

TEST_F(BlockIndexTest, FindsEveryBlockOnce) {
  struct Case {
    const char* what;
    std::string cif;
    std::vector<std::string> blocks;
  };
  const Case cases[] = {
      {"empty store", "", {}},
      {"no data_ token", "_x 1\nloop_ _a 1\n", {}},
      {"keywords are case-sensitive", "DATA_x\n_a 1\n", {}},
      {"two blocks", "data_one\n_a 1\ndata_two\n_b 2\n", {"one", "two"}},
      {"two data_ tokens on one line", "data_a _x 1 data_b _y 2\n", {"a", "b"}},
      {"three on one line, then one more",
       "data_a _x 1 data_b _y 2 data_c\n_z 3\ndata_d\n",
       {"a", "b", "c", "d"}},
      {"quoted data_ token", "'data_q' _x 1\n", {"q"}},
      {"block name cut to 32",
       "data_" + std::string(32, 'n') + "xyz\n_a 1\n",
       {std::string(32, 'n')}},
      {"data_ inside a text field is skipped", ";\ndata_no\n;\n\ndata_yes\n_x 1\n", {"yes"}},
      {"after a skipped field the next line is scanned from column 2",
       ";\n;\nydata_b _x 1\n",
       {"b"}},
      {"text field still open at the end: no block", "_x\n;\ndata_in_text\n", {}},
      {"field closing on the last line", ";\ntext\n;", {}},
      {"text field inside a block is stepped over",
       "data_a\n_t\n;\ndata_no\n;\ndata_b\n",
       {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.cif);
    EXPECT_EQ(all_blocks(), c.blocks);
    EXPECT_FALSE(reader.next_block_());
    EXPECT_FALSE(reader.next_block_());
    // A block narrows end_line to its own last line, so once no block is left it has to stand at
    // the end of the store again.
    EXPECT_EQ(reader.state().end_line, reader.store().line_count());
  }
}

// Regression: the extra read after a text field that closes on the last
// line meets the end of the data; the scan goes on in that closing line.
TEST_F(BlockIndexTest, TextFieldClosingOnTheLastLine) {
  load(";\ntext\n;data_x _a 1");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.block_name().trimmed(), "x");
  // In ";data_x _a 1" the value stands in column 12, and the entry holds the 11 columns before it:
  // the closing semicolon counts as a column.
  EXPECT_EQ(entry(0), "_a numb 3 11 0 1");
  EXPECT_EQ(reader.state().end_line, 3);
  EXPECT_EQ(number("_a"), 1.0f);
  EXPECT_FALSE(reader.next_block_());
  EXPECT_EQ(reader.state().end_line, 3);
  EXPECT_EQ(console.str(), "");
}

TEST_F(BlockIndexTest, EndLineIsNarrowedToTheBlock) {
  load("data_one\n_a 1\n\ndata_two\n_b 2\n_c 3\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.block_name().trimmed(), "one");
  EXPECT_EQ(reader.state().end_line, 3);
  EXPECT_EQ(reader.index().name_count, 1);
  EXPECT_EQ(entry(0), "_a numb 2 3 0 1");

  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.block_name().trimmed(), "two");
  EXPECT_EQ(reader.state().end_line, 6);
  EXPECT_EQ(reader.index().name_count, 2);
  EXPECT_EQ(entry(0), "_b numb 5 3 0 1");
  EXPECT_EQ(entry(1), "_c numb 6 3 0 1");
  EXPECT_EQ(number("_b"), 2.0f);
  EXPECT_FALSE(found("_a"));

  EXPECT_FALSE(reader.next_block_());
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(error_log.str(), "");
}

TEST_F(BlockIndexTest, TwoBlocksOnOneLineKeepTheirOwnItems) {
  load("data_a _x 1 data_b _y 2\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(number("_x"), 1.0f);
  EXPECT_FALSE(found("_y"));
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.block_name().trimmed(), "b");
  EXPECT_EQ(number("_y"), 2.0f);
  EXPECT_FALSE(found("_x"));
  EXPECT_FALSE(reader.next_block_());
}

TEST_F(BlockIndexTest, DataAloneHasABlankNameAndIsReported) {
  load("data_first\n_a 1\ndata_\n_b 2\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(console.str(), "");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_TRUE(reader.block_name().is_blank());
  // The report comes before the new name is taken.
  EXPECT_EQ(console.str(), console_error("first", 3, msg::kDataStatement));
  EXPECT_EQ(error_log.str(), " Error in data_ statement\r\n");
  EXPECT_EQ(number("_b"), 2.0f);
}

TEST_F(BlockIndexTest, BlockNameIsKeptAcrossOpen) {
  load("data_old\n_a 1\n");
  ASSERT_TRUE(reader.next_block_());
  ASSERT_FALSE(reader.next_block_());
  load("data_\n_b 2\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(console.str(), console_error("old", 1, msg::kDataStatement));
}

TEST_F(BlockIndexTest, IndexEntries) {
  struct Case {
    const char* what;
    std::string cif;
    std::vector<std::string> entries;        // "name type line column loop position"
    std::vector<std::pair<int, int>> loops;  // names per packet, packets
  };
  // For an unquoted value the column is the count of columns before it, so 5.431 after a
  // 14-character name and a blank gives 15; a quoted value gives the column of its opening quote.
  // The last number is the value's length outside loops, 80 for a text field, and the 1-based
  // place in the packet inside loops. Names of one loop share the line and column where its first
  // packet starts.
  const Case cases[] = {
      {"names are lower-cased",
       "data_x\n_Cell_Length_A 5.431\n",
       {"_cell_length_a numb 2 15 0 5"},
       {}},
      {"names are cut to 32",
       "data_x\n_ABCDEFGHIJKLMNOPQRSTUVWXYZ_123456789 v\n",
       {"_abcdefghijklmnopqrstuvwxyz_1234 char 2 38 0 1"},
       {}},
      {"quoted value: column of the opening quote", "data_x\n_x 'xyz'\n", {"_x char 2 4 0 3"}, {}},
      {"unquoted value in column 1", "data_x\n_x\n?\n", {"_x char 3 0 0 1"}, {}},
      {"loop positioned by its first packet",
       "data_x\nloop_\n_a\n_b\n1 x\n2 y\n",
       {"_a numb 5 0 1 1", "_b char 5 0 1 2"},
       {{2, 2}}},
      {"loop whose first packet is indented",
       "data_x\nloop_ _a _b\n   'p q' 5\n_c 7\n",
       {"_a char 3 4 1 1", "_b numb 3 4 1 2", "_c numb 4 3 0 1"},
       {{2, 1}}},
      {"text field outside loops",
       "data_x\n_t\n;\nabc\n;\n_n 3\n",
       {"_t text 3 0 0 80", "_n numb 6 3 0 1"},
       {}},
      {"loop whose first value is a text field",
       "data_x\nloop_\n_t\n_a\n;\nx\n;\n1\n",
       {"_t text 5 0 1 1", "_a numb 5 0 1 2"},
       {{2, 1}}},
      {"two loops",
       "data_x\nloop_ _a 1 2 3\nloop_ _b _c 4 5\n",
       {"_a numb 2 9 1 1", "_b numb 3 12 2 1", "_c numb 3 12 2 2"},
       {{1, 3}, {2, 1}}},
      {"empty quoted value", "data_x\n_e ''\n", {"_e char 2 4 0 0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.cif);
    ASSERT_TRUE(reader.next_block_());
    EXPECT_EQ(console.str(), "");
    ASSERT_EQ(reader.index().name_count, static_cast<int>(c.entries.size()));
    EXPECT_EQ(reader.index().positioned_count, reader.index().name_count);
    for (std::size_t i = 0; i < c.entries.size(); ++i)
      EXPECT_EQ(entry(static_cast<int>(i)), c.entries[i]);
    for (std::size_t l = 0; l < c.loops.size(); ++l) {
      EXPECT_EQ(reader.index().names_per_packet[l], c.loops[l].first) << "loop " << l + 1;
      EXPECT_EQ(reader.index().packets[l], c.loops[l].second) << "loop " << l + 1;
    }
    EXPECT_FALSE(reader.items().more_packets);
    EXPECT_FALSE(reader.items().text_continues);
    EXPECT_EQ(reader.items().current_loop, 0);
  }
}

TEST_F(BlockIndexTest, GrammarMessages) {
  struct Report {
    int line;
    std::string_view message;
  };
  struct Case {
    const char* what;
    std::string cif;
    std::vector<Report> reports;
  };
  const Case cases[] = {
      {"name followed by a name",
       "data_x\n_a\n_b 5\n",
       {{3, msg::kIllegalTagValue}, {4, msg::kSyntaxConstruction}}},
      {"two values outside a loop", "data_x\n_a 1 2\n", {{2, msg::kIllegalTagValue}}},
      {"name at the end of the data",
       "data_x\n_a 1\n_b\n",
       {{4, msg::kIllegalTagValue}, {4, msg::kSyntaxConstruction}}},
      {"loop header at the end of the data",
       "data_x\nloop_\n_a\n_b\n",
       {{5, msg::kIllegalTagValue}, {5, msg::kSyntaxConstruction}}},
      {"name followed by loop_",
       "data_x\n_a\nloop_ _b 1\n",
       {{3, msg::kIllegalTagValue}, {4, msg::kSyntaxConstruction}}},
      {"name followed by the next block",
       "data_x\n_a\ndata_y\n",
       {{3, msg::kIllegalTagValue}, {3, msg::kSyntaxConstruction}}},
      {"a value after a closed loop",
       "data_x\nloop_ _a\n1 2\n_b 3 4\n",
       {{4, msg::kIllegalTagValue}}},
      {"values before the first name are not checked", "data_x 1 2\n_a 3\n", {}},
      {"miscount when the next name closes the loop",
       "data_x\nloop_ _a _b _c\n1 2 3 4 5 6 7\n_d 8\n",
       {{4, msg::kItemMiscount}}},
      {"miscount when the data end", "data_x\nloop_ _a _b\n1 2 3\n", {{4, msg::kItemMiscount}}},
      {"text field never closed", "data_x\n_t\n;\nnever closed\n", {{5, msg::kUnexpectedEnd}}},
      {"text field never closed in a loop",
       "data_x\nloop_ _a _b _c\n1\n;\nopen\n",
       {{6, msg::kUnexpectedEnd}, {6, msg::kItemMiscount}, {6, msg::kSyntaxConstruction}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The streams are compared whole, so the reports of the case before have to be cleared first.
    clear_streams();
    load(c.cif);
    ASSERT_TRUE(reader.next_block_());
    std::string expected_console;
    std::string expected_log;
    // Joining the reports in the order given makes the right messages in the wrong order fail too.
    for (const Report& r : c.reports) {
      expected_console += console_error("x", r.line, r.message);
      expected_log += log_error(r.message);
    }
    EXPECT_EQ(console.str(), expected_console);
    EXPECT_EQ(error_log.str(), expected_log);
  }
}

TEST_F(BlockIndexTest, MiscountedLoopKeepsWholePackets) {
  load("data_x\nloop_\n_a\n_b\n_c\n1 2 3\n4 5 6\n7\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.index().names_per_packet[0], 3);
  EXPECT_EQ(reader.index().packets[0], 2);
}

// Both header names still count as names of loop 1, which has zero packets. _a never got a value
// and reads as absent, while _z, placed before the loop, is still read.
TEST_F(BlockIndexTest, UnfinishedLoopHeaderHasNoPackets) {
  load("data_x\n_z 0\nloop_\n_a\n_b\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(reader.index().names_per_packet[0], 2);
  EXPECT_EQ(reader.index().packets[0], 0);
  EXPECT_EQ(reader.state().end_line, 5);
  EXPECT_FALSE(found("_a"));
  EXPECT_EQ(number("_z"), 0.0f);
}

// Values go to names in the order both were met: the one value 5 falls to _a, the first name still
// waiting, and _b is left with none.
TEST_F(BlockIndexTest, NameWithoutValueTakesTheNextOne) {
  load("data_x\n_a\n_b 5\n");
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(number("_a"), 5.0f);
  EXPECT_FALSE(found("_b"));
}

// Regression: "_y" of the second block has no value; it must not read the
// position that "_x" of the first block left in the same table entry.
TEST_F(BlockIndexTest, NameWithoutValueInALaterBlockIsAbsent) {
  load("data_a\n_x 1\n_y 2\ndata_b\n_y\n");
  ASSERT_TRUE(reader.next_block_());
  ASSERT_TRUE(reader.next_block_());
  EXPECT_FALSE(found("_y"));
  FixedText<8> text("junk");
  EXPECT_FALSE(reader.get_char_("_y", text));
}

// Each value repeats the number in its name, so a lookup that lands on the wrong entry shows.
// After a single data_ line, a list from 1 puts name i on line i + 1.
std::string many_names(int first, int last) {
  std::string cif;
  for (int i = first; i <= last; ++i)
    cif += "_n" + std::to_string(i) + " " + std::to_string(i) + "\n";
  return cif;
}

int count_of(const std::string& text, std::string_view line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

TEST_F(BlockIndexTest, NamesPast500AreReportedAndNotStored) {
  load("data_x\n" + many_names(1, 600));
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(count_of(error_log.str(), " Number of data names > 500\r\n"), 100);
  EXPECT_EQ(count_of(console.str(), " CIF reader error in  1234567.cif  data_x    line  503\n"), 1);
  EXPECT_EQ(error_log.str().size(), 100 * log_error(msg::kTooManyNames).size());
  EXPECT_EQ(number("_n1"), 1.0f);
  EXPECT_EQ(number("_n500"), 500.0f);
  EXPECT_FALSE(found("_n501"));
  EXPECT_FALSE(found("_n600"));
}

// Every name of a full table is found, a name met again gives its first
// value, and the next block knows none of the names of the one before.
TEST_F(BlockIndexTest, EveryStoredNameIsFoundByItsFirstEntry) {
  load("data_x\n" + many_names(1, 498) + "_N7 70\n_n498 4980\ndata_y\n_m1 1\n");
  ASSERT_TRUE(reader.next_block_());
  // 498 names and the two repeats fill all 500 slots, so a repeated name takes a slot of its own.
  // In the loop below _n7 must give 7 and not 70, and _n498 must give 498 and not 4980.
  EXPECT_EQ(reader.index().stored_names(), 500);
  for (int i = 1; i <= 498; ++i) {
    EXPECT_EQ(number("_n" + std::to_string(i)), static_cast<float>(i));
  }
  EXPECT_FALSE(found("_n499"));
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(number("_m1"), 1.0f);
  EXPECT_FALSE(found("_n1"));
  EXPECT_FALSE(found("_n7"));
}

TEST_F(BlockIndexTest, LoopPast500NamesStaysAligned) {
  load("data_x\n" + many_names(1, 499) + "loop_ _l1 _l2 _l3\n1 2 3\n4 5 6\n_after 7\n");
  ASSERT_TRUE(reader.next_block_());
  // _l2, _l3 and _after are names 501 to 503.
  EXPECT_EQ(error_log.str(), log_error(msg::kTooManyNames) + log_error(msg::kTooManyNames) +
                                 log_error(msg::kTooManyNames));
  // Names that found no slot still count towards the packet width. With a width of 3 the six
  // values make two packets and the second _l1 is 4; a width of 1 would give 2.
  EXPECT_EQ(reader.index().names_per_packet[0], 3);
  EXPECT_EQ(reader.index().packets[0], 2);
  EXPECT_EQ(number("_l1"), 1.0f);
  EXPECT_TRUE(reader.more_packets());
  EXPECT_FALSE(found("_l2"));  // an absent name leaves the loop as it is
  EXPECT_FALSE(found("_after"));
  EXPECT_EQ(number("_l1"), 4.0f);
  EXPECT_FALSE(reader.more_packets());
  EXPECT_EQ(number("_l1"), 1.0f);
}

TEST_F(BlockIndexTest, LoopsPast50AreReportedAndReadAsAbsent) {
  std::string cif = "data_x\n";
  for (int l = 1; l <= 60; ++l) {
    cif +=
        "loop_ _l" + std::to_string(l) + " " + std::to_string(l) + " " + std::to_string(-l) + "\n";
  }
  cif += "_after 9\n";
  load(cif);
  ASSERT_TRUE(reader.next_block_());
  std::string expected_log;
  for (int l = 51; l <= 60; ++l) expected_log += log_error(msg::kTooManyLoops);
  EXPECT_EQ(error_log.str(), expected_log);
  EXPECT_EQ(count_of(console.str(), "data_x    line   52\n"), 1);
  EXPECT_EQ(reader.index().packets[49], 2);
  EXPECT_EQ(number("_l50"), 50.0f);
  EXPECT_EQ(number("_l50"), -50.0f);
  EXPECT_FALSE(found("_l51"));
  EXPECT_FALSE(found("_l60"));
  EXPECT_EQ(number("_after"), 9.0f);
}

TEST_F(BlockIndexTest, LoopOfMoreThan20NamesRecordsTheFirst20) {
  std::string cif = "data_x\nloop_\n";
  for (int i = 1; i <= 22; ++i) cif += "_c" + std::to_string(i) + "\n";
  for (int row = 1; row <= 2; ++row) {
    // The value 100 * row + i tells its row and column, as 215 does for row 2 and _c15. The break
    // after every 11 values spreads a packet over two lines.
    for (int i = 1; i <= 22; ++i) cif += std::to_string(100 * row + i) + (i % 11 == 0 ? "\n" : " ");
  }
  cif += "_after 5\n";
  load(cif);
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(console.str(), console_error("x", 23, msg::kTooManyLoopNames) +
                               console_error("x", 24, msg::kTooManyLoopNames));
  EXPECT_EQ(error_log.str(), log_error(msg::kTooManyLoopNames) + log_error(msg::kTooManyLoopNames));
  // The width stays 22 although 20 names can be read. The 44 values then make two packets, and the
  // second _c1 is 201; a width of 20 would give 121.
  EXPECT_EQ(reader.index().names_per_packet[0], 22);
  EXPECT_EQ(reader.index().packets[0], 2);
  for (int row = 1; row <= 2; ++row) {
    for (int i = 1; i <= 20; ++i) {
      EXPECT_EQ(number("_c" + std::to_string(i)), static_cast<float>(100 * row + i))
          << row << " " << i;
    }
    EXPECT_EQ(reader.more_packets(), row == 1);
  }
  EXPECT_FALSE(found("_c21"));
  EXPECT_FALSE(found("_c22"));
  EXPECT_EQ(number("_after"), 5.0f);
}

}  // namespace
}  // namespace cifsum::testing
