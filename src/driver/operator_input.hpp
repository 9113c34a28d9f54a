// Reading the operator's replies.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace cifsum {

// Why a reply could not be taken.
enum class InputProblem { kEndOfInput, kNotAnInteger };

struct IntegerReply {
  std::optional<long long> value;  // set when the reply was read
  InputProblem problem = InputProblem::kEndOfInput;
};

// An optional sign and digits, nothing else, within the 32-bit signed range.
std::optional<long long> parse_signed_digits(std::string_view text);

// The first number: the first seven characters of one line, blanks
// ignored; an empty field is 0; otherwise an optional sign and digits.
IntegerReply parse_first_number(std::string_view line);
IntegerReply read_first_number(std::istream& in);

// The count: the first item of the first line that is not blank, an
// optional sign and digits ended by a blank, tab, comma, slash or the end
// of the line. It must fit a 32-bit integer.
IntegerReply read_count(std::istream& in);

// One line without its line end (a carriage return before it is dropped);
// nothing at the end of input.
std::optional<std::string> read_reply_line(std::istream& in);

}  // namespace cifsum
