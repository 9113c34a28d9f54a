// The reader's steps taken for every line and every token: fetching a
// line, its masks, and the token scanner (data names, values, quoted
// strings, text-field openings and the data_/loop_ keywords, one token per
// call) with the copy of the token. They are defined here, inline, and this
// header is included at the end of cif_reader.hpp, so that the block index,
// the packet reads and item access run them without a call: out of line,
// the calls and the saves and reloads of the reader's state around them
// were 5 % of the instructions of a run.
#pragma once

#include <algorithm>
#include <cstring>

#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"
#include "cif/reader_messages.hpp"

namespace cifsum {

[[gnu::always_inline]] inline bool CifReader::read_line_() {
  ++state_.current_line;
  if (state_.current_line == state_.held_line) return true;
  if (state_.current_line > state_.end_line || state_.current_line < 1 ||
      state_.current_line > store_.line_count()) {
    return false;
  }
  state_.line_buffer.point_to(store_.record(state_.current_line),
                              store_.length(state_.current_line));
  state_.column_state = ColumnState::kUnknown;
  if (hook_ != nullptr && state_.line_buffer[0] == '_') {
    hook_->data_name_line_read(store_, state_.current_line,
                               std::min(state_.end_line, store_.line_count()));
  }
  state_.column_pointer = 1;
  state_.held_line = state_.current_line;
  return true;
}

// The masks of the line in the line buffer: from the line store's table, or
// with the shortcuts off from the line's characters. A line longer than the
// masks hold has only its last non-white column found.
[[gnu::always_inline]] inline void CifReader::find_columns_() {
  ReaderState& s = state_;
  const int length = s.line_buffer.length();
  if (length > kMaskColumns) {
    find_long_line_columns_();
    return;
  }
  // 1..line_count, in one comparison.
  const bool stored =
      static_cast<unsigned>(s.held_line - 1) < static_cast<unsigned>(store_.line_count());
  s.columns = stored && plain_line_shortcuts_ ? LineClasses(store_.white_columns(s.held_line))
                                              : line_classes(s.line_buffer.data(), length);
  s.column_state = ColumnState::kMasks;
}

// The scanner has entered a line with ";" in column 1: a text field opens.
// Its token length is the line's width; the token buffer is not touched.
[[gnu::always_inline]] inline void CifReader::enter_text_field_() {
  ReaderState& s = state_;
  const int width = s.line_buffer.width();
  s.token_type = TokenType::kText;
  s.column_pointer = width + 1;
  s.token_length = width;
}

// The end of a quoted string whose opening quote is in column start - 1:
// the column of the next quote of the same kind, or past the line's width
// when there is none, reported. `start` is the column after the quote.
[[gnu::always_inline]] inline int CifReader::quoted_string_end_(int start) {
  const char* line = state_.line_buffer.data();
  const int from = start - 1;
  const int length = state_.line_buffer.length();
  // Past the stored text there are only blanks, never a quote.
  const void* close = from < length ? std::memchr(line + from, line[from - 1],
                                                  static_cast<std::size_t>(length - from))
                                    : nullptr;
  if (close == nullptr) {
    report_error_(reader_messages::kQuoteNotClosed);
    return state_.line_buffer.width() + 1;
  }
  return static_cast<int>(static_cast<const char*>(close) - line) + 1;
}

// The type of a token by its first character, data_ and loop_ aside.
constexpr TokenType unquoted_token_type(char first) {
  if (first == '_') return TokenType::kName;
  if (is_number_start(first)) return TokenType::kNumber;
  return TokenType::kChar;
}

// Columns start..end-1 of the line buffer are the token, typed `type`; a
// "char" token beginning with data_ or loop_ is that keyword.
[[gnu::always_inline]] inline void CifReader::finish_token_(int start, int end, TokenType type) {
  ReaderState& s = state_;
  s.token_type = type;
  set_token_(start, end);
  if (s.token_type == TokenType::kChar && s.token_length >= 5) {
    if (std::memcmp(s.token.data(), "data_", 5) == 0) {
      s.token_type = TokenType::kData;
    } else if (std::memcmp(s.token.data(), "loop_", 5) == 0) {
      s.token_type = TokenType::kLoop;
    }
  }
}

// Columns start..end-1 of a line of `length` stored characters at `line`
// become the token.
[[gnu::always_inline]] inline void CifReader::copy_token_(const char* line, int length, int start,
                                                          int end) {
  ReaderState& s = state_;
  s.token_length = end - start;
  if (s.token_length <= 0) {
    // Nothing to copy.
  } else if (end - 1 > length) {
    // A quoted string left open runs on through the padding blanks to the
    // line's width.
    const int stored = std::max(length - (start - 1), 0);
    std::memcpy(s.token.data(), line + start - 1, static_cast<std::size_t>(stored));
    std::memset(s.token.data() + stored, ' ', static_cast<std::size_t>(s.token_length - stored));
  } else {
    copy_from_line(s.token.data(), line, start - 1, s.token_length);
  }
}

// The token is columns start..end-1 of the line buffer; the column pointer
// moves to `end`.
[[gnu::always_inline]] inline void CifReader::set_token_(int start, int end) {
  copy_token_(state_.line_buffer.data(), state_.line_buffer.length(), start, end);
  state_.column_pointer = end;
}

[[gnu::always_inline]] inline void CifReader::scan_token_() {
  ReaderState& s = state_;
  int start = 0;  // first column of the token
  for (;;) {
    if (s.column_state != ColumnState::kMasks) {
      know_columns_();
      if (s.column_state == ColumnState::kCharacters) {
        scan_token_by_characters_();
        return;
      }
    }
    // The first non-white column from the one after the column pointer on;
    // columns past the stored text hold only padding blanks.
    const int i = first_ink(s.columns.white, s.column_pointer);
    if (i >= 0 && s.line_buffer[static_cast<std::size_t>(i)] != '#') {
      start = i + 1;
      break;
    }
    // The rest of the line is blank or a comment: on to the next line. The
    // column pointer stops on the "#", or just past the line's width.
    if (i >= 0) {
      s.column_pointer = i + 1;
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
    // Column 1 of the new line is examined next.
    s.column_pointer = 0;
  }

  const char first = s.line_buffer.data()[start - 1];
  if (is_quote(first)) {
    ++start;
    finish_token_(start, quoted_string_end_(start), TokenType::kChar);
    return;
  }
  // Ends at the first blank or tab; a token that runs to the end of the
  // stored text ends on the padding blank after it, or past the width.
  finish_token_(start, first_white(s.columns.white, start - 1) + 1, unquoted_token_type(first));
}

}  // namespace cifsum
