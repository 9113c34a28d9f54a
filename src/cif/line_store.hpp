// The line store: the CIF as read, and where each of its lines starts. A
// line is the bytes up to its line feed, without a carriage return just
// before it, cut to 80; the columns past its end read as blanks. Lines are
// fetched by number without copying.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using LineText = FixedText<kLineWidth>;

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
  // Gives the memory back when it holds more than `bytes`; nothing is read then.
  void release_above(std::size_t bytes);

  [[nodiscard]] int line_count() const { return static_cast<int>(spans_.size()); }
  // The first byte of line `number` (1..line_count); 80 bytes may be read
  // from it, those past its length belong to other lines or to none.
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
  // Column 1 of the line (1..line_count), a blank for an empty line.
  [[nodiscard]] char first_column(int number) const {
    return length(number) > 0 ? *record(number) : ' ';
  }

 private:
  std::vector<char> bytes_;           // the file, then at least 80 bytes of slack
  std::size_t size_ = 0;              // bytes of the file
  std::vector<std::uint64_t> spans_;  // per line: offset << 8 | length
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

}  // namespace cifsum
