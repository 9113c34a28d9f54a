// The token scanner: data names, values, quoted strings, text-field
// openings and the data_/loop_ keywords, one token per call.
#include <cstring>

#include "cif/cif_reader.hpp"
#include "cif/number_conversion.hpp"
#include "cif/reader_messages.hpp"

namespace cifsum {
namespace {

constexpr char kTab = '\t';

bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

}  // namespace

void CifReader::scan_token_() {
  ReaderState& s = state_;
  const char* line = s.line_buffer.data();
  int start = 0;
  for (;;) {
    ++s.column_pointer;
    // Past the stored characters the line holds only padding blanks.
    if (s.column_pointer <= s.line_length) {
      const char c = line[s.column_pointer - 1];
      if (c == ' ' || c == kTab) continue;
      if (c != '#') {
        start = s.column_pointer;
        break;
      }
    }
    // Next line: the rest of this one is blank or a comment.
    s.token_type = TokenType::kFini;
    if (!read_line_()) return;
    if (s.line_buffer[0] == ';') {
      s.token_type = TokenType::kText;
      s.column_pointer = kLineWidth + 1;
      s.token_length = kLineWidth;
      return;
    }
    // Column 1 of the new line is examined next.
    s.column_pointer = 0;
  }

  const char first = line[start - 1];
  int end = 0;  // column of the blank, tab or closing quote ending the token, or 81
  if (first == '\'' || first == '"') {
    start = ++s.column_pointer;
    end = start;
    while (end <= kLineWidth && line[end - 1] != first) ++end;
    if (end > kLineWidth) {
      report_error_(reader_messages::kQuoteNotClosed);
      end = kLineWidth + 1;
    }
    s.token_type = TokenType::kChar;
  } else {
    if (first == '_') {
      s.token_type = TokenType::kName;
    } else if (is_number_start(first)) {
      s.token_type = TokenType::kNumber;
    } else {
      s.token_type = TokenType::kChar;
    }
    end = start;
    // Ends at the first blank or tab; a token that runs to the end of the
    // stored text ends on the padding blank after it, or at column 81.
    while (end <= s.line_length && line[end - 1] != ' ' && line[end - 1] != kTab) ++end;
  }

  s.token_length = end - start;
  if (s.token_length > 0) {
    std::memcpy(s.token.data(), line + start - 1, static_cast<std::size_t>(s.token_length));
  }
  s.column_pointer = end;
  if (s.token_type == TokenType::kChar && s.token_length >= 5) {
    if (std::memcmp(s.token.data(), "data_", 5) == 0) {
      s.token_type = TokenType::kData;
    } else if (std::memcmp(s.token.data(), "loop_", 5) == 0) {
      s.token_type = TokenType::kLoop;
    }
  }
}

void CifReader::convert_number_() {
  const ConvertedNumber number =
      convert_number(std::string_view(state_.token.data(), static_cast<std::size_t>(state_.token_length)));
  state_.numeric_value = number.value;
  state_.uncertainty = number.uncertainty;
  state_.token_type = number.is_number ? TokenType::kNumber : TokenType::kChar;
}

}  // namespace cifsum
