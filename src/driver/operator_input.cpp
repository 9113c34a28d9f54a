/*
 * Turns typed replies into numbers, or into the reason they are refused. Both readers take lines
 * from read_reply_line and leave sign, digits and range to parse_signed_digits. They differ on a
 * blank line: the first number takes it as 0, the count reads on.
 */
#include "driver/operator_input.hpp"

#include <climits>

namespace cifsum {
namespace {

constexpr std::size_t kFirstNumberWidth = 7;

}  // namespace

std::optional<long long> parse_signed_digits(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // The limit is on the magnitude, so -2147483648 passes and 2147483648 is refused. Checking it
  // after each digit keeps value from overflowing, however long the text.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = 10 * value + (text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::string> read_reply_line(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

IntegerReply parse_first_number(std::string_view line) {
  std::string digits;
  // Blanks inside the field go too: "12 34 5678" is cut to "12 34 5" and gives 12345.
  for (char c : line.substr(0, kFirstNumberWidth)) {
    if (c != ' ') digits += c;
  }
  if (digits.empty()) return {0, {}};
  if (auto value = parse_signed_digits(digits)) return {*value, {}};
  return {std::nullopt, InputProblem::kNotAnInteger};
}

IntegerReply read_first_number(std::istream& in) {
  const auto line = read_reply_line(in);
  if (!line) return {std::nullopt, InputProblem::kEndOfInput};
  return parse_first_number(*line);
}

IntegerReply read_count(std::istream& in) {
  for (;;) {
    const auto line = read_reply_line(in);
    if (!line) return {std::nullopt, InputProblem::kEndOfInput};
    const std::size_t start = line->find_first_not_of(" \t");
    if (start == std::string::npos) continue;  // the value may stand on a later line
    const std::size_t end = line->find_first_of(" \t,/", start);
    // "12,5" gives 12; ",5" gives an empty item, which is refused as not an integer.
    const std::string_view item = std::string_view(*line).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (auto value = parse_signed_digits(item)) return {*value, {}};
    return {std::nullopt, InputProblem::kNotAnInteger};
  }
}

}  // namespace cifsum
