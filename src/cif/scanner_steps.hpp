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
  state_.columns_known = false;
  if (hook_ != nullptr && state_.line_buffer[0] == '_') {
    hook_->data_name_line_read(store_, state_.current_line,
                               std::min(state_.end_line, store_.line_count()));
  }
  state_.column_pointer = 1;
  state_.held_line = state_.current_line;
  return true;
}

// The masks of the line in the line buffer: from the line store's table, or
// with the shortcuts off from the line's characters.
[[gnu::always_inline]] inline void CifReader::find_columns_() {
  ReaderState& s = state_;
  const bool stored = s.held_line >= 1 && s.held_line <= store_.line_count();
  s.columns = stored && plain_line_shortcuts_
                  ? LineClasses(store_.white_columns(s.held_line))
                  : line_classes(s.line_buffer.data(), s.line_buffer.length());
  s.columns_known = true;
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
    // A quoted string left open runs on through the padding blanks to column 80.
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

}  // namespace cifsum
