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

// Where tokens start in a 64-byte block, and the bytes that make a line
// more than plain values: one of _ # ' " that begins a token or is its fifth
// character (data_ and loop_). Line feeds separate tokens as blanks do.
class TokenMarks {
 public:
  void mark(const ByteClasses& block) {
    const std::uint64_t ink = ~(block.white | block.line_feeds);
    const auto ink_before = [&](int n) { return ink << n | previous_ink_ >> (64 - n); };
    previous_starts_ = starts;
    starts = ink & ~ink_before(1);
    const std::uint64_t fifth = (starts << 4 | previous_starts_ >> 60) & ink & ink_before(1) &
                                ink_before(2) & ink_before(3);
    not_plain = block.special & (starts | fifth);
    previous_ink_ = ink;
  }
  // The token start in the last byte of the block before, 0 or 1.
  [[nodiscard]] std::uint64_t start_ending_block_before() const { return previous_starts_ >> 63; }

  std::uint64_t starts = 0;     // of the block last marked
  std::uint64_t not_plain = 0;  // of the block last marked

 private:
  std::uint64_t previous_ink_ = 0;  // the file starts after a separator
  std::uint64_t previous_starts_ = 0;
};

// One pass, 64 bytes at a time. A carriage return just before the line
// feed is not part of the line; a line of more than kWidth characters is
// cut; a last line without a line feed still counts. A line of plain values
// has its values counted from running counts: the token starts before the
// line, before its byte kWidth + 1 and before its line feed. The state stays
// in locals: the stores of entries would otherwise make the loop read it
// again and again. Always inlined, so that the whole pass is compiled for
// the target of the function that runs it; one copy for each width, so
// that the pass of 80 columns is not slowed by what wide lines need. With
// wide lines, a line longer than the masks is never plain (so the token
// starts of a cut line are never counted), and the first line longer than
// kWidth, line feed and a carriage return before it left out, is noted.
template <ByteClasses (*classify)(const char*), int kWidth>
[[gnu::always_inline]] inline std::size_t split_lines_with(const char* data, std::size_t size,
                                                           std::uint64_t* white,
                                                           GrowingArray<std::uint64_t>& lines,
                                                           std::size_t max_lines, LineCut& cut) {
  constexpr bool kCutLinesCanBePlain = kWidth <= kMaskColumns;
  std::size_t count = 0;
  std::uint64_t* entries = lines.data();
  TokenMarks marks;
  std::size_t line_start = 0;
  std::size_t next_not_plain = SIZE_MAX;  // the first such byte at or after line_start
  std::uint64_t starts_before_block = 0;
  std::uint64_t starts_before_line = 0;
  std::uint64_t starts_before_cut = 0;  // the current line's byte kWidth + 1, once it is read
  const auto add_line = [&](int length, std::uint64_t starts_in_line) {
    bool plain = next_not_plain >= line_start + static_cast<std::size_t>(length) &&
                 !(length > 0 && data[line_start] == ';');
    if constexpr (!kCutLinesCanBePlain) plain = plain && length <= kMaskColumns;
    entries[count++] = line_entry::make(line_start, length, plain,
                                        plain ? starts_in_line - starts_before_line : 0);
  };
  const auto note_cut = [&] {
    if constexpr (!kCutLinesCanBePlain) {
      if (cut.first_cut_line == 0) cut.first_cut_line = static_cast<int>(count);
    }
  };
  const std::size_t blocks = (size + 63) / 64;
  for (std::size_t block = 0; block < blocks && count < max_lines; ++block) {
    if (lines.capacity() - count < 64) {
      lines.reserve(count + 64, count);
      entries = lines.data();
    }
    const std::size_t base = 64 * block;
    const ByteClasses classes = classify(data + base);
    white[block] = classes.white;
    marks.mark(classes);
    const auto starts_before = [&](std::size_t at) {  // `at` in this block, or just past it
      return starts_before_block +
             static_cast<std::uint64_t>(bit_count(marks.starts & low_bits(at - base)));
    };
    if (next_not_plain == SIZE_MAX && marks.not_plain != 0)
      next_not_plain = base + static_cast<std::size_t>(std::countr_zero(marks.not_plain));
    if constexpr (kCutLinesCanBePlain) {
      if (line_start + kWidth >= base && line_start + kWidth < base + 64)
        starts_before_cut = starts_before(line_start + kWidth);
    }
    for (std::uint64_t feeds = classes.line_feeds; feeds != 0 && count < max_lines;
         feeds &= feeds - 1) {
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(feeds));
      const std::size_t piece = end - line_start;
      // A line feed begins no token: the starts before it are those before the next line.
      const std::uint64_t starts_before_next = starts_before(end);
      if (piece > kWidth) {
        add_line(kWidth, starts_before_cut);
        if (piece > kWidth + 1 || data[end - 1] != '\r') note_cut();
      } else if (piece > 0 && data[end - 1] == '\r') {
        // Not the carriage return, which may have begun a token.
        add_line(static_cast<int>(piece) - 1,
                 end > base ? starts_before(end - 1)
                            : starts_before_block - marks.start_ending_block_before());
      } else {
        add_line(static_cast<int>(piece), starts_before_next);
      }
      line_start = end + 1;
      starts_before_line = starts_before_next;
      if (next_not_plain < line_start) {
        const std::uint64_t later =
            line_start - base < 64 ? marks.not_plain & ~low_bits(line_start - base) : 0;
        next_not_plain =
            later != 0 ? base + static_cast<std::size_t>(std::countr_zero(later)) : SIZE_MAX;
      }
    }
    starts_before_block += static_cast<std::uint64_t>(bit_count(marks.starts));
  }
  if (line_start < size && count < max_lines) {
    if (lines.capacity() == count) lines.reserve(count + 1, count);
    entries = lines.data();
    const std::size_t piece = size - line_start;
    add_line(static_cast<int>(std::min<std::size_t>(piece, kWidth)),
             piece > kWidth ? starts_before_cut : starts_before_block);
    if (piece > kWidth) note_cut();
  }
  return count;
}

// One function for each width and classifier: the pass of one width in a
// function of its own, so that the pass of 80 columns keeps its registers.
template <int kWidth>
std::size_t split_lines_portable(const char* data, std::size_t size, std::uint64_t* white,
                                 GrowingArray<std::uint64_t>& lines, std::size_t max_lines,
                                 LineCut& cut) {
  return split_lines_with<classify_64, kWidth>(data, size, white, lines, max_lines, cut);
}

#if defined(CIFSUM_AVX2_CLASSIFIER)
// The pass, its lambdas and TokenMarks have internal linkage: no copy of
// them compiled here for AVX2 can be the one the linker keeps for code that
// runs on every processor.
template <int kWidth>
[[gnu::target("avx2,bmi,popcnt")]] std::size_t split_lines_avx2(const char* data, std::size_t size,
                                                                std::uint64_t* white,
                                                                GrowingArray<std::uint64_t>& lines,
                                                                std::size_t max_lines,
                                                                LineCut& cut) {
  return split_lines_with<classify_64_avx2, kWidth>(data, size, white, lines, max_lines, cut);
}
#endif

bool avx2_runs() {
#if defined(CIFSUM_AVX2_CLASSIFIER)
  static const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("popcnt");
  return runs;
#else
  return false;
#endif
}

}  // namespace

bool can_run(ByteClassifier classifier) {
  return classifier == ByteClassifier::portable || avx2_runs();
}

std::size_t split_lines(const char* data, std::size_t size, std::uint64_t* white,
                        GrowingArray<std::uint64_t>& lines, std::size_t max_lines, LineCut& cut) {
  cut.first_cut_line = 0;
#if defined(CIFSUM_AVX2_CLASSIFIER)
  if (avx2_runs()) {
    return cut.wide ? split_lines_avx2<kWideLineWidth>(data, size, white, lines, max_lines, cut)
                    : split_lines_avx2<kLineWidth>(data, size, white, lines, max_lines, cut);
  }
#endif
  return cut.wide ? split_lines_portable<kWideLineWidth>(data, size, white, lines, max_lines, cut)
                  : split_lines_portable<kLineWidth>(data, size, white, lines, max_lines, cut);
}

std::size_t split_lines_using(ByteClassifier classifier, const char* data, std::size_t size,
                              std::uint64_t* white, GrowingArray<std::uint64_t>& lines,
                              std::size_t max_lines, LineCut& cut) {
  if (classifier != ByteClassifier::portable)
    return split_lines(data, size, white, lines, max_lines, cut);
  cut.first_cut_line = 0;
  return cut.wide ? split_lines_portable<kWideLineWidth>(data, size, white, lines, max_lines, cut)
                  : split_lines_portable<kLineWidth>(data, size, white, lines, max_lines, cut);
}

}  // namespace cifsum
