// The scanner's ways past tokens: lines of plain values entered and counted
// from the line store's marks, and numbers converted from the token buffer.
// The scan of one token is in scanner_steps.hpp.
#include <algorithm>
#include <string_view>

#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"
#include "cif/number_conversion.hpp"

namespace cifsum {

void CifReader::find_columns_apart_() { find_columns_(); }

// Makes the next line, a line of plain values, current as read_line_ and
// the scanner's move to a new line do: it starts with no "_", so it runs no
// capture, and column 1 is examined next.
void CifReader::enter_plain_line_() {
  ReaderState& s = state_;
  const int line = s.current_line + 1;
  s.current_line = line;
  s.held_line = line;
  s.line_buffer.point_to(store_.record(line), store_.length(line));
  s.column_state = ColumnState::kUnknown;
  s.column_pointer = 0;
}

// Inside a loop whose names all have their values, a line of plain values
// only adds to the loop's value count. Such lines, the bulk of most CIFs,
// are counted from the line store's marks instead of token by token; the
// reader is left exactly as the token scan would leave it: on the last line
// passed, its last token in the token buffer.
void CifReader::count_plain_value_lines_(int& loop_values) {
  ReaderState& s = state_;
  know_columns_by_call_();
  if (s.column_pointer <= s.columns.last_ink) return;
  if (!next_line_is_plain_()) return;
  // The run of such lines is walked in the line store alone; the reader is
  // then moved onto its last line, as entering them one by one leaves it.
  const int limit = std::min(s.end_line, store_.line_count());
  int line = s.current_line + 1;
  int last_line = 0;  // the last line passed that held a value
  for (; line <= limit && store_.holds_plain_values(line); ++line) {
    const int values = store_.value_count(line);
    if (values == 0) continue;
    loop_values += values;
    last_line = line;
  }
  s.current_line = line - 2;
  enter_plain_line_();  // enters current_line + 1: the last line of the run
  if (last_line == 0) return;
  const Bits128 white = store_.white_columns(last_line);
  const char* record = store_.record(last_line);
  const int last = highest_bit(token_starts(white));
  const int end = first_white(white, last) + 1;
  s.token_type = is_number_start(record[last]) ? TokenType::kNumber : TokenType::kChar;
  copy_token_(record, store_.length(last_line), last + 1, end);
  // White lines after it leave the column pointer before their column 1.
  if (last_line == s.current_line) s.column_pointer = end;
}

void CifReader::convert_number_() {
  const ConvertedNumber number = convert_number(
      std::string_view(state_.token.data(), static_cast<std::size_t>(state_.token_length)));
  state_.numeric_value = number.value;
  state_.uncertainty = number.uncertainty;
  state_.token_type = number.is_number ? TokenType::kNumber : TokenType::kChar;
}

}  // namespace cifsum
