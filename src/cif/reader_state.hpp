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

// The CIF as read, and where each of its lines starts. A line is the bytes
// up to its line feed, without a carriage return just before it, cut to 80;
// the columns past its end read as blanks. Lines are fetched by number
// without copying; at least 80 bytes can be read from the start of any line.
class LineStore {
 public:
  // Pieces of this size are read at a time.
  static constexpr std::size_t kReadSize = std::size_t{1} << 18;
  // Room for at least `room` more bytes of the file after those read so far.
  char* room(std::size_t room);
  // Room for a whole file of `file_size` bytes, read piece by piece.
  void reserve(std::size_t file_size);
  // `n` bytes were read into the room.
  void commit(std::size_t n) { size_ += n; }
  // Starts a new file: nothing read, no lines.
  void clear();
  // All of the file is read: split it into lines.
  void finish();

  [[nodiscard]] int line_count() const { return static_cast<int>(spans_.size()); }
  // The first byte of line `number` (1-based, 1..line_count); 80 bytes may
  // be read from it, those past its length belong to other lines or to none.
  [[nodiscard]] const char* record(int number) const {
    return bytes_.data() + (spans_[static_cast<std::size_t>(number - 1)] >> 8);
  }
  // Characters of the line as stored: 0 to 80.
  [[nodiscard]] int length(int number) const {
    return static_cast<int>(spans_[static_cast<std::size_t>(number - 1)] & 0xff);
  }
  // The line's text without its padding; empty outside 1..line_count.
  [[nodiscard]] std::string_view line(int number) const {
    if (number < 1 || number > line_count()) return {};
    return {record(number), static_cast<std::size_t>(length(number))};
  }

 private:
  std::vector<char> bytes_;            // the file, then at least 80 bytes of slack
  std::size_t size_ = 0;               // bytes of the file
  std::vector<std::uint64_t> spans_;   // per line: offset << 8 | length
};

inline constexpr std::array<char, kLineWidth> kBlankLine = [] {
  std::array<char, kLineWidth> line{};
  line.fill(' ');
  return line;
}();

// The line now current: a view of it in the line store. Its columns past
// the stored characters read as blanks.
class LineBuffer {
 public:
  char operator[](std::size_t i) const { return i < length_ ? chars_[i] : ' '; }
  // The stored characters; 80 bytes may be read here (see LineStore::record).
  [[nodiscard]] const char* data() const { return chars_; }
  [[nodiscard]] int length() const { return static_cast<int>(length_); }
  // All 80 columns, padding included.
  [[nodiscard]] LineText padded() const { return LineText(std::string_view(chars_, length_)); }
  [[nodiscard]] std::string_view trimmed() const {
    return {chars_, length_without_trailing_blanks(chars_, length_)};
  }
  void point_to(const char* record, int length) {
    chars_ = record;
    length_ = static_cast<std::size_t>(length);
  }

 private:
  const char* chars_ = kBlankLine.data();
  std::size_t length_ = 0;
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
  LineClasses columns = line_classes(kBlankLine.data(), 0);  // of line_buffer, once scanned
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
