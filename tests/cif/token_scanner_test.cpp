/*
 * Drives the reader's token scanner straight over small CIF texts, with no block opened first, and
 * checks the tokens it cuts and the state it leaves behind. Each case loads its text with
 * load_for_scan, which opens every line to the scan, and then either drains it through scan_all or
 * steps scan_token_ by hand and looks at state() after each step. The one reader of the fixture
 * serves all cases of a test, so loading has to restart the scan, while console and log text piles
 * up until clear_streams. Lines are 80 columns wide here, so pointer 81 means the line is used up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"

namespace cifsum::testing {
namespace {

using TokenScannerTest = ReaderFixture;

TEST_F(TokenScannerTest, CutsLinesIntoTokens) {
  struct Case {
    const char* what;
    // A std::string rather than a C string, because one case holds a NUL byte and gives its
    // length, 9, explicitly.
    std::string cif;
    std::vector<std::string> tokens;
  };
  // The type comes from the first character and not from whether the token converts: 1.5E-3 scans
  // as "numb" although convert_number rejects it, and a lone "." is "numb" while "?" is "char".
  const Case cases[] = {
      {"name and number", "_cell_length_a 5.4310(2)\n", {"name:_cell_length_a", "numb:5.4310(2)"}},
      {"blanks and tabs separate", "\t_a\t\tx  y\t\n", {"name:_a", "char:x", "char:y"}},
      {"blank, tab-only and comment lines give nothing",
       "  \t \n# comment 'x\n   # more\nabc\n",
       {"char:abc"}},
      {"comment after a token", "abc # rest 'of line\nd\n", {"char:abc", "char:d"}},
      {"# inside a token is no comment", "abc#def\n", {"char:abc#def"}},
      {"quote inside an unquoted token", "l'oxyde\n", {"char:l'oxyde"}},
      {"doubled quote has no meaning", "'it''s'\n", {"char:it", "char:s"}},
      {"quoted string between tokens", "a 'b' c\n", {"char:a", "char:b", "char:c"}},
      {"closing quote followed by text", "'ab'cd\n", {"char:ab", "char:cd"}},
      {"only the same quote closes", "'a\"b' \"c'd\"\n", {"char:a\"b", "char:c'd"}},
      {"blanks inside quotes", "' x  y '\n", {"char: x  y "}},
      {"empty quoted string", "'' x\n", {"char:", "char:x"}},
      {"first character decides the type",
       "+1 -2 .5 1.5E-3 ? . _ 9abc\n",
       {"numb:+1", "numb:-2", "numb:.5", "numb:1.5E-3", "char:?", "numb:.", "name:_", "numb:9abc"}},
      {"data_ and loop_ are case-sensitive",
       "data_x DATA_x Loop_ loop_ loop_abc data_\n",
       {"data:data_x", "char:DATA_x", "char:Loop_", "loop:loop_", "loop:loop_abc", "data:data_"}},
      {"quoted keywords count, short tokens do not",
       "'data_x' \"loop_\" data_ da 'data'\n",
       {"data:data_x", "loop:loop_", "data:data_", "char:da", "char:data"}},
      {"keyword test looks at the token only", "data_\nx\n", {"data:data_", "char:x"}},
      {"text field opens at column 1 of a new line",
       ";abc\nline\n;\nz\n",
       {"text@1", "char:line", "text@3", "char:z"}},
      {"semicolon elsewhere is ordinary", "a ;b\n ;c\n", {"char:a", "char:;b", "char:;c"}},
      {"NUL and non-ASCII bytes are ordinary",
       std::string("\xc3\xa9t\xe9 a\0b\n", 9),
       {"char:\xc3\xa9t\xe9", std::string("char:a\0b", 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.cif);
    // The scan has to run before the console is checked, since messages are written while tokens
    // are cut.
    EXPECT_EQ(scan_all(reader), c.tokens);
    EXPECT_EQ(console.str(), "");
  }
}

// The second scan meets ";" in column 1 and takes the whole line as the token: length 80, pointer
// 81. The text stays in the line buffer, and the token buffer still begins with "abcdef" from the
// first scan, so the length does not describe what that buffer holds.
TEST_F(TokenScannerTest, TextFieldLeavesPointerAt81AndTokenBufferAlone) {
  load_for_scan("abcdef\n;opening\n");
  reader.scan_token_();
  reader.scan_token_();
  const ReaderState& s = reader.state();
  EXPECT_EQ(s.token_type, TokenType::kText);
  EXPECT_EQ(s.column_pointer, 81);
  EXPECT_EQ(s.token_length, 80);
  EXPECT_EQ(s.current_line, 2);
  EXPECT_EQ(s.line_buffer.trimmed(), ";opening");
  EXPECT_EQ(s.token.view().substr(0, 6), "abcdef");
}

TEST_F(TokenScannerTest, ColumnOneOfARescannedLineOpensNoTextField) {
  load_for_scan("a\n;x y\n");
  reader.rescan_from_(2, 0);
  EXPECT_EQ(scan_all(reader), (std::vector<std::string>{"char:;x", "char:y"}));
}

TEST_F(TokenScannerTest, ColumnPointerAfterEachKindOfToken) {
  struct Case {
    const char* what;
    std::string line;
    int length;
    int pointer;  // the blank, tab or closing quote that ended the token, or 81
  };
  // Columns count from 1. In "  'xyz' q" the quotes stand in columns 3 and 7, so the pointer rests
  // on 7 and the length, 3, leaves both out.
  const Case cases[] = {
      {"unquoted, ended by a blank", "  abc def", 3, 6},
      {"unquoted, ended by a tab", "abc\tdef", 3, 4},
      {"quoted, pointer on the closing quote", "  'xyz' q", 3, 7},
      {"unquoted to the end of a short line", "ab", 2, 3},
      {"unquoted through column 80", std::string(76, ' ') + "abcdefgh", 4, 81},
      {"quoted, closed in column 80", std::string(75, ' ') + "'abc'", 3, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.line + "\nnext\n");
    reader.scan_token_();
    EXPECT_EQ(reader.state().token_length, c.length);
    EXPECT_EQ(reader.state().column_pointer, c.pointer);
    // The following line must not be read early, even when the token used up its own line.
    EXPECT_EQ(reader.state().current_line, 1);
  }
}

TEST_F(TokenScannerTest, TokenReachingColumn80EndsThere) {
  // The four letters in columns 77 to 80 are kept; "efgh" lies past the width and neither joins
  // the token nor starts another.
  load_for_scan(std::string(76, ' ') + "abcdefgh\nnext\n");
  EXPECT_EQ(scan_all(reader), (std::vector<std::string>{"char:abcd", "char:next"}));
}

TEST_F(TokenScannerTest, QuotedStringNotClosed) {
  struct Case {
    const char* what;
    std::string cif;
    std::vector<std::string> tokens;
    int error_line;
  };
  // The padded width is 80 less the column of the opening quote: column 4 gives 76 characters,
  // column 1 gives 79, and column 80 gives an empty token.
  const Case cases[] = {
      // The token runs through column 80, padding blanks included.
      {"rest of the line is the token",
       "_a 'abc def\n_b 1\n",
       {"name:_a", "char:" + padded<76>("abc def"), "name:_b", "numb:1"},
       1},
      {"other quote does not close", "x\n\"it's\n", {"char:x", "char:" + padded<79>("it's")}, 2},
      {"quote in column 80", std::string(79, ' ') + "'\nz\n", {"char:", "char:z"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reports one error, so without this the exact comparison would also see the
    // messages of the cases before.
    clear_streams();
    load_for_scan(c.cif);
    EXPECT_EQ(scan_all(reader), c.tokens);
    // The block name is empty because no data_ line has been read, and the line is the one where
    // the quote opened.
    EXPECT_EQ(console.str(), console_error("", c.error_line, "Quoted string not closed"));
    EXPECT_EQ(error_log.str(), log_error("Quoted string not closed"));
  }
}

TEST_F(TokenScannerTest, FiniKeepsTheLastToken) {
  load_for_scan("last\n\n# end\n");
  reader.scan_token_();
  reader.scan_token_();
  const ReaderState& s = reader.state();
  EXPECT_EQ(s.token_type, TokenType::kFini);
  EXPECT_EQ(s.token_length, 4);
  EXPECT_EQ(s.token.view().substr(0, 4), "last");
  EXPECT_EQ(s.line_buffer.trimmed(), "# end");
}

// Where the column pointer stands when no line is left: the scan walks
// the blanks after a short line's text through column 80 (the values of a
// loop that runs past the end of its block are taken from there), or stops
// on the "#" of a comment; each further scan of a blank rest moves it one on.
TEST_F(TokenScannerTest, ColumnPointerWhenNoLineIsLeft) {
  struct Case {
    const char* what;
    std::string cif;
    std::vector<int> pointers;  // after the first token, then after each "fini"
  };
  const Case cases[] = {
      {"short line", "ab\n", {3, 81, 82, 83}},
      {"blank line after the token", "ab\n   \n", {3, 81, 82}},
      {"comment after the token", "ab  # note\n", {3, 5}},
      {"token through column 80", std::string(77, ' ') + "xyz\n", {81, 82, 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.cif);
    // The length of the pointer list sets how many scans are made; after the first, each one must
    // report the end again.
    for (std::size_t i = 0; i < c.pointers.size(); ++i) {
      reader.scan_token_();
      EXPECT_EQ(type_word(reader.state().token_type), i == 0 ? "char" : "fini") << i;
      EXPECT_EQ(reader.state().column_pointer, c.pointers[i]) << i;
    }
  }
}

}  // namespace
}  // namespace cifsum::testing
