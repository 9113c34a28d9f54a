// The block index: one pass over a data block that records where the value
// of every data name starts, and how many names and packets each loop has.
#include "cif/cif_reader.hpp"
#include "cif/reader_messages.hpp"
#include "common/text.hpp"

namespace cifsum {
namespace {

// What the previous token was, as far as the tag/value check cares.
enum class Previous { kOther, kName, kValue };

}  // namespace

// Reads lines until one with ";" in column 1 (the closing line of a text
// field). False when the data end first.
bool CifReader::skip_text_field_() {
  for (;;) {
    if (!read_line_()) return false;
    if (state_.line_buffer[0] == ';') return true;
  }
}

void CifReader::close_loop_(int& loop_names, int& loop_values, int loop_count) {
  if (loop_names == 0) return;
  const int packets = loop_values / loop_names;
  if (loop_values != packets * loop_names) report_error_(reader_messages::kItemMiscount);
  if (loop_count >= 1 && loop_count <= kMaxLoops) {
    index_.names_per_packet[static_cast<std::size_t>(loop_count - 1)] = loop_names;
    index_.packets[static_cast<std::size_t>(loop_count - 1)] = packets;
  }
  loop_names = 0;
  loop_values = 0;
}

// A name past the table is counted (so that loops stay aligned) but not
// stored, and so is never found.
void CifReader::add_name_(bool loop_header, int& loop_names, int loop_count) {
  ++index_.name_count;
  if (index_.name_count > kMaxNamesPerBlock) report_error_(reader_messages::kTooManyNames);
  IndexedName* entry = nullptr;
  if (index_.name_count <= kMaxNamesPerBlock) {
    entry = &index_.names[static_cast<std::size_t>(index_.name_count - 1)];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(state_.token_length), kNameWidth);
    entry->name = std::string_view(state_.token.data(), n);
    // A token holds no blank, so every letter is lowered; the padding
    // blanks stay blanks, and all 32 go eight at a time.
    lower_case(entry->name.data(), kNameWidth);
    entry->digest = name_digest(entry->name);
    entry->delivered = 0;
    entry->loop_number = 0;
    entry->position_or_length = 0;
  }
  if (!loop_header) return;
  ++loop_names;
  if (loop_names > kMaxNamesPerPacket) report_error_(reader_messages::kTooManyLoopNames);
  if (entry == nullptr) return;
  entry->loop_number = loop_count;
  entry->position_or_length = loop_names;
  if (loop_names == 1 && loop_count >= 1 && loop_count <= kMaxLoops) {
    index_.first_name[static_cast<std::size_t>(loop_count - 1)] = index_.name_count;
  }
}

// The next name still without a value takes this one. The names of a loop
// are positioned by the values of its first packet and all point to where
// that packet starts.
void CifReader::record_value_(int& loop_names, int& loop_values, int& start_line, int& start_column) {
  if (loop_names > 0) ++loop_values;
  if (index_.positioned_count < index_.name_count) {
    const int k = index_.positioned_count + 1;
    if (k <= kMaxNamesPerBlock) {
      IndexedName& entry = index_.names[static_cast<std::size_t>(k - 1)];
      if (entry.position_or_length <= 1) {
        start_line = state_.current_line;
        start_column = state_.column_pointer - state_.token_length - 1;
      }
      entry.value_line = start_line;
      entry.value_column = start_column;
      entry.value_type = state_.token_type;
      if (entry.loop_number <= 0) entry.position_or_length = state_.token_length;
    }
    index_.positioned_count = k;
  }
  if (state_.token_type == TokenType::kText && index_.positioned_count >= 1 &&
      index_.positioned_count <= kMaxNamesPerBlock) {
    IndexedName& last = index_.names[static_cast<std::size_t>(index_.positioned_count - 1)];
    last.value_column = 0;
    if (last.loop_number == 0) last.position_or_length = kLineWidth;
  }
}

bool CifReader::next_block_() {
  ReaderState& s = state_;
  s.column_pointer = kLineWidth;
  Previous previous = Previous::kOther;
  bool result = false;
  index_.name_count = 0;
  index_.positioned_count = 0;
  int loop_count = 0;
  int loop_names = 0;   // names of the current loop
  int loop_values = 0;  // values of the current loop
  bool loop_header = false;
  int start_line = 0;
  int start_column = 0;
  s.held_line = 0;
  items_.current_loop = 0;
  items_.current_packet = 0;
  items_.more_packets = false;
  items_.text_continues = false;
  // The scan starts on the line of the data_ token that ended the last pass.
  s.current_line = s.end_line;
  s.end_line = store_.line_count();

  // Search for the block's data_ token; text fields are stepped over.
  for (;;) {
    scan_token_();
    if (s.token_type == TokenType::kFini) break;
    if (s.token_type == TokenType::kText) {
      if (!skip_text_field_()) break;
      // Once more, past the closing line; the field did close, so the end of
      // the data here is not an error. The scan then goes on in the closing
      // line it still holds, and keeps that line's number: values found there
      // stand on it, and the end line must not pass the last line.
      if (!read_line_()) --s.current_line;
      continue;
    }
    if (s.token_type != TokenType::kData) continue;
    // A data_ token at or before the one that began the last block found is
    // that block again (two blocks can stand on one line).
    const int column = s.column_pointer - s.token_length;
    if (s.current_line < s.last_block_line ||
        (s.current_line == s.last_block_line && column <= s.last_block_column)) {
      continue;
    }
    s.last_block_line = s.current_line;
    s.last_block_column = column;
    result = true;
    break;
  }

  if (result) {
    if (s.token_length < 6) report_error_(reader_messages::kDataStatement);
    s.block_name = std::string_view(s.token.data(), static_cast<std::size_t>(s.token_length)).substr(std::min(5, s.token_length));

    for (bool in_block = true; in_block;) {
      // Only at the end of a line: the next line may be one of plain values.
      if (previous == Previous::kValue && s.columns_known && s.column_pointer > s.columns.last_ink &&
          loop_names > 0 && !loop_header && index_.positioned_count == index_.name_count) {
        count_plain_value_lines_(loop_values);
      }
      scan_token_();
      const TokenType type = s.token_type;
      const bool value = is_value(type);

      // A name wants a value; two values in a row only inside a loop.
      if (previous == Previous::kName) {
        if (value) {
          previous = Previous::kValue;
        } else if (!(loop_header && type == TokenType::kName)) {
          report_error_(reader_messages::kIllegalTagValue);
          previous = type == TokenType::kName ? Previous::kName : Previous::kOther;
        }
      } else if (previous == Previous::kValue) {
        if (value) {
          if (loop_names == 0) report_error_(reader_messages::kIllegalTagValue);
        } else {
          previous = type == TokenType::kName ? Previous::kName : Previous::kOther;
        }
      } else {
        previous = type == TokenType::kName ? Previous::kName : Previous::kOther;
      }

      switch (type) {
        case TokenType::kName:
          if (!loop_header) close_loop_(loop_names, loop_values, loop_count);
          add_name_(loop_header, loop_names, loop_count);
          break;
        case TokenType::kLoop:
          close_loop_(loop_names, loop_values, loop_count);
          loop_header = true;
          ++loop_count;
          if (loop_count > kMaxLoops) report_error_(reader_messages::kTooManyLoops);
          break;
        case TokenType::kNumber:
        case TokenType::kChar:
        case TokenType::kText:
          loop_header = false;
          record_value_(loop_names, loop_values, start_line, start_column);
          if (type == TokenType::kText && !skip_text_field_()) {
            report_error_(reader_messages::kUnexpectedEnd);
            close_loop_(loop_names, loop_values, loop_count);
            in_block = false;
          }
          break;
        default:  // data_ of the next block, or the end of the data
          close_loop_(loop_names, loop_values, loop_count);
          in_block = false;
          break;
      }
    }
  }

  // The block ends on the line before the one that held the ending token.
  s.end_line = s.current_line - 1;
  if (index_.positioned_count != index_.name_count) report_error_(reader_messages::kSyntaxConstruction);
  return result;
}

}  // namespace cifsum
