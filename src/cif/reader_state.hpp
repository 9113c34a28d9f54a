// Everything the CIF reader remembers, as plain structs owned by one
// CifReader. Lines and columns are 1-based, as in the messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "cif/line_masks.hpp"
#include "cif/token_type.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using LineText = FixedText<kLineWidth>;
using NameText = FixedText<kNameWidth>;

// The CIF as 80-column records, one per line, padded with blanks: a line
// is the bytes up to its line feed, without a carriage return just before
// it, cut to 80. Filled in one pass over the file; lines are then fetched
// by number without copying.
class LineStore {
 public:
  void clear();
  // Splits `bytes` into lines; may be called for consecutive pieces of one
  // file. `readable` bytes from `bytes` on may be read (at least `size`).
  void append(const char* bytes, std::size_t size, std::size_t readable);
  // Ends the file: a last line without a line feed still counts.
  void finish();

  [[nodiscard]] int line_count() const { return count_; }
  // The 80 padded columns of line `number` (1-based, 1..line_count).
  [[nodiscard]] const char* record(int number) const {
    return records_.data() + static_cast<std::size_t>(number - 1) * kLineWidth;
  }
  // Stored characters of the line, without its padding: 0 to 80.
  [[nodiscard]] int length(int number) const { return lengths_[static_cast<std::size_t>(number - 1)]; }
  // The line's text without its padding; empty outside 1..line_count.
  [[nodiscard]] std::string_view line(int number) const {
    if (number < 1 || number > count_) return {};
    return {record(number), static_cast<std::size_t>(length(number))};
  }

 private:
  void reserve_line();
  void start_line();
  void end_line(bool at_line_feed);

  std::vector<char> records_;           // its size is the capacity; it only grows, so files reuse it
  std::vector<std::uint8_t> lengths_;   // likewise
  int count_ = 0;                       // complete lines
  std::size_t seen_ = 0;                // bytes of the line being split, 0 when none
  bool open_line_ = false;              // a line has begun and not ended
  char last_byte_ = 0;                  // last byte of the line being split
  const char* readable_end_ = nullptr;  // end of what may be read of the piece being split
};

inline constexpr std::array<char, kLineWidth> kBlankLine = [] {
  std::array<char, kLineWidth> line{};
  line.fill(' ');
  return line;
}();

// The line now current: its 80 padded columns in the line store.
class LineBuffer {
 public:
  const char& operator[](std::size_t i) const { return chars_[i]; }
  [[nodiscard]] const char* data() const { return chars_; }
  [[nodiscard]] std::string_view view() const { return {chars_, kLineWidth}; }
  [[nodiscard]] std::string_view trimmed() const {
    return {chars_, length_without_trailing_blanks(chars_, kLineWidth)};
  }
  void point_to(const char* record) { chars_ = record; }

 private:
  const char* chars_ = kBlankLine.data();
};

// Bibliographic values captured from raw lines while they are fetched, and
// the copies of the previous block's values that the record builder keeps.
struct CapturedBibliography {
  FixedText<255> journal_name;           // value of _journal_name_full
  FixedText<500> title;                  // value of _publ_section_title
  FixedText<255> authors;                // values of _publ_author_name, in file order
  FixedText<255> previous_journal_name;  // also refreshed when a captured text field closes
  FixedText<500> previous_title;         // likewise
};

// A 64-bit digest of a name, compared before the 32 characters themselves.
inline std::uint64_t name_digest(const NameText& name) {
  std::uint64_t words[4];
  std::memcpy(words, name.data(), sizeof words);
  return words[0] ^ (words[1] * 0x9e3779b97f4a7c15ULL) ^ (words[2] * 0xc2b2ae3d27d4eb4fULL) ^
         (words[3] * 0x165667b19e3779f9ULL);
}

// One data name of the block index.
struct IndexedName {
  NameText name;                         // lower-cased, cut or padded to 32
  std::uint64_t digest = 0;              // name_digest(name)
  TokenType value_type = TokenType::kChar;  // type of the value that positioned it
  int value_line = 0;       // line of its value; of the loop's first value for looped names
  int value_column = 0;     // column before the value (the opening quote's column when quoted); 0 for a text field
  int loop_number = 0;      // 1.. for looped names, 0 outside loops
  int position_or_length = 0;  // position in the packet when looped, else the value's length (80 for text)
  int delivered = 0;        // values handed out since its loop was last started
};

struct BlockIndex {
  int name_count = 0;        // names met in the block, counting those past the table
  int positioned_count = 0;  // names 1..positioned_count have a value
  std::array<IndexedName, kMaxNamesPerBlock> names{};
  std::array<int, kMaxLoops> names_per_packet{};  // per loop, 0-based by loop number - 1
  std::array<int, kMaxLoops> packets{};
  std::array<int, kMaxLoops> first_name{};        // index (1-based) of each loop's first name
  [[nodiscard]] int stored_names() const {
    return name_count < kMaxNamesPerBlock ? name_count : kMaxNamesPerBlock;
  }
};

// Where the scanner found one value of the current loop packet.
struct PacketValue {
  int line = 0;
  int column = 0;  // first column of the value
  int length = 0;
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
  std::array<PacketValue, kMaxNamesPerPacket> packet{};
  int packet_end_line = 0;      // where the last packet read ended
  int packet_end_column = 0;
  std::array<MemoEntry, kMaxNameMemo> memo{};
  int memo_size = 0;
};

struct ReaderState {
  LineText file_name;          // the name given to open_, cut or padded to 80
  int file_name_length = 0;    // its last non-blank column, 0 when blank
  int current_line = 0;        // line last asked for; read_line_ asks for current_line + 1
  int end_line = 0;            // highest line read_line_ may deliver
  int held_line = 0;           // line now in line_buffer, 0 when none
  LineBuffer line_buffer;      // the line last read, columns 1..80
  int line_length = 0;         // stored characters of line_buffer; the rest are padding blanks
  LineClasses columns = line_classes(kBlankLine.data());  // of line_buffer, once scanned
  bool columns_known = true;   // false until the scanner looks at a newly read line
  LineClasses next_line_columns;   // classes of line next_line_with_columns, found ahead of reading it
  int next_line_with_columns = 0;
  int column_pointer = kLineWidth;  // last consumed column of line_buffer
  LineText token;              // the first token_length characters hold the last token
  int token_length = 0;
  TokenType token_type = TokenType::kFini;
  float numeric_value = 0.0f;
  float uncertainty = -1.0f;   // -1 when the value carried none
  NameText block_name;         // name of the current data block; kept across files
  // Where the data_ token of the last block found in this file stands, so that
  // a second data_ on the same line is not taken for the same block again.
  int last_block_line = 0;
  int last_block_column = 0;
};

}  // namespace cifsum
