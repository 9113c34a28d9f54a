// The block index: one pass over a data block that records where the value
// of every data name starts, and how many names and packets each loop has.
#include <algorithm>

#include "cif/cif_reader.hpp"
#include "cif/reader_messages.hpp"
#include "common/text.hpp"

namespace cifsum {

using Previous = BlockPass::Previous;

// Reads lines until one with ";" in column 1 (the closing line of a text
// field). False when the data end first.
bool CifReader::skip_text_field_() {
  for (;;) {
    if (plain_line_shortcuts_) pass_quiet_lines_();
    if (!read_line_()) return false;
    if (state_.line_buffer[0] == ';') return true;
  }
}

// The lines of a text field that neither close it nor begin with "_" (those
// read_line_ shows the line hook) are passed at once, not read one by one:
// the reader is left as if it had read them, on the last one.
void CifReader::pass_quiet_lines_() {
  ReaderState& s = state_;
  const int first = s.current_line + 1;
  if (first < 1 || first == s.held_line) return;
  const int last = std::min(s.end_line, store_.line_count());
  int line = first;
  while (line < last && store_.first_column(line) != ';' && store_.first_column(line) != '_')
    ++line;
  if (line == first) return;
  s.current_line = line - 1;
  s.held_line = line - 1;
  s.line_buffer.point_to(store_.record(line - 1), store_.length(line - 1));
  s.column_state = ColumnState::kUnknown;
  s.column_pointer = 1;
}

void CifReader::close_loop_(BlockPass& pass) {
  if (pass.loop_names == 0) return;
  const int packets = pass.loop_values / pass.loop_names;
  if (pass.loop_values != packets * pass.loop_names) report_error_(reader_messages::kItemMiscount);
  if (pass.loop_count >= 1 && pass.loop_count <= kMaxLoops) {
    const auto l = static_cast<std::size_t>(pass.loop_count - 1);
    index_.names_per_packet[l] = pass.loop_names;
    index_.packets[l] = packets;
  }
  pass.loop_names = 0;
  pass.loop_values = 0;
}

// A name past the table is counted (so that loops stay aligned) but not
// stored, and so is never found.
void CifReader::add_name_(BlockPass& pass) {
  ++index_.name_count;
  if (index_.name_count > kMaxNamesPerBlock) report_error_(reader_messages::kTooManyNames);
  IndexedName* entry = nullptr;
  if (index_.name_count <= kMaxNamesPerBlock) {
    entry = &index_.names[static_cast<std::size_t>(index_.name_count - 1)];
    set_token_name(entry->name, state_.token.data(), state_.token_length);
    entry->digest = name_digest(entry->name);
    index_.add_to_slots(index_.name_count);
    entry->delivered = 0;
    entry->loop_number = 0;
    entry->position_or_length = 0;
  }
  if (!pass.loop_header) return;
  ++pass.loop_names;
  if (pass.loop_names > kMaxNamesPerPacket) report_error_(reader_messages::kTooManyLoopNames);
  if (entry == nullptr) return;
  entry->loop_number = pass.loop_count;
  entry->position_or_length = pass.loop_names;
  if (pass.loop_names == 1 && pass.loop_count >= 1 && pass.loop_count <= kMaxLoops) {
    index_.first_name[static_cast<std::size_t>(pass.loop_count - 1)] = index_.name_count;
  }
}

// The next name still without a value takes this one. The names of a loop
// are positioned by the values of its first packet and all point to where
// that packet starts.
void CifReader::record_value_(BlockPass& pass) {
  if (pass.loop_names > 0) ++pass.loop_values;
  if (index_.positioned_count < index_.name_count) {
    const int k = index_.positioned_count + 1;
    if (k <= kMaxNamesPerBlock) {
      IndexedName& entry = index_.names[static_cast<std::size_t>(k - 1)];
      if (entry.position_or_length <= 1) {
        pass.start_line = state_.current_line;
        pass.start_column = state_.column_pointer - state_.token_length - 1;
      }
      entry.value_line = pass.start_line;
      entry.value_column = pass.start_column;
      entry.value_type = state_.token_type;
      if (entry.loop_number <= 0) entry.position_or_length = state_.token_length;
    }
    index_.positioned_count = k;
  }
  if (state_.token_type == TokenType::kText && index_.positioned_count >= 1 &&
      index_.positioned_count <= kMaxNamesPerBlock) {
    IndexedName& last = index_.names[static_cast<std::size_t>(index_.positioned_count - 1)];
    last.value_column = 0;
    // The scanner gave a text field the width of its opening line as length.
    if (last.loop_number == 0) last.position_or_length = state_.token_length;
  }
}

// What every pass starts from: nothing indexed, no loop being read, and the
// scan on the line of the data_ token that ended the last pass.
void CifReader::start_block_pass_() {
  state_.column_pointer = state_.line_buffer.width();
  state_.held_line = 0;
  index_.name_count = 0;
  index_.positioned_count = 0;
  index_.clear_slots();
  items_.current_loop = 0;
  items_.current_packet = 0;
  items_.more_packets = false;
  items_.text_continues = false;
  state_.current_line = state_.end_line;
  state_.end_line = store_.line_count();
}

// Takes tokens up to the next block's data_ token, stepping over text
// fields. False when the data end first.
bool CifReader::find_data_token_() {
  ReaderState& s = state_;
  for (;;) {
    scan_token_();
    if (s.token_type == TokenType::kFini) return false;
    if (s.token_type == TokenType::kText) {
      if (!skip_text_field_()) return false;
      // Once more, past the closing line; the field did close, so the end of
      // the data here is not an error. The scan then goes on in the closing
      // line it still holds, and keeps that line's number: values found there
      // stand on it, and the end line must not pass the last line. When the
      // closing line is the CIF's last (N), its number is the right one to
      // keep: N + 1 names no line.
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
    return true;
  }
}

// A name wants a value; two values in a row only inside a loop.
void CifReader::check_tag_value_(BlockPass& pass, TokenType type) {
  const bool value = is_value(type);
  const Previous other = type == TokenType::kName ? Previous::kName : Previous::kOther;
  switch (pass.previous) {
    case Previous::kName:
      if (value) {
        pass.previous = Previous::kValue;
      } else if (!(pass.loop_header && type == TokenType::kName)) {
        report_error_(reader_messages::kIllegalTagValue);
        pass.previous = other;
      }
      break;
    case Previous::kValue:
      if (!value) {
        pass.previous = other;
      } else if (pass.loop_names == 0) {
        report_error_(reader_messages::kIllegalTagValue);
      }
      break;
    case Previous::kOther:
      pass.previous = other;
      break;
  }
}

// Files one token in the index. False when it ends the block.
bool CifReader::index_token_(BlockPass& pass, TokenType type) {
  switch (type) {
    case TokenType::kName:
      if (!pass.loop_header) close_loop_(pass);
      add_name_(pass);
      return true;
    case TokenType::kLoop:
      close_loop_(pass);
      pass.loop_header = true;
      ++pass.loop_count;
      if (pass.loop_count > kMaxLoops) report_error_(reader_messages::kTooManyLoops);
      return true;
    case TokenType::kNumber:
    case TokenType::kChar:
    case TokenType::kText:
      pass.loop_header = false;
      record_value_(pass);
      if (type == TokenType::kText && !skip_text_field_()) {
        report_error_(reader_messages::kUnexpectedEnd);
        close_loop_(pass);
        return false;
      }
      return true;
    default:  // data_ of the next block, or the end of the data
      close_loop_(pass);
      return false;
  }
}

void CifReader::index_block_(BlockPass& pass) {
  ReaderState& s = state_;
  for (;;) {
    // Only at the end of a line: the next line may be one of plain values.
    if (plain_line_shortcuts_ && pass.previous == Previous::kValue &&
        s.column_state != ColumnState::kUnknown && s.column_pointer > s.columns.last_ink &&
        pass.loop_names > 0 && !pass.loop_header && index_.positioned_count == index_.name_count) {
      count_plain_value_lines_(pass.loop_values);
    }
    scan_token_();
    const TokenType type = s.token_type;
    check_tag_value_(pass, type);
    if (!index_token_(pass, type)) return;
  }
}

bool CifReader::next_block_() {
  start_block_pass_();
  const bool found = find_data_token_();
  if (found) {
    ReaderState& s = state_;
    // Reported under the name of the block before, which may be that of
    // the file before.
    if (s.token_length < 6) report_error_(reader_messages::kDataStatement);
    const std::string_view token(s.token.data(), static_cast<std::size_t>(s.token_length));
    s.block_name = token.substr(std::min<std::size_t>(5, token.size()));
    s.block_found_in_file = true;
    BlockPass pass;
    index_block_(pass);
  }
  // The block ends on the line before the one that held the ending token.
  state_.end_line = state_.current_line - 1;
  if (index_.positioned_count != index_.name_count)
    report_error_(reader_messages::kSyntaxConstruction);
  return found;
}

}  // namespace cifsum
