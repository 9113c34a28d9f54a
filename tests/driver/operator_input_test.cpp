/*
 * Checks the operator input readers against tables of typed text and expected results, with no
 * tool run or files. The first number is parsed from a string by column, while the count and reply
 * lines are taken from a stream. An empty optional means no usable number or, for a reply line,
 * the end of input.
 */
#include "driver/operator_input.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace cifsum {
namespace {

// Only the first seven characters count, blanks among them: "1234 567" is cut to "1234 56" and
// gives 123456. All blank gives 0, but a tab is no blank and fails.
TEST(OperatorInput, FirstNumberReadsSevenColumnsWithBlanksIgnored) {
  struct Case {
    const char* line;
    std::optional<long long> expected;
  };
  const Case cases[] = {
      {"1234567", 1234567},
      {"12345678", 1234567},
      {"", 0},
      {"       ", 0},
      {"1234 567", 123456},
      {" 1234567", 123456},
      {"+123456", 123456},
      {"-123456", -123456},
      {"12a4567", {}},
      {"-", {}},
      {"1234567abc", 1234567},
      {"\t1234567", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_first_number(c.line).value, c.expected) << '"' << c.line << '"';
  }
}

// Comma and slash end an item, so "3,4" gives 3 while "3x" fails. Values must fit 32 signed bits.
TEST(OperatorInput, CountIsTheFirstItemOfTheFirstNonBlankLine) {
  struct Case {
    const char* input;
    std::optional<long long> expected;
    InputProblem problem;
  };
  const Case cases[] = {
      {"3\n", 3, {}},
      {"  \t 3\n", 3, {}},
      {"\n\n   \n12\n", 12, {}},
      {"3 4\n", 3, {}},
      {"3,4\n", 3, {}},
      {"3/\n", 3, {}},
      {"-1\n", -1, {}},
      {"+7\r\n", 7, {}},
      {"7", 7, {}},
      {"x\n", {}, InputProblem::kNotAnInteger},
      {"3x\n", {}, InputProblem::kNotAnInteger},
      {",\n", {}, InputProblem::kNotAnInteger},
      {"99999999999\n", {}, InputProblem::kNotAnInteger},
      {"2147483647\n", 2147483647, {}},
      {"2147483648\n", {}, InputProblem::kNotAnInteger},
      {"-2147483648\n", -2147483648LL, {}},
      {"-2147483649\n", {}, InputProblem::kNotAnInteger},
      {"", {}, InputProblem::kEndOfInput},
      {"\n  \n", {}, InputProblem::kEndOfInput},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    const IntegerReply reply = read_count(in);
    EXPECT_EQ(reply.value, c.expected) << '"' << c.input << '"';
    // In rows with a value, the problem is only a filler.
    if (!c.expected) {
      EXPECT_EQ(reply.problem, c.problem) << '"' << c.input << '"';
    }
  }
}

TEST(OperatorInput, ReplyLineDropsCarriageReturnAndReportsEnd) {
  std::istringstream in("n\r\n\nlast");
  EXPECT_EQ(read_reply_line(in), "n");
  // An empty line is a reply, distinct from the end.
  EXPECT_EQ(read_reply_line(in), "");
  EXPECT_EQ(read_reply_line(in), "last");
  EXPECT_EQ(read_reply_line(in), std::nullopt);
}

}  // namespace
}  // namespace cifsum
