// Hostile input end to end: the built tool on CIFs that are empty, binary,
// huge, unterminated or past every limit. Each run must end normally with
// the records and messages the limits define, and the good CIF after the
// hostile one must still get its record.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "driver/hostile_cifs.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::read_file;
using testing::run_program;
using testing::shell_quote;
using testing::TempDir;
using testing::write_file;

// A hang fails the test after this long instead of blocking the suite.
constexpr int kRunLimitSeconds = 60;

testing::RunResult run_tool(const TempDir& dir, const std::string& input) {
  return run_program("timeout", dir.path(), input,
                     std::to_string(kRunLimitSeconds) + " " + shell_quote(CIFSUM_BINARY));
}

using namespace hostile;  // the cases and their pieces

TEST(HostileInput, EachCifEndsWithItsDefinedOutputAndTheRunGoesOn) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "1234567.cif", c.content());
    write_file(dir / "1234568.cif", kGoodCif);
    const auto result = run_tool(dir, "1234567\n2\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(dir / "1234567.txt"), c.records + good_record("1234568"));
    EXPECT_EQ(split_log(read_file(dir / "1234567.err")),
              c.log + good_cif_log("1234568") + closing_log());
  }
}

// Bytes of every value, NULs included, with no "data_" among them: no block,
// so at most the scanner's complaints about quotes, and no record.
TEST(HostileInput, RandomBytesWithNulsGiveNoBlock) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(256 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  for (std::size_t at = bytes.find("data_"); at != std::string::npos; at = bytes.find("data_"))
    bytes[at] = 'D';
  ASSERT_NE(bytes.find('\0'), std::string::npos);
  TempDir dir;
  write_file(dir / "1234567.cif", bytes);
  write_file(dir / "1234568.cif", kGoodCif);
  const auto result = run_tool(dir, "1234567\n2\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_file(dir / "1234567.txt"), good_record("1234568"));
  const Lines log = split_log(read_file(dir / "1234567.err"));
  const Lines head = reading("1234567");
  const Lines tail = good_cif_log("1234568") + closing_log();
  ASSERT_GE(log.size(), head.size() + tail.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + 2), head);
  EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(tail.size()), log.end()), tail);
  for (auto line = log.begin() + 2; line != log.end() - static_cast<std::ptrdiff_t>(tail.size());
       ++line) {
    EXPECT_EQ(*line, " Quoted string not closed");
  }
}

// What is not a regular file, or is larger than 1 GiB, is not read where
// a CIF should be: neither a directory, nor a FIFO (which would wait for a
// writer), nor a device without end, nor a sparse file of 1100 MiB. The
// run ends there at once with status 1 and the reason, which also closes
// the error log; the CIF before keeps its record and its messages, and
// the one after is not read.
TEST(HostileInput, FileThatIsNotReadInPlaceOfACifEndsTheRunKeepingEarlierRecords) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;  // makes the CIF's place
    const char* reason;
  };
  const Case cases[] = {
      {"a directory", [](const auto& at) { std::filesystem::create_directory(at); },
       "not a regular file"},
      {"a FIFO", [](const auto& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to a FIFO",
       [](const auto& at) {
         const auto fifo = at.parent_path() / "fifo";
         ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         std::filesystem::create_symlink(fifo, at);
       },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
       "not a regular file"},
      {"a sparse file of 1100 MiB",
       [](const auto& at) {
         write_file(at, "data_x\n");
         std::filesystem::resize_file(at, std::uintmax_t{1100} << 20);
       },
       "larger than 1 GiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "1234567.cif", kGoodCif);
    c.make(dir / "1234568.cif");
    write_file(dir / "1234569.cif", kGoodCif);
    const auto start = std::chrono::steady_clock::now();
    const auto result = run_tool(dir, "1234567\n3\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const std::string line = std::string("cifsum: 1234568.cif: ") + c.reason;
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, line + "\n");
    EXPECT_EQ(read_file(dir / "1234567.txt"), good_record("1234567"));
    EXPECT_EQ(split_log(read_file(dir / "1234567.err")),
              good_cif_log("1234567") + reading("1234568") + std::vector<std::string>{line});
  }
}

// Binary junk, an unclosed quote, a miscounted loop and a text field that
// never closes in the middle CIF: its block yields no record, and both good
// CIFs around it get theirs.
TEST(HostileInput, CorruptCifBetweenTwoGoodOnesKeepsBothRecords) {
  const std::string corrupt = std::string("\x00\xff\x01 junk\n", 9) +
                              "data_bad\n_symmetry_space_group_name_H-M 'P 1\n"
                              "loop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\nO1\n"
                              "_cell_length_a\n;\nnever closed\n";
  TempDir dir;
  write_file(dir / "1234567.cif", kGoodCif);
  write_file(dir / "1234568.cif", corrupt);
  write_file(dir / "1234569.cif", kGoodCif);
  const auto result = run_tool(dir, "1234567\n3\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir / "1234567.txt"), good_record("1234567") + good_record("1234569"));
  const Lines corrupt_log = {" Quoted string not closed", "  Item miscount in loop",
                             "  Unexpected end of data", " Use the data in block bad",
                             " _cell_length_a                   not found"};
  EXPECT_EQ(split_log(read_file(dir / "1234567.err")), good_cif_log("1234567") +
                                                           reading("1234568") + corrupt_log +
                                                           good_cif_log("1234569") + closing_log());
}

}  // namespace
}  // namespace cifsum
