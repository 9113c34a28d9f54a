// The reader with wide lines: lines kept up to 2048 characters. Lines of up
// to 127 characters are scanned from their column masks, longer ones
// character by character; both must follow the same rules at width 2048.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"
#include "cif/reader_messages.hpp"

namespace cifsum::testing {
namespace {

using WideLinesTest = WideReaderFixture;

// `n` characters cycling through the letters, so that a cut shows where
// it falls.
std::string letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST_F(WideLinesTest, StoreCutsAt2048AndNotesTheFirstLineCut) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> lengths;
    int first_cut_line;
  };
  const Case cases[] = {
      {"2048 characters are kept", std::string(2048, 'x') + "\n", {2048}, 0},
      {"3000 characters keep 2048", "a\n" + std::string(3000, 'x') + "\nb\n", {1, 2048, 1}, 2},
      {"CR LF after 2048 characters is no cut", std::string(2048, 'x') + "\r\n", {2048}, 0},
      {"2049 characters before CR LF", std::string(2049, 'x') + "\r\n", {2048}, 1},
      {"only the first cut is noted",
       "a\n" + std::string(2100, 'x') + "\n" + std::string(2049, 'y') + "\n",
       {1, 2048, 2048},
       2},
      {"a last line without a line feed", "a\n" + std::string(2049, 'z'), {1, 2048}, 2},
      {"lines between 81 and 2048 are whole", "_a " + std::string(200, 'q') + "\n", {203}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.bytes);
    std::vector<int> lengths;
    for (int n = 1; n <= reader.store().line_count(); ++n)
      lengths.push_back(reader.store().length(n));
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(reader.store().first_cut_line(), c.first_cut_line);
  }
}

// Each case runs on a line of 100 characters (within the masks) and of 300
// (character by character) where it can.
TEST_F(WideLinesTest, ScannerFollowsTheRulesAtWidth2048) {
  struct Case {
    const char* what;
    std::string cif;
    std::vector<std::string> tokens;
    int not_closed_line = 0;  // the line of a "Quoted string not closed", 0 for none
  };
  const std::string s100 = letters(100);
  const std::string s300 = letters(300);
  const Case cases[] = {
      {"quote closing after column 80",
       "_a '" + s100 + "'\n_b 1\n",
       {"name:_a", "char:" + s100, "name:_b", "numb:1"}},
      {"quote closing after column 128",
       "_a \"" + s300 + "\" z\n",
       {"name:_a", "char:" + s300, "char:z"}},
      {"unquoted token longer than 80", s100 + "\n", {"char:" + s100}},
      {"unquoted token longer than 128", "1" + s300 + " x\n", {"numb:1" + s300, "char:x"}},
      {"tokens after column 128",
       std::string(130, ' ') + "_n 'q r' 5 # rest\n",
       {"name:_n", "char:q r", "numb:5"}},
      {"a comment after column 80 ends the line",
       "x" + std::string(90, ' ') + "# 'no quote\ny\n",
       {"char:x", "char:y"}},
      {"data_ and loop_ on a long line",
       std::string(200, ' ') + "loop_ data_z\n",
       {"loop:loop_", "data:data_z"}},
      {"a text field opens on a long line",
       ";" + s300 + "\nline\n;\n",
       {"text@1", "char:line", "text@3"}},
      {"a line of 3000 characters is cut at 2048",
       "_a " + std::string(2997, 'x') + "\n_b 1\n",
       {"name:_a", "char:" + std::string(2045, 'x'), "name:_b", "numb:1"}},
      // The rest of the line, to its width, is the token.
      {"quote left open on a line of 100",
       "_a '" + s100 + "\n_b 1\n",
       {"name:_a", "char:" + s100 + std::string(2048 - 104, ' '), "name:_b", "numb:1"},
       1},
      {"quote left open on a line of 300",
       "_a '" + s300 + "\n",
       {"name:_a", "char:" + s300 + std::string(2048 - 304, ' ')},
       1},
      {"opening quote in column 2048",
       std::string(2047, ' ') + "'" + s100 + "\nz\n",
       {"char:", "char:z"},
       1},
      // A line of at most 80 characters is read as without wide lines.
      {"quote left open on a short line", "_a 'abc\n", {"name:_a", "char:" + padded<76>("abc")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_streams();
    load_for_scan(c.cif);
    EXPECT_EQ(scan_all(reader), c.tokens);
    const std::string message(reader_messages::kQuoteNotClosed);
    EXPECT_EQ(console.str(),
              c.not_closed_line > 0 ? console_error("", c.not_closed_line, message) : "");
    EXPECT_EQ(error_log.str(), c.not_closed_line > 0 ? log_error(message) : "");
  }
}

// Where the scanner leaves the column pointer on a line longer than 80: at
// the blank, tab or quote that ended the token, past column 2048 at the end
// of the line, a column on after each further scan when no line is left.
TEST_F(WideLinesTest, ColumnPointerOnLongLines) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<int> pointers;  // after the first token, then after each "fini"
  };
  const Case cases[] = {
      {"token ended by a blank after column 80", std::string(95, ' ') + "ab c", {98}},
      {"token to the end of a line of 100", std::string(98, ' ') + "ab", {101, 2049, 2050}},
      {"token to the end of a line of 300", std::string(298, ' ') + "ab", {301, 2049, 2050}},
      {"token through column 2048", std::string(2046, ' ') + "abc", {2049, 2050}},
      {"quote closed in column 2048", std::string(2043, ' ') + "'abc'", {2048, 2049}},
      {"blanks after the token up to 200", "ab" + std::string(198, ' '), {3, 2049}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.line + "\n");
    for (std::size_t i = 0; i < c.pointers.size(); ++i) {
      reader.scan_token_();
      EXPECT_EQ(type_word(reader.state().token_type), i == 0 ? "char" : "fini") << i;
      EXPECT_EQ(reader.state().column_pointer, c.pointers[i]) << i;
    }
  }
}

// A text field's token is as wide as its opening line: 2048 on a long one,
// 80 on one of at most 80 characters, as without wide lines.
TEST_F(WideLinesTest, TextFieldTokenIsAsWideAsItsOpeningLine) {
  struct Case {
    std::string opening;
    int width;
  };
  const Case cases[] = {{";" + letters(150), 2048}, {";short", 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opening.size());
    load_for_scan("x\n" + c.opening + "\n;\n");
    reader.scan_token_();
    reader.scan_token_();
    EXPECT_EQ(reader.state().token_type, TokenType::kText);
    EXPECT_EQ(reader.state().token_length, c.width);
    EXPECT_EQ(reader.state().column_pointer, c.width + 1);
  }
}

class WideLinesItemTest : public WideReaderFixture {
 protected:
  void open_block(std::string_view cif) {
    load(cif);
    ASSERT_TRUE(reader.next_block_());
    clear_streams();
  }
  std::string get(std::string_view name, bool* found = nullptr) {
    FixedText<kWideLineWidth> text;
    const bool was_found = reader.get_char_(name, text);
    if (found != nullptr) *found = was_found;
    return std::string(text.trimmed());
  }
};

// Rows of a loop of 12 names, one row to a line: of 200 characters (read
// character by character), of 100 (from the masks, a line of plain
// values) and of 60, with a value after column 128 in the first.
TEST_F(WideLinesItemTest, LoopRowsLongerThan80) {
  std::vector<std::string> names;
  std::string cif = "data_x\nloop_\n";
  for (int n = 1; n <= 12; ++n) {
    names.push_back("_v" + std::to_string(n));
    cif += names.back() + "\n";
  }
  // Eleven values, then the twelfth at the end of the line.
  const auto row = [](int length, char tag) {
    std::string line;
    for (int n = 1; n <= 11; ++n) line += std::string(1, tag) + std::to_string(n) + " ";
    line.resize(static_cast<std::size_t>(length) - 3, ' ');
    return line + tag + "99";
  };
  cif += row(200, 'a') + "\n" + row(100, 'b') + "\n" + row(60, 'c') + "\n";
  open_block(cif);
  EXPECT_EQ(console.str(), "");
  for (const char tag : {'a', 'b', 'c'}) {
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE(std::string(1, tag) + std::to_string(n));
      const std::string want = std::string(1, tag) + (n == 12 ? "99" : std::to_string(n));
      EXPECT_EQ(get(names[static_cast<std::size_t>(n - 1)]), want);
    }
  }
  EXPECT_FALSE(reader.more_packets());
}

TEST_F(WideLinesItemTest, LongValuesAreDeliveredWhole) {
  const std::string s150 = letters(150);
  const std::string s400 = letters(400);
  open_block("data_x\n_u " + s150 + "\n_q '" + s400 + "'\n_n " + std::string(100, ' ') +
             "12.5(3)\n");
  EXPECT_EQ(get("_u"), s150);
  EXPECT_EQ(get("_q"), s400);
  FixedText<80> short_text;
  EXPECT_TRUE(reader.get_char_("_q", short_text));
  EXPECT_EQ(short_text.view(), s400.substr(0, 80));  // a field keeps its width
  float value = 0.0f;
  float uncertainty = 0.0f;
  EXPECT_TRUE(reader.get_number_("_n", value, uncertainty));
  EXPECT_EQ(value, 12.5f);
  EXPECT_EQ(uncertainty, 0.3f);
}

// Each line of a text field comes whole; the hook hears of each line up to
// its last non-blank character, never shorter than 80 columns.
TEST_F(WideLinesItemTest, TextFieldWithLongLines) {
  const std::string s300 = letters(300);
  const std::string title = "_publ_section_title " + letters(130);
  open_block("data_x\n_t\n;" + letters(90) + "\n" + s300 + "\n" + title + std::string(40, ' ') +
             "\nshort\n" + letters(85) + std::string(20, ' ') + "\n;\n");
  hook.text_lines.clear();
  std::vector<std::string> lines;
  bool found = false;
  lines.push_back(get("_t", &found));
  EXPECT_TRUE(found);
  for (int guard = 0; guard < 10 && reader.text_continues(); ++guard) lines.push_back(get("_t"));
  EXPECT_EQ(lines,
            (std::vector<std::string>{" " + letters(90), s300, title, "short", letters(85)}));
  EXPECT_EQ(hook.text_lines, (std::vector<std::string>{s300, title, padded<80>("short"),
                                                       letters(85), padded<80>(";")}));
}

}  // namespace
}  // namespace cifsum::testing
