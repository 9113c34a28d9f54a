// The column masks against a plain walk over the characters.
#include "cif/line_masks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace cifsum {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t'; }
bool is_special(char c) { return c == '_' || c == '#' || c == '\'' || c == '"'; }

TEST(LineMasks, AgreeWithAWalkOverTheColumns) {
  std::mt19937 random(7);
  // Mostly blanks, tabs and the special characters, so that every bit
  // pattern near the word boundaries turns up.
  const char alphabet[] = {' ', ' ', ' ', '\t', '_',  '#',    '\'',
                           '"', 'a', '1', '.',  '\0', '\xff', ';'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<int> pick_length(0, kLineWidth);
  std::array<char, kLineWidth> bytes{};
  for (int round = 0; round < 20000; ++round) {
    for (char& c : bytes) c = alphabet[pick(random)];
    // Past its length a line reads as blanks, whatever the bytes there.
    const int length = round % 4 == 0 ? kLineWidth : pick_length(random);
    std::array<char, kLineWidth> record = bytes;
    for (int i = length; i < kLineWidth; ++i) record[static_cast<std::size_t>(i)] = ' ';
    const LineClasses classes = line_classes(bytes.data(), length);
    ASSERT_EQ(classes.white, raw_white_columns(record.data()));
    int last_ink = -1;
    for (int i = 0; i < kLineWidth; ++i) {
      const Bits128 bit = Bits128{1} << i;
      ASSERT_EQ((classes.white & bit) != 0, is_white(record[static_cast<std::size_t>(i)])) << i;
      ASSERT_EQ((classes.special & bit) != 0, is_special(record[static_cast<std::size_t>(i)])) << i;
      if (!is_white(record[static_cast<std::size_t>(i)])) last_ink = i;
    }
    ASSERT_EQ(classes.white & kPastTheLine, kPastTheLine);
    ASSERT_EQ(classes.last_ink, last_ink);
    for (int from = -1; from <= kLineWidth + 2; ++from) {
      int ink = -1;
      for (int i = from < 0 ? 0 : from; i < kLineWidth; ++i) {
        if (!is_white(record[static_cast<std::size_t>(i)])) {
          ink = i;
          break;
        }
      }
      ASSERT_EQ(first_ink(classes.white, from), ink) << from;
      if (from < 0 || from > kLineWidth) continue;
      int white = kLineWidth;
      for (int i = from; i < kLineWidth; ++i) {
        if (is_white(record[static_cast<std::size_t>(i)])) {
          white = i;
          break;
        }
      }
      ASSERT_EQ(first_white(classes.white, from), white) << from;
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

}  // namespace
}  // namespace cifsum
