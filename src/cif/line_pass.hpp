// The line store's one pass over the bytes of a CIF: it finds the line
// feeds, fills the table of blanks and tabs (one bit a byte), and gives each
// line an entry: where it starts, its length, how many values it holds and
// whether they are plain values only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cif/growing_array.hpp"
#include "common/limits.hpp"

namespace cifsum {

// A line's entry: offset << 24 | value count << 17 | plain << 16 | length.
// The length has the low 16 bits, which one instruction takes.
namespace line_entry {

inline constexpr int kOffsetShift = 24;
inline constexpr int kValueShift = 17;
// At most 64 values in the 127 columns of a line that can be plain.
inline constexpr std::uint64_t kValueMask = 0x7f;
inline constexpr std::uint64_t kPlainBit = 0x10000;
inline constexpr std::uint64_t kLengthMask = 0xffff;
static_assert(kWideLineWidth <= static_cast<int>(kLengthMask));

constexpr std::uint64_t make(std::size_t offset, int length, bool plain, std::uint64_t values) {
  return static_cast<std::uint64_t>(offset) << kOffsetShift | values << kValueShift |
         (plain ? kPlainBit : 0) | static_cast<std::uint64_t>(length);
}
constexpr std::size_t offset(std::uint64_t entry) { return entry >> kOffsetShift; }
constexpr int length(std::uint64_t entry) { return static_cast<int>(entry & kLengthMask); }
constexpr int values(std::uint64_t entry) {
  return static_cast<int>(entry >> kValueShift & kValueMask);
}
constexpr bool plain(std::uint64_t entry) { return (entry & kPlainBit) != 0; }

}  // namespace line_entry

// Where the pass cuts lines, and the first line it cut.
struct LineCut {
  bool wide = false;       // at 2048 characters; else at 80
  int first_cut_line = 0;  // set by the pass when wide: 1-based, 0 for none
};

// Splits the `size` bytes at `data` into lines, at most `max_lines` of them,
// each cut to kWideLineWidth characters when cut.wide, else kLineWidth; the
// bytes up to the end of the last 64-byte block must be readable and blank.
// Writes the table words white[0..(size + 63) / 64), and the entries from
// lines.data()[0] on; returns how many. Only a line that fits the column
// masks (kMaskColumns) can be plain. Classifies the bytes with AVX2 when the
// processor has it.
std::size_t split_lines(const char* data, std::size_t size, std::uint64_t* white,
                        GrowingArray<std::uint64_t>& lines, std::size_t max_lines, LineCut& cut);

// The ways split_lines can classify the bytes, with the same outcome: the
// one every processor of the build's target runs, and AVX2.
enum class ByteClassifier { portable, avx2 };

// Whether this processor (and build) can run `classifier`.
[[nodiscard]] bool can_run(ByteClassifier classifier);

// split_lines with the classifier given; one that cannot run here is
// replaced by the portable one.
std::size_t split_lines_using(ByteClassifier classifier, const char* data, std::size_t size,
                              std::uint64_t* white, GrowingArray<std::uint64_t>& lines,
                              std::size_t max_lines, LineCut& cut);

}  // namespace cifsum
