/*
 * Checks a text of fixed capacity that stays padded with blanks, and the helpers that measure
 * trailing blanks and change letter case. Hand-picked cases state the rules at the edges; two
 * sweeps then compare the helpers with plain character loops over many lengths, so a slip in a
 * step of several bytes shows up.
 */
#include "common/fixed_text.hpp"
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cifsum {
namespace {

TEST(FixedText, AssignPadsOrCuts) {
  FixedText<8> label;
  EXPECT_EQ(label.view(), "        ");
  label = "C1";
  EXPECT_EQ(label.view(), "C1      ");
  EXPECT_EQ(label.length(), 2);
  label = "ABCDEFGHIJ";
  EXPECT_EQ(label.view(), "ABCDEFGH");
  // Leading blanks count and trailing ones do not. The E to H of the longer text before must be
  // gone too, or trimmed() would show them.
  label = "  x ";
  EXPECT_EQ(label.trimmed(), "  x");
  EXPECT_EQ(label.length(), 3);
}

TEST(FixedText, PutDropsWhatFallsPastTheEnd) {
  FixedText<5> text("abcde");
  // Positions count from 0: from 3 only X and Y fit in five characters.
  text.put(3, "XYZ");
  EXPECT_EQ(text.view(), "abcXY");
  // 5 is one past the last character, the first position where nothing can be stored.
  text.put(5, "Q");
  text.put(99, "Q");
  EXPECT_EQ(text.view(), "abcXY");
}

TEST(TextHelpers, LastNonblank) {
  struct Case {
    std::string text;
    int length;
    int expected;
  };
  // A negative length counts as 0, and one past the text is cut to its size: 99 for "abc" gives 3.
  const Case cases[] = {
      {"", 0, 0},    {"   ", 3, 0},  {"ab  ", 4, 2}, {"ab  ", 1, 1}, {"a b", 3, 3},
      {"abc", 0, 0}, {"abc", -4, 0}, {"abc", 99, 3}, {"\t ", 2, 1},  // only the blank counts as
                                                                     // blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_nonblank(c.text, c.length), c.expected) << '"' << c.text << "\" " << c.length;
  }
}

// The scan steps over blanks many at a time: the last character that is
// not a blank must be found wherever it stands, whatever the length.
TEST(TextHelpers, TrailingBlanksAgreeWithACharacterWalk) {
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t last = 0; last <= size; ++last) {  // last == size: all blanks
      for (const char mark : {'x', '\t', '\0'}) {
        std::string text(size, ' ');
        if (last < size) text[last] = mark;
        if (last >= 3 && last < size) text[last - 3] = 'y';  // ink before the last too
        // Drops one blank at a time: with size 10 and last 6 it ends at 7.
        std::size_t expected = size;
        while (expected > 0 && text[expected - 1] == ' ') --expected;
        ASSERT_EQ(length_without_trailing_blanks(text.data(), size), expected)
            << "size " << size << ", last " << last;
      }
    }
  }
}

TEST(TextHelpers, CaseConversionTouchesOnlyLettersWithinLength) {
  std::string text = "ab-Cd9zZ";
  upper_case(text.data(), 5);
  EXPECT_EQ(text, "AB-CD9zZ");
  lower_case(text.data(), 8);
  EXPECT_EQ(text, "ab-cd9zz");
  upper_case(text.data(), 0);
  EXPECT_EQ(text, "ab-cd9zz");
  // These bytes must pass unchanged: '@' and '[' stand just outside A to Z, '`' and '{' just
  // outside a to z, and the first two are above 0x7F.
  std::string bytes = "\xc3\xa9[`{@";
  upper_case(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(bytes, "\xc3\xa9[`{@");
}

// Every byte value, at every length around the 8- and 16-byte steps.
TEST(TextHelpers, CaseConversionAgreesWithACharacterWalkAtEveryLength) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (int length = 0; length <= 40; ++length) {
    for (std::size_t from = 0; from + 40 <= all.size(); from += 7) {
      std::string upper = all.substr(from, 40);
      std::string lower = upper;
      std::string upper_walked = upper;
      std::string lower_walked = upper;
      // Only the first length bytes are converted here, while the comparison covers all 40, so a
      // write past the length fails too.
      for (int i = 0; i < length; ++i) {
        char& u = upper_walked[static_cast<std::size_t>(i)];
        char& l = lower_walked[static_cast<std::size_t>(i)];
        if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
        if (l >= 'A' && l <= 'Z') l = static_cast<char>(l - 'A' + 'a');
      }
      upper_case(upper.data(), length);
      lower_case(lower.data(), length);
      ASSERT_EQ(upper, upper_walked) << "length " << length << " from byte " << from;
      ASSERT_EQ(lower, lower_walked) << "length " << length << " from byte " << from;
    }
  }
}

}  // namespace
}  // namespace cifsum
