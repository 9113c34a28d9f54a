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

void CifReader::scan_token_() {
  ReaderState& s = state_;
  int start = 0;  // first column of the token
  for (;;) {
    if (!s.columns_known) {
      s.columns = line_classes(s.line_buffer.data(), s.line_buffer.length());
      s.columns_known = true;
    }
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
  ReaderState& s = state_;
  const char* line = s.line_buffer.data();
  s.token_length = end - start;
  const int length = s.line_buffer.length();
  if (s.token_length <= 0) {
    // Nothing to copy.
  } else if (end - 1 > length) {
    // A quoted string left open runs on through the padding blanks to column 80.
    const int stored = std::max(length - (start - 1), 0);
    std::memcpy(s.token.data(), line + start - 1, static_cast<std::size_t>(stored));
    std::memset(s.token.data() + stored, ' ', static_cast<std::size_t>(s.token_length - stored));
  } else if (s.token_length <= 16 && start - 1 + 16 <= kLineWidth) {
    // Short tokens, the most of them, are copied by one fixed-size move; the
    // bytes past the token length are not part of the token.
    std::memcpy(s.token.data(), line + start - 1, 16);
  } else {
    std::memcpy(s.token.data(), line + start - 1, static_cast<std::size_t>(s.token_length));
  }
  s.column_pointer = end;
}

// Inside a loop whose names all have their values, a line of plain values
// (no quote, no comment, no "_", not a text field) only adds to the loop's
// value count. Such lines, the bulk of most CIFs, are counted here from
// their masks instead of token by token; the reader is left exactly as the
// token scan would leave it: on the line's last token.
void CifReader::count_plain_value_lines_(int& loop_values) {
  ReaderState& s = state_;
  for (;;) {
    if (!s.columns_known || s.column_pointer <= s.columns.last_ink) return;
    const int next = s.current_line + 1;
    if (next == s.held_line || next > s.end_line || next > store_.line_count()) return;
    const char* record = store_.record(next);
    const int length = store_.length(next);
    if (length > 0 && record[0] == ';') return;
    const LineClasses classes = line_classes(record, length);
    if (classes.special != 0) {
      // The scan reads this line next; its classes are known already.
      s.next_line_columns = classes;
      s.next_line_with_columns = next;
      return;
    }
    const Bits128 ink = ~classes.white;
    const Bits128 starts = ink & ~(ink << 1);
    // What read_line_ does; a plain line starts with no "_", so it runs no capture.
    s.current_line = next;
    s.line_buffer.point_to(record, length);
    s.held_line = next;
    s.columns = classes;
    s.columns_known = true;
    s.column_pointer = 0;
    if (starts == 0) continue;
    loop_values += bit_count(starts);
    const int last = highest_bit(starts);
    s.token_type = is_number_start(record[last]) ? TokenType::kNumber : TokenType::kChar;
    set_token_(last + 1, first_white(classes.white, last) + 1);
  }
}

void CifReader::convert_number_() {
  const ConvertedNumber number = convert_number(
      std::string_view(state_.token.data(), static_cast<std::size_t>(state_.token_length)));
  state_.numeric_value = number.value;
  state_.uncertainty = number.uncertainty;
  state_.token_type = number.is_number ? TokenType::kNumber : TokenType::kChar;
}

}  // namespace cifsum
