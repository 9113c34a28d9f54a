// The line pass classifies bytes the portable way or with AVX2; both must give
// the same entries and the same table of blanks and tabs, byte for byte.
#include "cif/line_pass.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

constexpr std::uint64_t kUnwritten = 0x5a5a5a5a5a5a5a5aULL;

struct Split {
  std::vector<std::uint64_t> entries;
  std::vector<std::uint64_t> white;
  int first_cut_line = 0;
};

Split split(ByteClassifier classifier, std::string_view bytes, std::size_t max_lines, bool wide) {
  const std::size_t blocks = (bytes.size() + 63) / 64;
  std::string padded(bytes);
  padded.resize(64 * blocks, ' ');  // the pass reads whole blocks, blank past the end
  Split result;
  result.white.assign(blocks, kUnwritten);  // words past an early stop stay so in both
  GrowingArray<std::uint64_t> lines;
  LineCut cut{.wide = wide, .first_cut_line = -1};
  const std::size_t count = split_lines_using(classifier, padded.data(), bytes.size(),
                                              result.white.data(), lines, max_lines, cut);
  result.entries.assign(lines.data(), lines.data() + count);
  result.first_cut_line = cut.first_cut_line;
  return result;
}

std::string describe(std::uint64_t entry) {
  return "offset " + std::to_string(line_entry::offset(entry)) + " length " +
         std::to_string(line_entry::length(entry)) + (line_entry::plain(entry) ? " plain " : " ") +
         std::to_string(line_entry::values(entry)) + " values";
}

// The first difference between the two splits, or "" when there is none.
std::string first_difference(const Split& portable, const Split& avx2) {
  if (portable.entries.size() != avx2.entries.size())
    return std::to_string(portable.entries.size()) + " lines, with AVX2 " +
           std::to_string(avx2.entries.size());
  for (std::size_t i = 0; i < portable.entries.size(); ++i) {
    if (portable.entries[i] != avx2.entries[i])
      return "line " + std::to_string(i + 1) + ": " + describe(portable.entries[i]) +
             ", with AVX2 " + describe(avx2.entries[i]);
  }
  for (std::size_t i = 0; i < portable.white.size(); ++i) {
    if (portable.white[i] != avx2.white[i])
      return "white word " + std::to_string(i) + ": " + std::to_string(portable.white[i]) +
             ", with AVX2 " + std::to_string(avx2.white[i]);
  }
  if (portable.first_cut_line != avx2.first_cut_line)
    return "first line cut " + std::to_string(portable.first_cut_line) + ", with AVX2 " +
           std::to_string(avx2.first_cut_line);
  return "";
}

// Whether the two ways split `bytes` alike, with lines cut at 80 and at
// 2048; the difference otherwise.
::testing::AssertionResult split_alike(std::string_view bytes, std::size_t max_lines = SIZE_MAX) {
  for (const bool wide : {false, true}) {
    const std::string difference =
        first_difference(split(ByteClassifier::portable, bytes, max_lines, wide),
                         split(ByteClassifier::avx2, bytes, max_lines, wide));
    if (!difference.empty())
      return ::testing::AssertionFailure() << (wide ? "wide lines: " : "") << difference;
  }
  return ::testing::AssertionSuccess();
}

// Each test runs both ways, so it is skipped where only one can run.
class LinePassClassifiers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!can_run(ByteClassifier::avx2))
      GTEST_SKIP() << "this processor (or build) lacks AVX2, BMI or POPCNT: only the portable "
                      "classifier can run, there is nothing to compare it with";
  }
};

TEST_F(LinePassClassifiers, AgreeOnFilesAtBlockBoundaries) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string a63(63, 'a');
  const Case cases[] = {
      {"empty file", ""},
      {"one line feed", "\n"},
      {"CR at byte 63, LF at byte 64", a63 + "\r\n_b 1\n"},
      {"CR LF ending the first block", std::string(62, 'x') + "\r\n"},
      {"a tab and a blank at the block's ends", "\t" + std::string(62, '1') + " 2\t3\n"},
      {"81 characters across a block", std::string(40, '\n') + std::string(81, 'v') + "\n"},
      {"200 characters, no line feed", std::string(200, '9')},
      {"data_ and loop_ across a block", std::string(61, ' ') + "data_x\nloop_\n"},
      {"a line each for '\"', '#' and their high-bit twins", "1 \"a\"\n2 #c\n\xa2\xa3 3\n"},
      {"last line without a line feed", "_a 1\n_b 'x y'"},
      {"plain lines of 127 and 128 characters",
       std::string(126, '1') + " \n" + "2 " + std::string(126, '3') + "\n"},
      {"2049 characters, then 2048 and CR LF",
       std::string(2049, 'w') + "\n" + std::string(2048, 'x') + "\r\n"},
      {"a last line of 2100 characters", "a\n" + std::string(2100, 'y')},
  };
  for (const Case& c : cases) EXPECT_TRUE(split_alike(c.bytes)) << c.what;
}

// What the generated files hold, so that a change to the generator cannot
// quietly drop the cases the classifiers must agree on.
struct Occurrences {
  int empty_files = 0;
  int without_final_line_feed = 0;
  int lines_longer_than_80 = 0;
  int lines_across_blocks = 0;
  int cr_lf_at_block_start = 0;

  void count(std::string_view file) {
    if (file.empty()) ++empty_files;
    if (!file.empty() && file.back() != '\n') ++without_final_line_feed;
    std::size_t start = 0;
    for (std::size_t end = file.find('\n'); end != std::string_view::npos;
         start = end + 1, end = file.find('\n', start)) {
      if (end - start > 80) ++lines_longer_than_80;
      if (start / 64 != end / 64) ++lines_across_blocks;
      if (end % 64 == 0 && end > 0 && file[end - 1] == '\r') ++cr_lf_at_block_start;
    }
  }
};

// Lines of 0 to 200 characters, from the bytes and tokens a CIF is made of,
// ending in LF or CR LF; the last line may have no line feed.
std::string random_file(std::mt19937& random) {
  static constexpr std::string_view kBytes =
      " \t\n\r;_#'\"datlopdatlopxyzXYZ0123456789.()-\xa2\xa3\xff";
  static constexpr std::string_view kTokens[] = {
      "data_", "loop_", "_cell_length_a", "'x y'", "\"q\"", "#c", ";", "1.5(3)", "  ", "\t"};
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string file;
  const std::size_t lines = below(40);  // one file in 40 empty
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t length = below(3) == 0 ? below(201) : below(41);
    std::string line;
    while (line.size() < length) {
      if (below(6) == 0)
        line += kTokens[below(std::size(kTokens))];
      else
        line += kBytes[below(kBytes.size())];
    }
    line.resize(length);
    file += line;
    if (n + 1 < lines || below(2) == 0) file += below(3) == 0 ? "\r\n" : "\n";
  }
  return file;
}

TEST_F(LinePassClassifiers, AgreeOnGeneratedFiles) {
  std::mt19937 random(20240601);
  Occurrences seen;
  for (int round = 0; round < 4000; ++round) {
    const std::string file = random_file(random);
    seen.count(file);
    // Now and then the pass stops early, at a given number of lines.
    const std::size_t max_lines = random() % 8 == 0 ? random() % 30 : SIZE_MAX;
    ASSERT_TRUE(split_alike(file, max_lines))
        << "file " << round << ", at most " << max_lines << " lines:\n"
        << file;
  }
  EXPECT_GT(seen.empty_files, 0);
  EXPECT_GT(seen.without_final_line_feed, 0);
  EXPECT_GT(seen.lines_longer_than_80, 0);
  EXPECT_GT(seen.lines_across_blocks, 0);
  EXPECT_GT(seen.cr_lf_at_block_start, 0);
}

TEST_F(LinePassClassifiers, AgreeOnTheCorpus) {
  const std::filesystem::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".cif") continue;
    ++files;
    ASSERT_TRUE(split_alike(testing::read_file(entry.path()))) << entry.path();
  }
  EXPECT_GT(files, 0) << "no CIF in " << corpus;
}

}  // namespace
}  // namespace cifsum
