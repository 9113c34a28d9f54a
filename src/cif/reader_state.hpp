// Everything the CIF reader remembers, as plain structs owned by one
// CifReader. Lines and columns are 1-based, as in the messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cif/item_name.hpp"
#include "cif/line_masks.hpp"
#include "cif/line_store.hpp"
#include "cif/token_type.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

// What the reader knows of the columns of the line in its buffer.
enum class ColumnState : std::uint8_t {
  kMasks,       // LineClasses from the masks
  kUnknown,     // a newly read line, not yet looked at
  kCharacters,  // longer than the masks hold: only last_ink is known, the
                // scanner reads the line character by character
};

// Where the reader stands in the line store, and the last token scanned.
struct ReaderState {
  LineText file_name;           // the name given to open_, cut or padded to 80
  int file_name_length = 0;     // its last non-blank column, 0 when blank
  std::int64_t file_size = -1;  // of the file open_ read, as the system gave it; -1 unknown
  std::int64_t modified = -1;   // its last change, seconds since 1970; -1 unknown
  int current_line = 0;         // line last asked for; read_line_ asks for current_line + 1
  int end_line = 0;             // highest line read_line_ may deliver
  int held_line = 0;            // line now in line_buffer, 0 when none
  LineBuffer line_buffer;       // the line last read, columns 1..its width (80 or 2048)
  LineClasses columns;          // of line_buffer, once scanned
  ColumnState column_state = ColumnState::kMasks;
  int column_pointer = kLineWidth;  // last consumed column of line_buffer, 0..width + 1
  FixedText<kWideLineWidth> token;  // the first token_length characters hold the last token
  int token_length = 0;             // 0..80, or 0..2048 from a line longer than 80
  TokenType token_type = TokenType::kFini;
  float numeric_value = 0.0f;  // of the last number converted
  float uncertainty = -1.0f;   // its standard uncertainty, -1 when it carried none
  NameText block_name;         // name of the current data block; kept from one file to the next
  bool block_found_in_file = false;  // next_block_ has found a block since open_
  bool carried_name_reported =
      false;  // report_error_ named the block name kept from the file before
  // Where the data_ token of the last block found in this file stands, so
  // that a second data_ on the same line is not taken for the same block.
  int last_block_line = 0;
  int last_block_column = 0;
};

// One data name of the block index.
struct IndexedName {
  NameText name;                            // lower-cased, cut or padded to 32
  std::uint64_t digest = 0;                 // name_digest(name)
  TokenType value_type = TokenType::kChar;  // type of the value that positioned it
  int value_line = 0;    // line of its value; of the loop's first value for looped names
  int value_column = 0;  // column before the value (the opening quote when quoted); 0 for text
  int loop_number = 0;   // 1.. for looped names, 0 outside loops
  int position_or_length = 0;  // position in the packet when looped, else the value's length
  int delivered = 0;           // values handed out since its loop was last started
};

// Where the value of every data name of one block starts, and the shape of
// each loop. Rebuilt by every next_block_; entries past the counts are stale.
struct BlockIndex {
  int name_count = 0;        // names met in the block, counting those past the table
  int positioned_count = 0;  // names 1..positioned_count have a value
  std::array<IndexedName, kMaxNamesPerBlock> names{};
  std::array<int, kMaxLoops> names_per_packet{};  // per loop, 0-based by loop number - 1
  std::array<int, kMaxLoops> packets{};
  std::array<int, kMaxLoops> first_name{};  // index (1-based) of each loop's first name
  [[nodiscard]] int stored_names() const {
    return name_count < kMaxNamesPerBlock ? name_count : kMaxNamesPerBlock;
  }

  // The stored names by digest, so that a lookup takes a probe or two
  // instead of a walk over every name of the block: open addressing over
  // more than twice as many slots as there can be names. A slot holds the
  // first entry of its name; a name met again is found there, as a walk
  // from the first entry on would find it.
  static constexpr int kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static_assert(kSlots > 2 * static_cast<std::size_t>(kMaxNamesPerBlock));
  static_assert(kMaxNamesPerBlock <= INT16_MAX);
  std::array<std::int16_t, kSlots> slots{};  // 1-based into names, 0 for an empty slot

  void clear_slots() { slots.fill(0); }
  // Entry `index` (1..stored_names()) has its name and digest set.
  void add_to_slots(int index) {
    const IndexedName& entry = names[static_cast<std::size_t>(index - 1)];
    for (std::size_t slot = home_slot(entry.digest);; slot = (slot + 1) & (kSlots - 1)) {
      const int held = slots[slot];
      if (held == 0) {
        slots[slot] = static_cast<std::int16_t>(index);
        return;
      }
      if (matches(held, entry.name, entry.digest)) return;
    }
  }
  // The first entry (1-based) of `name`, 0 when the block has none.
  [[nodiscard]] int find(const NameText& name, std::uint64_t digest) const {
    for (std::size_t slot = home_slot(digest);; slot = (slot + 1) & (kSlots - 1)) {
      const int held = slots[slot];
      if (held == 0 || matches(held, name, digest)) return held;
    }
  }

 private:
  // The digest's high bits, which every byte of the name moves.
  static std::size_t home_slot(std::uint64_t digest) {
    return static_cast<std::size_t>((digest * 0x9e3779b97f4a7c15ULL) >> (64 - kSlotBits));
  }
  [[nodiscard]] bool matches(int index, const NameText& name, std::uint64_t digest) const {
    const IndexedName& entry = names[static_cast<std::size_t>(index - 1)];
    return entry.digest == digest && entry.name == name;
  }
};

// What the indexing pass keeps while it walks one block.
struct BlockPass {
  // What the previous token was, as far as the tag/value check cares.
  enum class Previous { kOther, kName, kValue };
  Previous previous = Previous::kOther;
  int loop_count = 0;        // loops met in the block so far
  int loop_names = 0;        // names of the current loop
  int loop_values = 0;       // values of the current loop
  bool loop_header = false;  // the names after loop_ are being read
  int start_line = 0;        // where the current loop's first value (or the last
  int start_column = 0;      // unlooped value) stands: line, and the column before it
};

// Where the scanner found one value of the current loop packet.
struct PacketValue {
  int line = 0;
  int column = 0;  // first column of the value
  int length = 0;
};

// A value of a packet taken from the line store's masks: line, and the
// indexes of its first column and of the column after it.
struct PlainValue {
  int line = 0;  // 0 for none
  int start = 0;
  int end = 0;
};

// A packet that lies on one line of plain values: its line (0 for none),
// the index of its first value's first column, and the line's blank or tab
// columns, from which each value is found when asked for.
struct PacketRow {
  int line = 0;
  int first = 0;
  Bits128 white = kPastTheLine;
};

struct MemoEntry {
  NameText name;
  std::uint64_t digest = 0;
  int index = 0;  // 1-based into BlockIndex::names
};

// State of item access: the loop being read row by row and the text field
// being handed out line by line.
struct ItemAccessState {
  NameText last_name_searched;
  bool more_packets = false;    // the loop being read has packets not yet read
  bool text_continues = false;  // the text field being delivered has further lines
  int current_loop = 0;         // loop number being read, 0 for none
  int current_packet = 0;       // packets of the current loop read so far
  int names_per_packet = 0;     // of the current loop
  int packets = 0;              // of the current loop
  std::array<PacketValue, kMaxNamesPerPacket> packet{};  // unless the packet is one row
  PacketRow row;
  int packet_end_line = 0;  // where the last packet read ended
  int packet_end_column = 0;
  std::array<MemoEntry, kMaxNameMemo> memo{};
  int memo_size = 0;
};

}  // namespace cifsum
