// The column masks, value counts and plain-line marks that the line store makes in its
// one pass over a CIF, against a plain walk over the characters of each line.
#include "cif/line_masks.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cif/line_store.hpp"

namespace cifsum {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t'; }
bool is_special(char c) { return c == '_' || c == '#' || c == '\'' || c == '"'; }

// The masks of a line of at most 127 characters: its blanks and tabs, and
// every column past its text.
Bits128 walked_white(std::string_view line) {
  Bits128 white = 0;
  for (int i = 0; i < 128; ++i) {
    if (i >= static_cast<int>(line.size()) || is_white(line[static_cast<std::size_t>(i)]))
      white |= Bits128{1} << i;
  }
  return white;
}

// No token of the line begins with _ # ' " or has one as its fifth
// character, and column 1 is not ";".
bool walked_plain(std::string_view line) {
  if (!line.empty() && line[0] == ';') return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (is_white(line[i]) || (i > 0 && !is_white(line[i - 1]))) continue;
    if (is_special(line[i])) return false;
    // The fifth character of the token.
    std::size_t k = i + 1;
    while (k < line.size() && k < i + 5 && !is_white(line[k])) ++k;
    if (k == i + 5 && is_special(line[i + 4])) return false;
  }
  return true;
}

int walked_token_count(std::string_view line) {
  int tokens = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!is_white(line[i]) && (i == 0 || is_white(line[i - 1]))) ++tokens;
  }
  return tokens;
}

// A file of random lines: mostly short, some longer than 80 columns so that
// their cut falls anywhere in a 64-byte block (and, with wide lines, on
// both sides of the masks' 127 columns); CR LF, lone CR and a last line
// without a line feed among them.
std::string random_file(std::mt19937& random) {
  const char alphabet[] = {' ', ' ', ' ', '\t', '_',    '#',  '\'', '"', 'a',
                           '1', '.', ';', '\0', '\xff', '\r', 'd',  'l'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> short_length(0, 40);
  std::uniform_int_distribution<int> long_length(70, 200);
  std::string file;
  const int lines = std::uniform_int_distribution<int>(0, 60)(random);
  for (int n = 0; n < lines; ++n) {
    const int length = random() % 5 == 0 ? long_length(random) : short_length(random);
    for (int i = 0; i < length; ++i) file += alphabet[pick(random)];
    if (n + 1 < lines || random() % 2 == 0) file += random() % 4 == 0 ? "\r\n" : "\n";
  }
  return file;
}

// With wide lines the masks hold lines of up to 127 characters; a longer
// line has none and is never taken as plain.
TEST(LineStoreMasks, AgreeWithAWalkOverEachLine) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide lines" : "lines of 80");
    std::mt19937 random(7);
    LineStore store(wide);  // one store for all files, as a run keeps it
    int long_lines = 0;
    for (int round = 0; round < 3000; ++round) {
      const std::string file = random_file(random);
      store.clear();
      file.copy(store.room(file.size()), file.size());
      store.commit(file.size());
      store.finish();
      for (int n = 1; n <= store.line_count(); ++n) {
        const std::string_view line = store.line(n);
        ASSERT_LE(line.size(), wide ? 2048U : 80U);
        if (line.size() > kMaskColumns) {
          ++long_lines;
          ASSERT_FALSE(store.holds_plain_values(n)) << "file " << round << " line " << n;
          ASSERT_EQ(store.value_count(n), 0);
          continue;
        }
        ASSERT_EQ(store.white_columns(n), walked_white(line)) << "file " << round << " line " << n;
        ASSERT_EQ(store.holds_plain_values(n), walked_plain(line))
            << "file " << round << " line " << n << " [" << line << "]";
        ASSERT_EQ(store.value_count(n), walked_plain(line) ? walked_token_count(line) : 0)
            << "file " << round << " line " << n;
        ASSERT_EQ(line_classes(store.record(n), store.length(n)).white, walked_white(line));
      }
    }
    EXPECT_EQ(long_lines > 0, wide);
  }
}

// Over lines of 80 columns, and of up to the 127 of wide lines, whose
// padding is white.
TEST(LineMasks, FirstInkAndFirstWhiteAgreeWithAWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    // Mostly white or mostly ink, so that every pattern near the word
    // boundary turns up.
    const unsigned density = 1 + random() % 7;
    const int columns = round % 2 == 0 ? kLineWidth : static_cast<int>(random() % 128);
    Bits128 white = padding_columns(columns);
    for (int i = 0; i < columns; ++i) {
      if (random() % 8 < density) white |= Bits128{1} << i;
    }
    const LineClasses classes(white);
    int last_ink = -1;
    for (int i = 0; i < columns; ++i) {
      if ((white >> i & 1) == 0) last_ink = i;
    }
    ASSERT_EQ(classes.last_ink, last_ink);
    for (int from = -1; from <= kWideLineWidth + 2; from += from < 130 ? 1 : 500) {
      int ink = -1;
      for (int i = from < 0 ? 0 : from; i < columns && ink < 0; ++i) {
        if ((white >> i & 1) == 0) ink = i;
      }
      ASSERT_EQ(first_ink(white, from), ink) << from;
      if (from < 0 || from > columns) continue;
      int next_white = columns;
      for (int i = from; i < columns && next_white == columns; ++i) {
        if ((white >> i & 1) != 0) next_white = i;
      }
      ASSERT_EQ(first_white(white, from), next_white) << from;
    }
  }
}

TEST(LineMasks, BitCountAndEnds) {
  EXPECT_EQ(bit_count(Bits128{0}), 0);
  EXPECT_EQ(bit_count(~Bits128{0}), 128);
  EXPECT_EQ(bit_count(std::uint64_t{0x8000000000000001}), 2);
  EXPECT_EQ(lowest_bit(Bits128{1} << 70), 70);
  EXPECT_EQ(highest_bit(Bits128{1} << 70 | 1), 70);
  EXPECT_EQ(highest_bit(Bits128{1} << 63), 63);
}

// 128 bits of a table from any bit of its first word, against the bits
// picked one by one.
TEST(LineMasks, BitsFromAnyStartingBit) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 50; ++round) {
    const std::uint64_t words[3] = {random(), random(), random()};
    for (int bit = 0; bit < 64; ++bit) {
      Bits128 expected = 0;
      for (int i = 0; i < 128; ++i) {
        const int at = bit + i;
        if ((words[at / 64] >> (at % 64) & 1) != 0) expected |= Bits128{1} << i;
      }
      ASSERT_TRUE(bits_from(words, bit) == expected) << "bit " << bit;
    }
  }
}

}  // namespace
}  // namespace cifsum
