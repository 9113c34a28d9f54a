// The captures of journal name, title and authors from raw lines, as the
// reader fetches the lines.
#include "record/bibliography_capture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cif/cif_reader.hpp"

namespace cifsum::testing {
namespace {

// Cuts the text to N characters or fills it up with blanks to exactly N, so that an expected value
// can be compared with the full view of a fixed-width buffer, trailing blanks included.
template <std::size_t N>
std::string padded(std::string_view text) {
  std::string out(text.substr(0, std::min(text.size(), N)));
  out.resize(N, ' ');
  return out;
}

// Drives a real reader with the capture attached, so that a capture starts from within
// read_line_() as it does in a scan. load() may be called again in the same test: it blanks the
// current and the previous values, which the table test needs because all its cases share one
// fixture object.
class BibliographyCaptureTest : public ::testing::Test {
 protected:
  // Loads `cif` and opens all of its lines to read_line_.
  void load(std::string_view cif, int end_line = -1) {
    // The scan's end line is also the capture's limit. Without end_line it is the last line of the
    // store; a smaller number stands for a block that ends earlier.
    reader.open_text_("1234567.cif", cif);
    reader.begin_scan_(end_line < 0 ? reader.store().line_count() : end_line);
    capture.start_cif();
  }
  // Makes line `number` current through the reader, as a scan would.
  void read(int number) {
    // Only read_line_() sets off the capture. A failed ASSERT here leaves this helper alone, and
    // the calling test goes on to its own checks.
    reader.go_to_line_(number);
    ASSERT_TRUE(reader.read_line_());
  }

  // The order of declaration matters: the streams and the capture are handed to the objects
  // declared after them, so they must be constructed first and destroyed last.
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
  BibliographyCapture capture{summary};
  CifReader reader{Sinks{console, error_log}, {}, &capture};
};

// Names the one buffer a case is expected to fill; the switch below also checks that the other two
// stayed blank.
enum class Field { kJournal, kTitle, kAuthors };

TEST_F(BibliographyCaptureTest, CapturesOfBibliographicLines) {
  struct Case {
    const char* what;
    std::string cif;
    int line;  // the line read through read_line_
    Field field;
    std::string captured;  // the buffer, trailing blanks trimmed
    // Filled only where a text field was closed by its ";" line; a value quoted on the line of its
    // name is not copied. For authors the string stays empty, as their previous copy is checked to
    // be blank in all cases.
    std::string previous;  // the previous-block copy of journal or title, trimmed
  };
  // Eight lines of 79 letters, each followed by one blank, would make 640 characters. The 500 that
  // are kept are six whole lines (480) and 20 letters of the seventh, so the expected text ends in
  // a letter and trimming takes nothing from it.
  const std::string long_line(79, 'x');
  std::string long_title = "_publ_section_title\n;\n";
  for (int i = 0; i < 8; ++i) long_title += long_line + "\n";
  long_title += ";\n";
  std::string long_title_text;
  for (int i = 0; i < 8; ++i) long_title_text += long_line + " ";
  long_title_text.resize(500);

  // A quoted value is the text between the first two quotes on a line, of whichever kind. So
  // "l'oxyde, 'Paris'" in an address gives "oxyde," as if it were an author, while "Dept.,
  // l'oxyde" with its single quote gives nothing. An author capture runs on until a line that
  // begins with another data name, which is why 'Not, N.' after _journal_year is left out. Text
  // field lines are joined with one blank each, and their own leading blanks are kept: "First
  // line" and "  second line" meet with three blanks between them.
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
    load(c.cif);
    read(c.line);
    // The caller sees an ordinary read of the line it asked for.
    const ReaderState& s = reader.state();
    // A capture may have read many lines further, for a title up to its closing ";". These checks
    // show that the reader is put back on the requested line, at its first column and with that
    // line in the buffer, so that the scan does not skip the captured lines.
    EXPECT_EQ(s.current_line, c.line);
    EXPECT_EQ(s.held_line, c.line);
    EXPECT_EQ(s.column_pointer, 1);
    EXPECT_EQ(s.line_buffer.padded().view(), padded<80>(reader.store().line(c.line)));

    const CapturedBibliography& got = capture.current();
    const CapturedBibliography& previous = capture.previous();
    // Unlike journal name and title, authors are never copied by the capture itself in these
    // cases; they become previous values through start_next_block().
    EXPECT_TRUE(previous.authors.is_blank());
    switch (c.field) {
      case Field::kJournal:
        EXPECT_EQ(got.journal_name.trimmed(), c.captured);
        EXPECT_EQ(previous.journal_name.trimmed(), c.previous);
        EXPECT_TRUE(got.title.is_blank());
        EXPECT_TRUE(got.authors.is_blank());
        break;
      case Field::kTitle:
        EXPECT_EQ(got.title.trimmed(), c.captured);
        EXPECT_EQ(previous.title.trimmed(), c.previous);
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
  // Checked once after the loop, since the stream collects the output of all cases: reading a
  // title's own line as an ordinary line echoes nothing.
  EXPECT_EQ(summary.str(), "");
}

TEST_F(BibliographyCaptureTest, CaptureWritesFromTheFirstPositionAndKeepsTheRest) {
  load("_journal_name_full 'abc'\n");
  // The buffer is filled with a visible character first. The capture overwrites just the four
  // positions of "abc " and leaves the other 251, so a buffer is clean only if start_cif() or
  // start_next_block() blanked it before.
  capture.current().journal_name = std::string(255, '#');
  read(1);
  EXPECT_EQ(capture.current().journal_name.view(), "abc " + std::string(251, '#'));
}

TEST_F(BibliographyCaptureTest, CaptureStopsAtTheEndLineOfTheBlock) {
  load(
      "_publ_section_title\n;\nIn block\nPast the block\n;\n_publ_author_name\n'In, I.'\n'Out, "
      "O.'\n",
      3);
  read(1);
  EXPECT_EQ(capture.current().title.trimmed(), "In block");
  EXPECT_TRUE(capture.previous().title.is_blank());

  reader.begin_scan_(7);
  read(6);
  EXPECT_EQ(capture.current().authors.trimmed(), "In, I.");
}

TEST_F(BibliographyCaptureTest, AuthorsBeyond255CharactersAreDropped) {
  std::string cif = "loop_\n_publ_author_name\n";
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Author" + std::to_string(100 + i);  // 9 characters
    cif += "'" + name + "'\n";
    // Each name takes 10 characters with its blank, 300 in all. The 255 that fit are 25 names and
    // "Autho" of the 26th.
    expected += name + " ";
  }
  load(cif);
  read(2);
  EXPECT_EQ(capture.current().authors.view(), expected.substr(0, 255));
  // The text that did not fit must not have run over into another buffer.
  EXPECT_TRUE(capture.current().journal_name.is_blank());
  EXPECT_TRUE(capture.previous().journal_name.is_blank());
}

// What a block ends with is the next block's previous values; a new CIF
// starts with nothing on either side.
TEST_F(BibliographyCaptureTest, NextBlockAndNextCif) {
  // All three values are quoted on the line of their name, so none is copied to the previous
  // values by its capture; what previous() holds below comes from start_next_block().
  load("_journal_name_full 'J'\n_publ_section_title 'T'\n_publ_author_name 'A'\n");
  read(1);
  read(2);
  read(3);
  capture.start_next_block();
  EXPECT_TRUE(capture.current().journal_name.is_blank());
  EXPECT_TRUE(capture.current().title.is_blank());
  EXPECT_TRUE(capture.current().authors.is_blank());
  EXPECT_EQ(capture.previous().journal_name.trimmed(), "J");
  EXPECT_EQ(capture.previous().title.trimmed(), "T");
  EXPECT_EQ(capture.previous().authors.trimmed(), "A");
  capture.start_cif();
  EXPECT_TRUE(capture.previous().journal_name.is_blank());
  EXPECT_TRUE(capture.previous().title.is_blank());
  EXPECT_TRUE(capture.previous().authors.is_blank());
}

// A line that begins with the title's data name, handed out as part of a
// text field, is echoed to the summary file after " 4 ", all 80 columns.
TEST_F(BibliographyCaptureTest, TitleLineInsideATextFieldGoesToTheSummary) {
  reader.open_text_("1234567.cif",
                    "data_x\n_publ_section_references\n;\n_publ_section_title stands here\n;\n");
  // This goes through next_block_() and get_char_() instead of load() and read(), because the echo
  // belongs to lines handed out as text. A text field is delivered line by line, and the second
  // get_char_() call delivers the one that begins with the title's name.
  ASSERT_TRUE(reader.next_block_());
  FixedText<80> text;
  ASSERT_TRUE(reader.get_char_("_publ_section_references", text));
  ASSERT_TRUE(reader.text_continues());
  ASSERT_TRUE(reader.get_char_("_publ_section_references", text));
  EXPECT_EQ(summary.str(), " 4 " + padded<80>("_publ_section_title stands here") + "\r\n");
  EXPECT_EQ(console.str(), "");
}

// Corpus 3000001: the journal name stands quoted on the line after its
// name, so that line is taken as the opening of a text field that runs to
// the next ";" line; and a double quote closes an author's name opened by an
// apostrophe ('Sch\"afer, ...' gives Sch\).
TEST(BibliographyCaptureCorpus, Cif3000001) {
  const std::filesystem::path dir = CIFSUM_SHARED_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "3000001.cif")) {
    GTEST_SKIP() << "no shared corpus at " << dir << " (3000001.cif)";
  }
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
  BibliographyCapture capture(summary);
  // The reader gets the corpus directory here, which the fixture's reader does not have; hence a
  // plain TEST with its own objects.
  CifReader reader(Sinks{console, error_log}, dir, &capture);
  ASSERT_TRUE(reader.open_("3000001.cif"));
  // The buffers are blanked before next_block_(), whose pass over the block's lines runs the
  // captures. Blanking them afterwards would lose the captured text.
  capture.start_cif();
  capture.start_next_block();
  ASSERT_TRUE(reader.next_block_());
  EXPECT_EQ(
      capture.current().journal_name.trimmed(),
      "_journal_page_first              2225 _journal_page_last               2231 "
      "_journal_year                    2006 _chemical_formula_sum            'C42 H26 N4 * C7 H7' "
      "_chemical_formula_weight         677.79 _chemical_name_systematic");
  EXPECT_EQ(capture.current().authors.trimmed(),
            "Sch\\ G\\ Presselt, Martin Schmitt, Michael Popp, J\\ Henry, William "
            "Vos, Johannes G. Rau, Sven");
}

}  // namespace
}  // namespace cifsum::testing
