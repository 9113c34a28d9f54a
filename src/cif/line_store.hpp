// The line store: the CIF as read, and where each of its lines starts. A
// line is the bytes up to its line feed, without a carriage return just
// before it, cut to 80 (to 2048 with wide lines); the columns past its end
// read as blanks. Lines are fetched by number without copying.
//
// One pass over the bytes finds the line feeds and classifies every byte:
// a table of blanks and tabs, one bit a byte, gives the column masks of any
// line, and each line is marked when it holds plain values only. Nothing
// else looks at a byte to classify it. The storage is kept from one CIF to
// the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cif/growing_array.hpp"
#include "cif/line_masks.hpp"
#include "cif/line_pass.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using LineText = FixedText<kLineWidth>;

// The width of a stored line of `length` characters. A line of at most 80
// is 80 wide, with wide lines too, so that it reads exactly as it does
// without them (its end, the rest of a quote left open, a text field's
// line); a longer one, which only wide lines keep, is 2048 wide.
constexpr int line_width(int length) { return length > kLineWidth ? kWideLineWidth : kLineWidth; }

class LineStore {
 public:
  // Lines cut at 2048 characters when `wide_lines`, else at 80.
  explicit LineStore(bool wide_lines = false) { cut_.wide = wide_lines; }

  // Room for at least `room` more bytes of the file after those read so far.
  char* room(std::size_t room);
  // `n` bytes were read into the room.
  void commit(std::size_t n) { size_ += n; }
  // Starts a new file: nothing read, no lines.
  void clear();
  // All of the file is read: split it into lines and classify its bytes.
  void finish();
  // Gives the memory back when it holds more than `bytes`; nothing is read then.
  void release_above(std::size_t bytes);

  [[nodiscard]] int line_count() const { return line_count_; }
  // The first line longer than the cut (2048 with wide lines), 0 when
  // there is none or lines are cut at 80.
  [[nodiscard]] int first_cut_line() const { return cut_.first_cut_line; }
  // The first byte of line `number` (1..line_count); 80 bytes, or its length
  // when longer, may be read from it; those past its length belong to other
  // lines or to none.
  [[nodiscard]] const char* record(int number) const {
    return bytes_.data() + line_entry::offset(entry(number));
  }
  // Characters of the line as stored: 0 to 80 (2048 with wide lines).
  [[nodiscard]] int length(int number) const { return line_entry::length(entry(number)); }
  // The line's text without its padding; empty outside 1..line_count.
  [[nodiscard]] std::string_view line(int number) const {
    if (number < 1 || number > line_count()) return {};
    return {record(number), static_cast<std::size_t>(length(number))};
  }
  // Column 1 of the line (1..line_count), a blank for an empty line.
  [[nodiscard]] char first_column(int number) const {
    return length(number) > 0 ? *record(number) : ' ';
  }
  // The line (1..line_count) holds plain values only (holds_plain_values)
  // and has no ";" in column 1: a scanner that enters it finds there values
  // without quotes, and nothing else.
  [[nodiscard]] bool holds_plain_values(int number) const {
    return line_entry::plain(entry(number));
  }
  // The values of a line (1..line_count) of plain values; 0 for any other.
  [[nodiscard]] int value_count(int number) const { return line_entry::values(entry(number)); }
  // The blank or tab columns of line `number` (1..line_count, at most
  // kMaskColumns long), from the table; the columns past its length are set.
  [[nodiscard, gnu::always_inline]] Bits128 white_columns(int number) const {
    const std::uint64_t e = entry(number);
    const std::size_t offset = line_entry::offset(e);
    const Bits128 white = bits_from(white_.data() + offset / 64, static_cast<int>(offset % 64));
    return white | padding_columns(line_entry::length(e));
  }

 private:
  // What may be read past the file: the rest of its last 64-byte block, and
  // 80 bytes from the start of any line.
  static constexpr std::size_t kSlack = 64 + kLineWidth;

  [[nodiscard]] std::uint64_t entry(int number) const {
    return lines_.data()[static_cast<std::size_t>(number - 1)];
  }

  GrowingArray<char> bytes_;           // the file, then kSlack blanks
  std::size_t size_ = 0;               // bytes of the file
  GrowingArray<std::uint64_t> lines_;  // an entry per line
  int line_count_ = 0;
  GrowingArray<std::uint64_t> white_;  // bit i of word k: byte 64k + i is a blank or a tab
  LineCut cut_;                        // the width lines are cut at; the first line cut
};

inline constexpr std::array<char, kLineWidth> kBlankLine = [] {
  std::array<char, kLineWidth> line{};
  line.fill(' ');
  return line;
}();

// Copies `length` (0..2048) characters of a line from column index `from`
// into `to` (room for them); 80 bytes, or the line's length when longer,
// may be read from the line's `record`.
// Short runs, most tokens and values, go by one fixed-size move, and the
// bytes copied past `length` are not part of the copy. An empty value (a
// quoted '') moves nothing: the first character of the token buffer is
// what a lookup of a missing name hands out, and it must stay as the fetch
// before left it. (Where the caller knows the length is not 0, the test of
// it goes away.)
[[gnu::always_inline]] inline void copy_from_line(char* to, const char* record, int from,
                                                  int length) {
  if (length <= 16 && from + 16 <= kLineWidth) {
    if (length > 0) std::memcpy(to, record + from, 16);
  } else if (length <= 32 && from + 32 <= kLineWidth) {
    std::memcpy(to, record + from, 32);  // data names, mostly
  } else {
    std::memcpy(to, record + from, static_cast<std::size_t>(length));
  }
}

// The line now current: a view of it in the line store. Its columns past
// the stored characters read as blanks.
class LineBuffer {
 public:
  char operator[](std::size_t i) const { return i < length_ ? chars_[i] : ' '; }
  // The stored characters; 80 bytes, or length() when longer, may be read
  // here (see LineStore::record).
  [[nodiscard]] const char* data() const { return chars_; }
  [[nodiscard]] int length() const { return static_cast<int>(length_); }
  // 80 wide or 2048 (line_width).
  [[nodiscard]] int width() const { return line_width(static_cast<int>(length_)); }
  // The first 80 columns, padding included.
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
