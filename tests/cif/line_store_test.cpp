#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"
#include "support/temp_dir.hpp"

namespace cifsum::testing {
namespace {

using LineStoreTest = ReaderFixture;

// Reads every line through read_line_ and returns the 80-column buffers.
std::vector<std::string> read_all(CifReader& reader) {
  std::vector<std::string> lines;
  while (reader.read_line_()) lines.emplace_back(reader.state().line_buffer.padded().view());
  return lines;
}

TEST_F(LineStoreTest, LinesAreCutOrPaddedTo80Columns) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string hundred = std::string(79, 'a') + "bcdefghijklmnopqrstu";
  const Case cases[] = {
      {"empty CIF", "", {}},
      {"100 characters keep their first 80", hundred + "\n", {std::string(79, 'a') + "b"}},
      {"tabs are kept", "_a\t1\n", {"_a\t1"}},
      {"CR before LF is dropped", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"last line without line feed counts", "ab\ncd", {"ab", "cd"}},
      {"blank and comment lines count", "\n# note\n\n", {"", "# note", ""}},
      {"a CR that ends no line stays", "a\rb\rc\n", {"a\rb\rc"}},
      {"NUL and non-ASCII bytes stay", std::string("x\0y\xe9\n", 5), {std::string("x\0y\xe9", 4)}},
      {"CR of a long line is dropped before the cut",
       std::string(85, 'z') + "\r\n",
       {std::string(80, 'z')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.bytes);
    EXPECT_EQ(reader.store().line_count(), static_cast<int>(c.lines.size()));
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(padded<80>(line));
    EXPECT_EQ(read_all(reader), expected);
  }
}

TEST(LineStoreOpen, ExistingFileLoadsMissingFileReturnsFalse) {
  TempDir dir;
  write_file(dir / "0000001.cif", "");
  write_file(dir / "0000002.cif", "data_x\r\n_a 1");
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
  CifReader reader(Sinks{console, error_log}, summary, dir.path());

  ASSERT_TRUE(reader.open_("0000002.cif"));
  EXPECT_EQ(reader.store().line_count(), 2);
  EXPECT_EQ(reader.state().file_name_length, 11);
  EXPECT_EQ(reader.state().column_pointer, 80);
  EXPECT_EQ(reader.state().end_line, 0);

  ASSERT_TRUE(reader.open_("0000001.cif"));
  EXPECT_EQ(reader.store().line_count(), 0);
  EXPECT_FALSE(reader.read_line_());

  EXPECT_FALSE(reader.open_("0000003.cif"));
  EXPECT_EQ(reader.store().line_count(), 0);

  std::filesystem::create_directory(dir / "0000004.cif");
  try {
    reader.open_("0000004.cif");
    ADD_FAILURE() << "a directory was read as a CIF";
  } catch (const FileError& e) {
    EXPECT_EQ(e.file(), "0000004.cif");
    EXPECT_FALSE(e.reason().empty());
  }
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(error_log.str(), "");
}

TEST_F(LineStoreTest, ReadStopsAtTheEndLineAndLeavesTheBufferAlone) {
  load("line one\nline two\nline three\n");
  ReaderState& s = reader.state();
  // Right after open_ the end line is 0: nothing can be read yet.
  EXPECT_FALSE(reader.read_line_());

  s.current_line = 0;
  s.end_line = 2;
  ASSERT_TRUE(reader.read_line_());
  ASSERT_TRUE(reader.read_line_());
  s.column_pointer = 9;
  EXPECT_FALSE(reader.read_line_());
  EXPECT_EQ(s.current_line, 3);
  EXPECT_EQ(s.held_line, 2);
  EXPECT_EQ(s.column_pointer, 9);
  EXPECT_EQ(s.line_buffer.trimmed(), "line two");

  // Lines outside the store read as "fini" whatever the end line says.
  s.end_line = 1000;
  s.current_line = 3;
  EXPECT_FALSE(reader.read_line_());
  s.current_line = -7;
  EXPECT_FALSE(reader.read_line_());
  EXPECT_EQ(s.line_buffer.trimmed(), "line two");
}

TEST_F(LineStoreTest, HeldLineIsNotReadAgain) {
  load_for_scan("first\n_journal_name_full 'J. Held'\nthird\n");
  ReaderState& s = reader.state();
  ASSERT_TRUE(reader.read_line_());
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(s.column_pointer, 1);
  EXPECT_EQ(s.held_line, 2);
  EXPECT_EQ(reader.captures().journal_name.trimmed(), "J. Held");

  // Asking again for the held line touches nothing: not the buffer, not the
  // column pointer, and the capture does not run again.
  s.column_pointer = 17;
  LineText marker("# not read again");
  s.line_buffer.point_to(marker.data(), kLineWidth);
  reader.captures().journal_name.blank();
  s.current_line = 1;
  EXPECT_TRUE(reader.read_line_());
  EXPECT_EQ(s.current_line, 2);
  EXPECT_EQ(s.column_pointer, 17);
  EXPECT_EQ(s.line_buffer[0], '#');
  EXPECT_TRUE(reader.captures().journal_name.is_blank());

  // Any other line is read afresh.
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(s.line_buffer.trimmed(), "third");
  EXPECT_EQ(s.column_pointer, 1);
}

enum class Field { kJournal, kTitle, kAuthors };

TEST_F(LineStoreTest, CapturesOfBibliographicLines) {
  struct Case {
    const char* what;
    std::string cif;
    int line;  // the line read through read_line_
    Field field;
    std::string captured;  // the buffer, trailing blanks trimmed
    std::string previous;  // the previous-block copy of journal or title, trimmed
  };
  const std::string long_line(79, 'x');
  std::string long_title = "_publ_section_title\n;\n";
  for (int i = 0; i < 8; ++i) long_title += long_line + "\n";
  long_title += ";\n";
  std::string long_title_text;
  for (int i = 0; i < 8; ++i) long_title_text += long_line + " ";
  long_title_text.resize(500);

  const Case cases[] = {
      {"quoted journal name", "_journal_name_full 'J. Example Chem.'\n", 1, Field::kJournal,
       "J. Example Chem.", ""},
      {"second quote of either kind closes", "_journal_name_full 'l'oxyde'\n", 1, Field::kJournal,
       "l", ""},
      {"double quotes", "_journal_name_full  \"Acta Cryst. C\"  \n", 1, Field::kJournal,
       "Acta Cryst. C", ""},
      {"empty quoted value", "_journal_name_full ''\n", 1, Field::kJournal, "", ""},
      {"title text field, copied to the previous title",
       "_publ_section_title\n;\nFirst line\n  second line\n;\n", 1, Field::kTitle,
       "First line   second line", "First line   second line"},
      {"text after the opening semicolon is not taken",
       "_publ_section_title\n; Not taken\nTaken\n;\n", 1, Field::kTitle, "Taken", "Taken"},
      {"a blank line adds one blank", "_publ_section_title\n;\nA\n\nB\n;\n", 1, Field::kTitle,
       "A  B", "A  B"},
      {"next line is another data name", "_journal_name_full\n_journal_volume 5\n", 1,
       Field::kJournal, "", ""},
      {"quoted value on the next line opens a text field",
       "_journal_name_full\n'Acta Cryst.'\nZ. Kristallogr.\n;\n", 1, Field::kJournal,
       "Z. Kristallogr.", "Z. Kristallogr."},
      {"text field not closed keeps its text, copies nothing",
       "_publ_section_title\n;\nOnly line\n", 1, Field::kTitle, "Only line", ""},
      {"name on the last line takes nothing", "data_x\n_publ_section_title", 2, Field::kTitle, "",
       ""},
      {"a capture does not start another",
       "_publ_section_title\n;\n_journal_name_full 'Inner'\n;\n", 1, Field::kTitle,
       "_journal_name_full 'Inner'", "_journal_name_full 'Inner'"},
      {"indented name runs no capture", " _journal_name_full 'X'\n", 1, Field::kJournal, "", ""},
      {"capitalised name runs no capture", "_Journal_Name_Full 'X'\n", 1, Field::kJournal, "", ""},
      {"text beyond 500 characters is dropped", long_title, 1, Field::kTitle, long_title_text,
       long_title_text},
      {"author loop with addresses",
       "loop_\n_publ_author_name\n_publ_author_address\n'Author, A.'\n;\nDept., l'oxyde\n;\n"
       "'Writer, B.'\n;\nLab. l'oxyde, 'Paris'\n;\n_journal_year 2001\n'Not, N.'\n",
       2, Field::kAuthors, "Author, A. Writer, B. oxyde,", ""},
      {"author loop of names alone", "loop_\n_publ_author_name\n'A, A.' x\n\"B, B.\" 'y'\n_x 1\n",
       2, Field::kAuthors, "A, A. B, B.", ""},
      {"single author on its own line",
       "_publ_author_name 'Solo, S.'\n_journal_year 2001\n_x 'No'\n", 1, Field::kAuthors,
       "Solo, S.", ""},
      {"single author on the next line", "_publ_author_name\n'Next, N.'\n_x 'No'\n", 1,
       Field::kAuthors, "Next, N.", ""},
      {"the first line after the name is a value line whatever it begins with",
       "_publ_author_name\n_other 'Q'\n'Z'\n_x 'No'\n", 1, Field::kAuthors, "Q Z", ""},
      {"a text field line has no quoted value", "_publ_author_name\n;\n'In, Text'\n;\n", 1,
       Field::kAuthors, "In, Text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.cif);
    reader.captures() = CapturedBibliography{};
    ReaderState& s = reader.state();
    s.current_line = c.line - 1;
    ASSERT_TRUE(reader.read_line_());
    // The caller sees an ordinary read of the line it asked for.
    EXPECT_EQ(s.current_line, c.line);
    EXPECT_EQ(s.held_line, c.line);
    EXPECT_EQ(s.column_pointer, 1);
    EXPECT_EQ(s.line_buffer.padded().view(), padded<80>(reader.store().line(c.line)));

    const CapturedBibliography& got = reader.captures();
    switch (c.field) {
      case Field::kJournal:
        EXPECT_EQ(got.journal_name.trimmed(), c.captured);
        EXPECT_EQ(got.previous_journal_name.trimmed(), c.previous);
        EXPECT_TRUE(got.title.is_blank());
        EXPECT_TRUE(got.authors.is_blank());
        break;
      case Field::kTitle:
        EXPECT_EQ(got.title.trimmed(), c.captured);
        EXPECT_EQ(got.previous_title.trimmed(), c.previous);
        EXPECT_TRUE(got.journal_name.is_blank());
        EXPECT_TRUE(got.authors.is_blank());
        break;
      case Field::kAuthors:
        EXPECT_EQ(got.authors.trimmed(), c.captured);
        EXPECT_TRUE(got.journal_name.is_blank());
        EXPECT_TRUE(got.title.is_blank());
        break;
    }
  }
}

TEST_F(LineStoreTest, CaptureWritesFromTheFirstPositionAndKeepsTheRest) {
  load_for_scan("_journal_name_full 'abc'\n");
  reader.captures().journal_name = std::string(255, '#');
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(reader.captures().journal_name.view(), "abc " + std::string(251, '#'));
}

TEST_F(LineStoreTest, CaptureStopsAtTheEndLineOfTheBlock) {
  load(
      "_publ_section_title\n;\nIn block\nPast the block\n;\n_publ_author_name\n'In, I.'\n'Out, "
      "O.'\n");
  ReaderState& s = reader.state();
  s.end_line = 3;
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(reader.captures().title.trimmed(), "In block");
  EXPECT_TRUE(reader.captures().previous_title.is_blank());

  s.end_line = 7;
  s.current_line = 5;
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(reader.captures().authors.trimmed(), "In, I.");
}

TEST_F(LineStoreTest, AuthorsBeyond255CharactersAreDropped) {
  std::string cif = "loop_\n_publ_author_name\n";
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Author" + std::to_string(100 + i);  // 9 characters
    cif += "'" + name + "'\n";
    expected += name + " ";
  }
  load_for_scan(cif);
  reader.state().current_line = 1;
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(reader.captures().authors.view(), expected.substr(0, 255));
  EXPECT_TRUE(reader.captures().journal_name.is_blank());
  EXPECT_TRUE(reader.captures().previous_journal_name.is_blank());
}

TEST_F(LineStoreTest, ReportErrorWritesContextOnTheConsoleOnly) {
  struct Case {
    int line;
    const char* block;
    const char* number;
  };
  const Case cases[] = {
      {7, "", "    7"}, {99999, "cu_ox", "99999"}, {123456, "cu_ox", "*****"}, {0, "b", "    0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    clear_streams();
    load("");
    reader.state().current_line = c.line;
    reader.state().block_name = c.block;
    reader.report_error_(" Item miscount in loop");
    EXPECT_EQ(console.str(), std::string(" CIF reader error in  1234567.cif  data_") + c.block +
                                 "    line" + c.number + "\n  Item miscount in loop\n");
    EXPECT_EQ(error_log.str(), "  Item miscount in loop\r\n");
  }
}

TEST(LineStoreReportError, FileNameIsCutAt80Characters) {
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
  CifReader reader(Sinks{console, error_log}, summary);
  const std::string name = std::string(85, 'n');
  reader.open_text_(name, "");
  EXPECT_EQ(reader.state().file_name_length, 80);
  reader.state().current_line = 3;
  reader.report_error_("Error in data_ statement");
  EXPECT_EQ(console.str(), " CIF reader error in  " + std::string(80, 'n') +
                               "  data_    line    3\n Error in data_ statement\n");
  EXPECT_EQ(error_log.str(), " Error in data_ statement\r\n");
}

}  // namespace
}  // namespace cifsum::testing
