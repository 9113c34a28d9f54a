#include "cif/line_pass.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "cif/byte_classes.hpp"
#include "cif/line_masks.hpp"
#include "common/limits.hpp"

namespace cifsum {
namespace {

constexpr std::uint64_t low_bits(std::size_t n) {  // n = 0..64
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Blocks classified before their lines are split: the classification then
// runs in a loop of its own, which keeps its words in registers.
constexpr std::size_t kChunk = 64;

// What the pass knows of the blocks of one chunk: where tokens start, and
// the bytes that make a line more than plain values: one of _ # ' " that
// begins a token or is its fifth character (data_ and loop_). Line feeds
// separate tokens as blanks do.
struct ChunkMarks {
  std::array<std::uint64_t, kChunk> line_feeds{};
  std::array<std::uint64_t, kChunk> starts{};
  std::array<std::uint64_t, kChunk> not_plain{};
  std::array<std::uint64_t, kChunk> starts_before{};  // token starts before the block, in the file
};

class LineSplitter {
 public:
  LineSplitter(const char* data, std::size_t size, GrowingArray<std::uint64_t>& lines,
               std::size_t max_lines)
      : data_(data), size_(size), lines_(lines), max_lines_(max_lines) {}

  void classify(std::size_t first_block, std::size_t blocks, std::uint64_t* white);
  void split(std::size_t first_block, std::size_t blocks);
  void add_last_line();
  [[nodiscard]] std::size_t count() const { return count_; }

 private:
  const char* data_;
  std::size_t size_;
  GrowingArray<std::uint64_t>& lines_;
  std::size_t max_lines_;
  std::size_t count_ = 0;
  ChunkMarks marks_;
  // Carried from block to block.
  std::uint64_t ink_before_ = 0;       // of the block before: non-separators
  std::uint64_t starts_before_ = 0;    // of the block before: token starts
  std::uint64_t starts_total_ = 0;     // token starts before the next block to classify
  std::uint64_t previous_starts_ = 0;  // of the block split last
  // Of the line not yet ended.
  std::size_t line_start_ = 0;
  std::size_t next_not_plain_ = SIZE_MAX;  // first such byte at or after its start
  std::uint64_t starts_before_line_ = 0;
  std::uint64_t starts_before_81st_ = 0;  // before its 81st byte, once that is split
};

void LineSplitter::classify(std::size_t first_block, std::size_t blocks, std::uint64_t* white) {
  for (std::size_t k = 0; k < blocks; ++k) {
    const ByteClasses classes = classify_64(data_ + 64 * (first_block + k));
    white[first_block + k] = classes.white;
    const std::uint64_t ink = ~(classes.white | classes.line_feeds);
    const auto ink_before = [&](int n) { return ink << n | ink_before_ >> (64 - n); };
    const std::uint64_t starts = ink & ~ink_before(1);
    const std::uint64_t fifth =
        (starts << 4 | starts_before_ >> 60) & ink & ink_before(1) & ink_before(2) & ink_before(3);
    marks_.line_feeds[k] = classes.line_feeds;
    marks_.starts[k] = starts;
    marks_.not_plain[k] = classes.special & (starts | fifth);
    marks_.starts_before[k] = starts_total_;
    starts_total_ += static_cast<std::uint64_t>(bit_count(starts));
    ink_before_ = ink;
    starts_before_ = starts;
  }
}

// The lines that end in the chunk just classified. A carriage return just
// before the line feed is not part of the line; a line of more than 80
// characters is cut. Values are counted from the token starts before the
// line, before its 81st byte and before its line feed. The loop works on
// copies of the splitter's state, which the stores of entries would
// otherwise make it read again and again.
void LineSplitter::split(std::size_t first_block, std::size_t blocks) {
  std::size_t count = count_;
  std::size_t line_start = line_start_;
  std::size_t next_not_plain = next_not_plain_;
  std::uint64_t starts_before_line = starts_before_line_;
  std::uint64_t starts_before_81st = starts_before_81st_;
  std::uint64_t previous_starts = previous_starts_;
  for (std::size_t k = 0; k < blocks && count < max_lines_; ++k) {
    if (lines_.capacity() - count < 64) lines_.reserve(count + 64, count);
    std::uint64_t* const entries = lines_.data();
    const std::size_t base = 64 * (first_block + k);
    const std::uint64_t starts = marks_.starts[k];
    const std::uint64_t not_plain = marks_.not_plain[k];
    const std::uint64_t starts_before_block = marks_.starts_before[k];
    const auto starts_before = [&](std::size_t at) {  // `at` in this block, or just past it
      return starts_before_block +
             static_cast<std::uint64_t>(bit_count(starts & low_bits(at - base)));
    };
    if (next_not_plain == SIZE_MAX && not_plain != 0)
      next_not_plain = base + static_cast<std::size_t>(std::countr_zero(not_plain));
    if (line_start + kLineWidth >= base && line_start + kLineWidth < base + 64)
      starts_before_81st = starts_before(line_start + kLineWidth);
    for (std::uint64_t feeds = marks_.line_feeds[k]; feeds != 0 && count < max_lines_;
         feeds &= feeds - 1) {
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(feeds));
      const std::size_t piece = end - line_start;
      const std::uint64_t starts_before_end = starts_before(end);
      std::uint64_t starts_in_line = starts_before_81st;
      int length = kLineWidth;
      if (piece <= kLineWidth) {
        length = static_cast<int>(piece);
        starts_in_line = starts_before_end;
        if (piece > 0 && data_[end - 1] == '\r') {
          --length;
          // Not the carriage return, which may have begun a token.
          starts_in_line =
              end > base ? starts_before(end - 1) : starts_before_block - (previous_starts >> 63);
        }
      }
      const bool plain = next_not_plain >= line_start + static_cast<std::size_t>(length) &&
                         !(length > 0 && data_[line_start] == ';');
      // Only a line of plain values has its values counted.
      entries[count++] = line_entry::make(line_start, length, plain,
                                          plain ? starts_in_line - starts_before_line : 0);
      // A line feed begins no token.
      line_start = end + 1;
      starts_before_line = starts_before_end;
      if (next_not_plain < line_start) {
        const std::uint64_t later =
            line_start - base < 64 ? not_plain & ~low_bits(line_start - base) : 0;
        next_not_plain =
            later != 0 ? base + static_cast<std::size_t>(std::countr_zero(later)) : SIZE_MAX;
      }
    }
    previous_starts = starts;
  }
  count_ = count;
  line_start_ = line_start;
  next_not_plain_ = next_not_plain;
  starts_before_line_ = starts_before_line;
  starts_before_81st_ = starts_before_81st;
  previous_starts_ = previous_starts;
}

// A last line without a line feed still counts.
void LineSplitter::add_last_line() {
  if (line_start_ >= size_ || count_ >= max_lines_) return;
  if (lines_.capacity() == count_) lines_.reserve(count_ + 1, count_);
  const std::size_t piece = size_ - line_start_;
  const int length = static_cast<int>(std::min<std::size_t>(piece, kLineWidth));
  const bool plain = next_not_plain_ >= line_start_ + static_cast<std::size_t>(length) &&
                     data_[line_start_] != ';';
  const std::uint64_t starts_in_line = piece > kLineWidth ? starts_before_81st_ : starts_total_;
  lines_.data()[count_++] = line_entry::make(line_start_, length, plain,
                                             plain ? starts_in_line - starts_before_line_ : 0);
}

}  // namespace

std::size_t split_lines(const char* data, std::size_t size, std::uint64_t* white,
                        GrowingArray<std::uint64_t>& lines, std::size_t max_lines) {
  LineSplitter splitter(data, size, lines, max_lines);
  const std::size_t blocks = (size + 63) / 64;
  for (std::size_t first = 0; first < blocks && splitter.count() < max_lines; first += kChunk) {
    const std::size_t n = std::min(kChunk, blocks - first);
    splitter.classify(first, n, white);
    splitter.split(first, n);
  }
  splitter.add_last_line();
  return splitter.count();
}

}  // namespace cifsum
