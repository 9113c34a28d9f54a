// Item access: values by data name, loops row by row, text fields line by line.
#include <algorithm>
#include <cstring>

#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"

namespace cifsum {

int CifReader::lookup_name_(const NameText& name, std::uint64_t digest) const {
  return index_.find(name, digest);
}

int CifReader::find_in_memo_(const NameText& name, std::uint64_t digest) const {
  for (int m = 0; m < items_.memo_size; ++m) {
    const MemoEntry& memo = items_.memo[static_cast<std::size_t>(m)];
    if (memo.digest == digest && memo.name == name) return memo.index;
  }
  return 0;
}

void CifReader::set_null_() {
  state_.token_type = TokenType::kNull;
  state_.token_length = 1;
}

// Copies the value into the token buffer; columns outside the stored text
// (before column 1, or past the line's end up to its width and beyond) read
// as blanks.
void CifReader::deliver_value_(int first_column, int length, TokenType type) {
  ReaderState& s = state_;
  length = std::clamp(length, 0, kWideLineWidth);
  const int stored_length = s.line_buffer.length();
  if (first_column >= 1 && first_column - 1 + length <= stored_length) {
    copy_from_line(s.token.data(), s.line_buffer.data(), first_column - 1, length);
  } else {
    char* to = s.token.data();
    const int before = std::clamp(1 - first_column, 0, length);  // columns before column 1
    const int from = first_column - 1 + before;
    const int stored = std::clamp(stored_length - from, 0, length - before);
    std::memset(to, ' ', static_cast<std::size_t>(before));
    if (stored > 0)
      std::memcpy(to + before, s.line_buffer.data() + from, static_cast<std::size_t>(stored));
    std::memset(to + before + stored, ' ', static_cast<std::size_t>(length - before - stored));
  }
  s.token_length = length;
  s.token_type = type;
  if (type == TokenType::kNumber) convert_number_();
  if (type == TokenType::kText) s.token[0] = ' ';  // the ";" of the opening line
  if (s.token_length == 1 && s.token[0] == '?') s.token_type = TokenType::kNull;
}

void CifReader::start_loop_(int loop_number, int name_index) {
  const auto l = static_cast<std::size_t>(loop_number - 1);
  items_.more_packets = true;
  items_.current_loop = loop_number;
  items_.names_per_packet = index_.names_per_packet[l];
  items_.packets = index_.packets[l];
  items_.memo_size = 0;
  items_.current_packet = 0;
  for (int i = 0; i < index_.stored_names(); ++i)
    index_.names[static_cast<std::size_t>(i)].delivered = 0;
  // Every name of a loop points to where its first packet starts; the first
  // name's entry also says whether that first value is a text field.
  int first_index = index_.first_name[l];
  if (first_index < 1 || first_index > index_.stored_names() ||
      index_.names[static_cast<std::size_t>(first_index - 1)].loop_number != loop_number) {
    first_index = name_index;
  }
  const IndexedName& first = index_.names[static_cast<std::size_t>(first_index - 1)];
  if (first.value_type == TokenType::kText) {
    // Let the scanner enter the opening line as a new line, so that it
    // reports the text field.
    go_to_line_(first.value_line);
    state_.column_pointer = state_.line_buffer.width();
  } else {
    rescan_from_(first.value_line, std::max(first.value_column - 1, 0));
  }
}

void CifReader::find_item_(const ItemName& item) {
  const NameText& name = item.key();
  items_.last_name_searched = name;
  if (name[0] != '_') {
    set_null_();
    return;
  }
  const bool reading_loop = items_.more_packets;
  int found = reading_loop ? find_in_memo_(name, item.digest()) : 0;
  if (found == 0) {
    found = lookup_name_(name, item.digest());
    if (found == 0) {
      set_null_();
      return;
    }
    if (reading_loop && items_.memo_size < kMaxNameMemo) {
      items_.memo[static_cast<std::size_t>(items_.memo_size++)] = {name, item.digest(), found};
    }
  }
  const IndexedName& entry = index_.names[static_cast<std::size_t>(found - 1)];
  // A name that never got a value in this block, or that lies past the loop
  // tables, reads as absent.
  if (found > index_.positioned_count || entry.loop_number > kMaxLoops ||
      (entry.loop_number > 0 && entry.position_or_length > kMaxNamesPerPacket)) {
    set_null_();
    return;
  }
  const int loop = entry.loop_number;
  if (loop == 0) {
    go_to_line_(entry.value_line);
    (void)read_line_();
    items_.more_packets = false;
    items_.current_packet = 0;
    items_.current_loop = 0;
    deliver_value_(entry.value_column + 1, entry.position_or_length, entry.value_type);
    return;
  }
  if (loop == items_.current_loop && entry.delivered < items_.current_packet) {
    take_packet_value_(found);
    return;
  }
  if (loop == items_.current_loop && items_.more_packets) {
    rescan_from_(items_.packet_end_line, items_.packet_end_column);
  } else {
    start_loop_(loop, found);
  }
  read_packet_();
  take_packet_value_(found);
}

bool CifReader::get_number_(const ItemName& name, float& value, float& uncertainty) {
  find_item_(name);
  if (state_.token_type != TokenType::kNumber) return false;
  value = state_.numeric_value;
  if (state_.uncertainty >= 0.0f) uncertainty = state_.uncertainty;
  return true;
}

bool CifReader::get_char_(const ItemName& name, char* text, std::size_t text_length) {
  // While a text field is being handed out, the token buffer already holds
  // its next line.
  if (!(items_.text_continues && name.key() == items_.last_name_searched)) find_item_(name);
  items_.text_continues = false;
  const auto n = std::min(static_cast<std::size_t>(state_.token_length), text_length);
  std::memcpy(text, state_.token.data(), n);
  std::memset(text + n, ' ', text_length - n);

  if (state_.token_type == TokenType::kChar) return true;
  if (state_.token_type != TokenType::kText) return false;
  take_next_text_line_();
  return true;
}

// The line after the one of a text field just handed out becomes current,
// and unless it closes the field, the token: the whole line, padded to its
// width. The hook hears of it either way.
void CifReader::take_next_text_line_() {
  if (!read_line_()) return;  // the block ends inside the field
  const LineBuffer& line = state_.line_buffer;
  if (hook_ != nullptr) {
    // The line up to its last non-blank character, but never shorter than
    // 80 columns: a line of at most 80 characters, the only kind without
    // wide lines, is shown as all 80 columns stand, blanks included, with
    // wide lines as well; only a longer one shows more.
    const LineText first_columns = line.padded();
    const std::string_view whole = line.length() > kLineWidth ? line.trimmed() : std::string_view();
    hook_->text_field_line_delivered(
        whole.size() > static_cast<std::size_t>(kLineWidth) ? whole : first_columns.view());
  }
  if (line[0] == ';') return;
  items_.text_continues = true;
  const int length = line.length();
  const int width = line.width();
  std::memcpy(state_.token.data(), line.data(), static_cast<std::size_t>(length));
  std::memset(state_.token.data() + length, ' ', static_cast<std::size_t>(width - length));
  state_.token_length = width;
}

// A name that reads as absent (past the loop or packet tables) never
// belongs to the loop being read: its requests would not advance it.
bool CifReader::reads_loop_of_(const ItemName& name) const {
  const int found = lookup_name_(name.key(), name.digest());
  if (found == 0 || found > index_.positioned_count) return false;
  const IndexedName& entry = index_.names[static_cast<std::size_t>(found - 1)];
  return entry.loop_number != 0 && entry.loop_number <= kMaxLoops &&
         entry.position_or_length <= kMaxNamesPerPacket && entry.loop_number == items_.current_loop;
}

// The same test as find_item_'s for a name that reads as absent.
bool CifReader::holds(const ItemName& name) const {
  const int found = lookup_name_(name.key(), name.digest());
  if (found == 0 || found > index_.positioned_count) return false;
  const IndexedName& entry = index_.names[static_cast<std::size_t>(found - 1)];
  return entry.loop_number <= kMaxLoops &&
         (entry.loop_number == 0 || entry.position_or_length <= kMaxNamesPerPacket);
}

}  // namespace cifsum
