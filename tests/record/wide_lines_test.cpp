// Records with wide lines: what a line longer than 80 characters gives the
// reference text, the summary file and the messages, with and without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "record/record_harness.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;

using testing::file_lines;
using testing::kStructureFormulaLine;
using testing::RecordHarness;
using testing::structure_block;
using testing::structure_record;

constexpr RecordOptions kWide{.aliases = false, .reader = {.wide_lines = true}};

// `n` characters cycling through the letters, so that a cut shows where
// it falls.
std::string letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// structure_block with `items` placed right after its data_ line.
std::string block_with(std::string_view items) {
  std::string block = structure_block("case");
  block.insert(std::string_view("data_case\n").size(), items);
  return block;
}

// Each field keeps its width, whatever the line holds: 500 characters of
// the title, 255 of the journal name and the authors, 80 of the chemical
// name.
TEST(WideLines, LongValuesFillTheirFieldsOnly) {
  struct Case {
    const char* what;
    std::string items;
    std::string wide;    // the reference text with wide lines
    std::string narrow;  // without
  };
  const std::string s300 = letters(300);
  const std::string s600 = letters(600);
  const Case cases[] = {
      {"a title of 300 characters on one line", "_publ_section_title '" + s300 + "'\n", " " + s300,
       "unknown"},
      {"a title of 600 characters", "_publ_section_title '" + s600 + "'\n",
       " " + s600.substr(0, 500), "unknown"},
      {"a journal name of 300 characters", "_journal_name_full \"" + s300 + "\"\n",
       "  " + s300.substr(0, 255), "unknown"},
      {"authors of 150 characters each",
       "loop_\n_publ_author_name\n'" + letters(150) + "'\n'" + letters(150) + "'\n",
       letters(150) + " " + letters(104), "unknown"},
      // Cut at 80, the chemical name is the rest of the line after its quote.
      {"a chemical name of 100 characters", "_chemical_name '" + letters(100) + "'\n", letters(80),
       letters(64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordHarness wide({}, kWide);
    wide.run(block_with(c.items));
    EXPECT_EQ(wide.summary(), file_lines({structure_record(c.wide)}));
    RecordHarness narrow;
    narrow.run(block_with(c.items));
    EXPECT_EQ(narrow.summary(), file_lines({structure_record(c.narrow)}));
  }
}

// The first line past 2048 characters is reported once, after the CIF is
// announced; its number stands in five columns, as in the reader's
// context line. Without wide lines nothing is reported.
TEST(WideLines, FirstLineLongerThan2048IsReportedOnce) {
  struct Case {
    const char* what;
    std::string cif;
    std::string message;  // with wide lines
  };
  const std::string cut = "_note " + std::string(2100, 'x') + "\n";
  const Case cases[] = {
      {"two such lines", "# first\n" + cut + cut + structure_block("case"),
       " Line     2 is longer than 2048 characters: cut"},
      {"past line 99999", std::string(123455, '\n') + cut + structure_block("case"),
       " Line ***** is longer than 2048 characters: cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordHarness wide({}, kWide);
    wide.run(c.cif);
    testing::expect_messages(
        wide, {"", " Reading data from 1234567.cif", c.message, " Use the data in block case",
               " Chemical formula::", kStructureFormulaLine});
    RecordHarness narrow;
    narrow.run(c.cif);
    testing::expect_messages(narrow,
                             {"", " Reading data from 1234567.cif", " Use the data in block case",
                              " Chemical formula::", kStructureFormulaLine});
  }
}

// The title line met inside a text field is echoed up to its last
// non-blank character with wide lines, never shorter than 80 columns; as
// all its 80 columns stand without them.
TEST(WideLines, TitleLineInATextFieldIsEchoedWhole) {
  struct Case {
    const char* what;
    std::string line;
    std::string wide;
    std::string narrow;
  };
  const std::string title = "_publ_section_title " + letters(100);
  const Case cases[] = {
      {"a line of 120 characters", title, title, title.substr(0, 80)},
      {"trailing blanks after column 80", title + "   ", title, title.substr(0, 80)},
      {"blanks from column 40 to 100", title.substr(0, 40) + std::string(60, ' '),
       title.substr(0, 40) + std::string(40, ' '), title.substr(0, 40) + std::string(40, ' ')},
      {"a short line", "_publ_section_title x", testing::padded("_publ_section_title x", 80),
       testing::padded("_publ_section_title x", 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // _chemical_name is asked for as a text field.
    const std::string cif = block_with("_chemical_name\n;\n" + c.line + "\n;\n");
    RecordHarness wide({}, kWide);
    wide.run(cif);
    EXPECT_EQ(wide.summary().substr(0, wide.summary().find("\r\n")), " 4 " + c.wide);
    RecordHarness narrow;
    narrow.run(cif);
    EXPECT_EQ(narrow.summary().substr(0, narrow.summary().find("\r\n")), " 4 " + c.narrow);
  }
}

// `cif` with every line blank-padded to more than 80 characters: to
// between 81 and 127 (the masks' columns) or to between 128 and 280
// (scanned character by character), line by line in turn.
std::string padded_past_80(std::string_view cif) {
  std::string out;
  std::size_t start = 0;
  for (int n = 0; start < cif.size(); ++n) {
    std::size_t end = cif.find('\n', start);
    const bool feed = end != std::string_view::npos;
    if (!feed) end = cif.size();
    std::size_t length = end - start;
    const bool carriage_return = feed && length > 0 && cif[end - 1] == '\r';
    if (carriage_return) --length;
    out.append(cif.substr(start, length));
    const std::size_t to = n % 2 == 0 ? 81 + n % 47 : 128 + n % 153;
    if (length < to) out.append(to - length, ' ');
    if (carriage_return) out += '\r';
    if (feed) out += '\n';
    start = end + 1;
  }
  return out;
}

// Over the development corpus: a CIF whose lines are all at most 80
// characters gives the same bytes with wide lines as without; and with wide
// lines, every line padded with blanks past 80 characters (so read from
// masks of 127 columns or character by character) gives what the CIF as it
// is gives.
TEST(WideLinesCorpus, SameBytesAsWithoutThemAndForLinesPaddedPast80) {
  const fs::path dir = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared corpus at " << dir;
  int files = 0;
  int short_line_files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".cif") continue;
    ++files;
    const std::string cif = testing::read_file(e.path());
    const std::string name = e.path().filename().string();
    const testing::RunOutput wide = testing::run_once(cif, kWide);
    if (!cif.empty() && padded_past_80(cif).size() == cif.size())
      ADD_FAILURE() << name << ": nothing padded";
    EXPECT_EQ(testing::run_once(padded_past_80(cif), kWide), wide) << name << ", padded";
    bool short_lines = true;
    for (std::size_t start = 0, end = 0; start < cif.size(); start = end + 1) {
      end = std::min(cif.find('\n', start), cif.size());
      const std::size_t length = end - start - (end > start && cif[end - 1] == '\r' ? 1 : 0);
      if (length > static_cast<std::size_t>(kLineWidth)) short_lines = false;
    }
    if (!short_lines) continue;
    ++short_line_files;
    EXPECT_EQ(wide, testing::run_once(cif, RecordOptions{})) << name;
  }
  EXPECT_GT(files, 0) << "no *.cif in " << dir;
  EXPECT_GT(short_line_files, 0);
}

}  // namespace
}  // namespace cifsum
