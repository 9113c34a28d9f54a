// Packet reads: the values of one row of a loop, found by the scanner, or on
// lines of plain values from the line store's masks and value counts.
#include "cif/char_classes.hpp"
#include "cif/cif_reader.hpp"

namespace cifsum {

// Scans the values of one packet and notes where each stands. Only the
// first 20 are recorded; the rest are scanned so that the next packet
// starts in the right place. A packet that lies on one line of plain values
// is taken whole from the masks (take_packet_row_); on other lines of plain
// values, value by value (take_plain_value_), of which only the last is
// copied into the token buffer, as the scan would leave it. A packet is
// read only for one of its values to be delivered next (find_item_), which
// takes the token buffer over.
void CifReader::read_packet_() {
  ReaderState& s = state_;
  items_.row.line = 0;
  if (!take_packet_row_()) {
    PlainValue pending;  // a value taken from the masks, not yet in the token buffer
    for (int j = 1; j <= items_.names_per_packet; ++j) {
      if (take_plain_value_(j, pending)) continue;
      settle_plain_value_(pending);
      scan_token_();
      if (j <= kMaxNamesPerPacket) {
        items_.packet[static_cast<std::size_t>(j - 1)] = {
            s.current_line, s.column_pointer - s.token_length, s.token_length};
      }
      if (s.token_type == TokenType::kText) (void)skip_text_field_();
    }
    settle_plain_value_(pending);
  }
  items_.packet_end_line = s.current_line;
  items_.packet_end_column = s.column_pointer;
  ++items_.current_packet;
  if (items_.current_packet >= items_.packets) items_.more_packets = false;
}

// The first value of the packet as the scan would find it as a plain
// value: on the line held, or the next lines, when they hold plain values
// only, at the start of a token. -1 where the scan must look; the lines
// passed on the way are those the scan would pass.
int CifReader::find_plain_value_() {
  ReaderState& s = state_;
  if (!plain_line_shortcuts_ || s.held_line != s.current_line || s.held_line < 1 ||
      s.held_line > store_.line_count() || !store_.holds_plain_values(s.held_line)) {
    return -1;
  }
  know_columns_by_call_();
  int i = first_ink(s.columns.white, s.column_pointer);
  while (i < 0) {
    if (!next_line_is_plain_()) return -1;
    enter_plain_line_();
    know_columns_();
    i = first_ink(s.columns.white, 0);
  }
  // A scan that starts inside a run of characters (after a text field's
  // closing ";", say) may find a comment or a quote there.
  if (i > 0 && (s.columns.white >> (i - 1) & 1) == 0) return -1;
  return i;
}

// A packet whose values all stand on one line of plain values, from its
// first: the usual row of a loop. Its values are found only when asked for
// (packet_value_); the reader stands after the last of them.
bool CifReader::take_packet_row_() {
  ReaderState& s = state_;
  const int n = items_.names_per_packet;
  const int first = n >= 1 ? find_plain_value_() : -1;
  if (first < 0) return false;
  const Bits128 starts = token_starts(s.columns.white) & ~Bits128{0} << first;
  const int values = bit_count(starts);
  if (values < n) return false;
  int last = highest_bit(starts);
  if (values > n) {
    Bits128 rest = starts;
    for (int k = 1; k < n; ++k) rest &= rest - 1;
    last = lowest_bit(rest);
  }
  items_.row = {s.current_line, first, s.columns.white};
  // The scan would end on the last value, its token in the buffer; but a
  // packet is read only to deliver one of its values next, which takes the
  // buffer over: the last value is not copied.
  s.column_pointer = first_white(s.columns.white, last) + 1;
  return true;
}

// Value `j` (1..20) of the packet last read.
PacketValue CifReader::packet_value_(int j) const {
  const PacketRow& row = items_.row;
  if (row.line == 0) return items_.packet[static_cast<std::size_t>(j - 1)];
  Bits128 starts = token_starts(row.white) & ~Bits128{0} << row.first;
  for (int k = 1; k < j; ++k) starts &= starts - 1;
  const int start = lowest_bit(starts);
  return {row.line, start + 1, first_white(row.white, start) - start};
}

// Takes value `j` of the packet from the masks when the scan would find it
// as a plain value (find_plain_value_).
bool CifReader::take_plain_value_(int j, PlainValue& pending) {
  ReaderState& s = state_;
  const int i = find_plain_value_();
  if (i < 0) return false;
  const int end = first_white(s.columns.white, i);
  if (j <= kMaxNamesPerPacket) {
    items_.packet[static_cast<std::size_t>(j - 1)] = {s.current_line, i + 1, end - i};
  }
  pending = {s.current_line, i, end};
  s.column_pointer = end + 1;
  return true;
}

// The value taken last from the masks goes into the token buffer.
void CifReader::settle_plain_value_(PlainValue& pending) {
  if (pending.line == 0) return;
  const char* record = store_.record(pending.line);
  state_.token_type =
      is_number_start(record[pending.start]) ? TokenType::kNumber : TokenType::kChar;
  copy_token_(record, store_.length(pending.line), pending.start + 1, pending.end + 1);
  pending.line = 0;
}

void CifReader::take_packet_value_(int name_index) {
  IndexedName& entry = index_.names[static_cast<std::size_t>(name_index - 1)];
  ++entry.delivered;
  const PacketValue v = packet_value_(entry.position_or_length);
  go_to_line_(v.line);
  (void)read_line_();
  deliver_value_(v.column, v.length, entry.value_type);
}

}  // namespace cifsum
