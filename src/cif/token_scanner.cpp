// The token scanner: data names, values, quoted strings, text-field
// openings and the data_/loop_ keywords, one token per call.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"
#include "cif/number_conversion.hpp"
#include "cif/reader_messages.hpp"

namespace cifsum {

// The masks of the line in the line buffer: from the line store's table, or
// with the shortcuts off from the line's characters.
void CifReader::find_columns_() {
  ReaderState& s = state_;
  const bool stored = s.held_line >= 1 && s.held_line <= store_.line_count();
  s.columns = stored && plain_line_shortcuts_
                  ? LineClasses(store_.white_columns(s.held_line))
                  : line_classes(s.line_buffer.data(), s.line_buffer.length());
  s.columns_known = true;
}

void CifReader::scan_token_() {
  ReaderState& s = state_;
  int start = 0;  // first column of the token
  for (;;) {
    know_columns_();
    // The first non-white column from the one after the column pointer on;
    // columns past the stored text hold only padding blanks.
    const int i = first_ink(s.columns.white, s.column_pointer);
    if (i >= 0 && s.line_buffer[static_cast<std::size_t>(i)] != '#') {
      start = i + 1;
      break;
    }
    // The rest of the line is blank or a comment: on to the next line. The
    // column pointer stops on the "#", or just past column 80.
    if (i >= 0) {
      s.column_pointer = i + 1;
    } else {
      s.column_pointer = s.column_pointer >= kLineWidth ? s.column_pointer + 1 : kLineWidth + 1;
    }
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

  const char* line = s.line_buffer.data();
  const char first = line[start - 1];
  int end = 0;  // column of the blank, tab or closing quote ending the token, or 81
  if (is_quote(first)) {
    ++start;
    // Past the stored text there are only blanks, never a quote.
    const int from = start - 1;
    const int length = s.line_buffer.length();
    const void* close =
        from < length ? std::memchr(line + from, first, static_cast<std::size_t>(length - from))
                      : nullptr;
    if (close == nullptr) {
      report_error_(reader_messages::kQuoteNotClosed);
      end = kLineWidth + 1;
    } else {
      end = static_cast<int>(static_cast<const char*>(close) - line) + 1;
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
    // Ends at the first blank or tab; a token that runs to the end of the
    // stored text ends on the padding blank after it, or at column 81.
    end = first_white(s.columns.white, start - 1) + 1;
  }
  set_token_(start, end);
  if (s.token_type == TokenType::kChar && s.token_length >= 5) {
    if (std::memcmp(s.token.data(), "data_", 5) == 0) {
      s.token_type = TokenType::kData;
    } else if (std::memcmp(s.token.data(), "loop_", 5) == 0) {
      s.token_type = TokenType::kLoop;
    }
  }
}

// The token is columns start..end-1 of the line buffer; the column pointer
// moves to `end`.
void CifReader::set_token_(int start, int end) {
  copy_token_(state_.line_buffer.data(), state_.line_buffer.length(), start, end);
  state_.column_pointer = end;
}

// Columns start..end-1 of a line of `length` stored characters at `line`
// become the token.
void CifReader::copy_token_(const char* line, int length, int start, int end) {
  ReaderState& s = state_;
  s.token_length = end - start;
  if (s.token_length <= 0) {
    // Nothing to copy.
  } else if (end - 1 > length) {
    // A quoted string left open runs on through the padding blanks to column 80.
    const int stored = std::max(length - (start - 1), 0);
    std::memcpy(s.token.data(), line + start - 1, static_cast<std::size_t>(stored));
    std::memset(s.token.data() + stored, ' ', static_cast<std::size_t>(s.token_length - stored));
  } else {
    copy_from_line(s.token.data(), line, start - 1, s.token_length);
  }
}

// Makes the next line, a line of plain values, current as read_line_ and
// the scanner's move to a new line do: it starts with no "_", so it runs no
// capture, and column 1 is examined next.
void CifReader::enter_plain_line_() {
  ReaderState& s = state_;
  const int line = s.current_line + 1;
  s.current_line = line;
  s.held_line = line;
  s.line_buffer.point_to(store_.record(line), store_.length(line));
  s.columns_known = false;
  s.column_pointer = 0;
}

// Inside a loop whose names all have their values, a line of plain values
// only adds to the loop's value count. Such lines, the bulk of most CIFs,
// are counted from the line store's marks instead of token by token; the
// reader is left exactly as the token scan would leave it: on the last line
// passed, its last token in the token buffer.
void CifReader::count_plain_value_lines_(int& loop_values) {
  ReaderState& s = state_;
  know_columns_();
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
