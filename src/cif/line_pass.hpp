// The line store's one pass over the bytes of a CIF: it finds the line
// feeds, fills the table of blanks and tabs (one bit a byte), and gives each
// line an entry: where it starts, its length, how many values it holds and
// whether they are plain values only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cif/growing_array.hpp"

namespace cifsum {

// A line's entry: offset << 16 | value count << 9 | plain << 8 | length.
namespace line_entry {

inline constexpr int kOffsetShift = 16;
inline constexpr int kValueShift = 9;
inline constexpr std::uint64_t kValueMask = 0x7f;  // at most 40 values in 80 columns
inline constexpr std::uint64_t kPlainBit = 0x100;
inline constexpr std::uint64_t kLengthMask = 0xff;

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

// Splits the `size` bytes at `data` into lines, at most `max_lines` of them;
// the bytes up to the end of the last 64-byte block must be readable and
// blank. Writes the table words white[0..(size + 63) / 64), and the entries
// from lines.data()[0] on; returns how many.
// Classifies the bytes with AVX2 when the processor has it.
std::size_t split_lines(const char* data, std::size_t size, std::uint64_t* white,
                        GrowingArray<std::uint64_t>& lines, std::size_t max_lines);

// The ways split_lines can classify the bytes, with the same outcome: the
// one every processor of the build's target runs, and AVX2.
enum class ByteClassifier { portable, avx2 };

// Whether this processor (and build) can run `classifier`.
[[nodiscard]] bool can_run(ByteClassifier classifier);

// split_lines with the classifier given; one that cannot run here is
// replaced by the portable one.
std::size_t split_lines_using(ByteClassifier classifier, const char* data, std::size_t size,
                              std::uint64_t* white, GrowingArray<std::uint64_t>& lines,
                              std::size_t max_lines);

}  // namespace cifsum
