// The token scanner over characters, for a line longer than the column
// masks hold (only wide lines are): the steps of scan_token_ with a walk
// over the line in place of the masks. Once it has started on such a line it
// finishes the token, over the lines after it too.
#include <algorithm>

#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"

namespace cifsum {

// Only the last non-white column of the line is found.
void CifReader::find_long_line_columns_() {
  ReaderState& s = state_;
  s.columns = LineClasses();
  s.columns.last_ink = last_ink_of(s.line_buffer.data(), s.line_buffer.length());
  s.column_state = ColumnState::kCharacters;
}

void CifReader::scan_token_by_characters_() {
  ReaderState& s = state_;
  int start = 0;  // first column of the token
  for (;;) {
    const char* line = s.line_buffer.data();
    const int length = s.line_buffer.length();
    // The first non-white column after the column pointer.
    int i = std::max(s.column_pointer, 0);
    while (i < length && is_white(line[i])) ++i;
    if (i < length && line[i] != '#') {
      start = i + 1;
      break;
    }
    if (i < length) {
      s.column_pointer = i + 1;  // on the "#"
    } else {
      const int width = s.line_buffer.width();
      s.column_pointer = s.column_pointer >= width ? s.column_pointer + 1 : width + 1;
    }
    s.token_type = TokenType::kFini;
    if (!read_line_()) return;
    if (s.line_buffer[0] == ';') {
      enter_text_field_();
      return;
    }
    s.column_pointer = 0;
  }

  const char* line = s.line_buffer.data();
  const char first = line[start - 1];
  if (is_quote(first)) {
    ++start;
    finish_token_(start, quoted_string_end_(start), TokenType::kChar);
    return;
  }
  // Up to the first blank or tab, or to the padding blank after the text.
  const int length = s.line_buffer.length();
  int end = start;  // the column of the blank, tab or padding blank after it
  while (end - 1 < length && !is_white(line[end - 1])) ++end;
  finish_token_(start, end, unquoted_token_type(first));
}

}  // namespace cifsum
