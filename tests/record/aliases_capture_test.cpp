// The bibliographic captures under newer data names: what a block captures
// with them is what it captures with the old names, in every way the old
// names' captures link blocks and lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record/record_harness.hpp"

namespace cifsum {
namespace {

using testing::RecordHarness;
using testing::structure_block;

using Output = testing::RunOutput;

Output run(std::string_view cif, bool aliases) { return testing::run_once(cif, aliases); }

// `cif` with {J}, {T} and {A} spelled as the journal name, the title and the
// author name.
struct Spelling {
  std::string_view journal;
  std::string_view title;
  std::string_view author;
};
constexpr Spelling kOld = {"_journal_name_full", "_publ_section_title", "_publ_author_name"};
constexpr Spelling kNewer = {"_journal.name_full", "_publ_section.title", "_publ_author.name"};
constexpr Spelling kOtherNewer = {"_journal.name_full", "_publ.section_title", "_publ_author.name"};

std::string spelled(std::string_view cif, const Spelling& spelling) {
  std::string out(cif);
  for (const auto& [mark, name] : {std::pair{std::string_view("{J}"), spelling.journal},
                                   std::pair{std::string_view("{T}"), spelling.title},
                                   std::pair{std::string_view("{A}"), spelling.author}}) {
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
      out.replace(at, mark.size(), name);
  }
  return out;
}

// `block` (of structure_block) with `line` in place of its _cell_length_a line.
std::string with_cell_a_line(std::string block, std::string_view line) {
  const std::string_view cell_a = "_cell_length_a 5\n";
  block.replace(block.find(cell_a), cell_a.size(), line);
  return block;
}

TEST(AliasCaptures, BlocksAndLinesAsWithTheOldNames) {
  struct Case {
    const char* what;
    std::string cif;
  };
  const Case cases[] = {
      {"a publication block with no cell, then two structures that inherit from it",
       "data_global\n{J} 'J. Alias Chem.'\n{T}\n;\nA title\n;\nloop_\n{A}\n'Author, A.'\n"
       "'Writer, B.'\n" +
           structure_block("first") + structure_block("second")},
      // A title text field that closes is also the previous block's title:
      // the empty one of the second block hides the first block's.
      {"an empty title text field refreshes the title the next block inherits",
       structure_block("first") + "{T} 'First title'\n" + structure_block("second") +
           "{T}\n;\n\n;\n" + structure_block("third")},
      {"an empty journal text field refreshes the journal the next block inherits",
       structure_block("first") + "{J} 'First journal'\n" + structure_block("second") +
           "{J}\n;\n\n;\n" + structure_block("third")},
      // The cell request reads the title's line again, and the title is
      // captured again over what the block inherited: the next block
      // inherits the result.
      {"a title line that item access reads again captures again",
       structure_block("first") + "{T} 'Zero title'\n" +
           with_cell_a_line(structure_block("second"), "{T} '' _cell_length_a 5\n") +
           structure_block("third")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Output old_names = run(spelled(c.cif, kOld), false);
    ASSERT_NE(run(spelled(c.cif, kNewer), false), old_names);
    EXPECT_EQ(run(spelled(c.cif, kNewer), true), old_names);
    EXPECT_EQ(run(spelled(c.cif, kOtherNewer), true), old_names);
  }
}

// get_char_ hands out the lines of a text field; one that begins with a
// title name goes to the summary file, with aliases under a newer name too.
TEST(AliasCaptures, TitleLineInsideATextFieldIsEchoed) {
  const std::string cif = "data_case\n_journal_year\n;2005\n{T} echoed\n;\n";
  const auto echo = [](std::string_view title_name) {
    return " 4 " + testing::padded(std::string(title_name) + " echoed", 80) + "\r\n";
  };
  EXPECT_EQ(run(spelled(cif, kOld), false).summary, echo(kOld.title));
  EXPECT_EQ(run(spelled(cif, kOld), true).summary, echo(kOld.title));
  EXPECT_EQ(run(spelled(cif, kNewer), false).summary, "");
  EXPECT_EQ(run(spelled(cif, kNewer), true).summary, echo(kNewer.title));
  EXPECT_EQ(run(spelled(cif, kOtherNewer), true).summary, echo(kOtherNewer.title));
}

}  // namespace
}  // namespace cifsum
