// Hostile input end to end: the built tool on CIFs that are empty, binary,
// huge, unterminated or past every limit. Each run must end normally with
// the records and messages the limits define, and the good CIF after the
// hostile one must still get its record.
#include <gtest/gtest.h>

#include <cstddef>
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

// A directory where a CIF should be: the run stops there with status 1 and a
// message naming it; the CIF before keeps its record and its messages.
TEST(HostileInput, DirectoryInPlaceOfACifEndsTheRunKeepingEarlierRecords) {
  TempDir dir;
  write_file(dir / "1234567.cif", kGoodCif);
  std::filesystem::create_directory(dir / "1234568.cif");
  write_file(dir / "1234569.cif", kGoodCif);
  const auto result = run_tool(dir, "1234567\n3\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("cifsum: 1234568.cif: Is a directory"), std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(dir / "1234567.txt"), good_record("1234567"));
  // The reason the run ended closes the error log.
  EXPECT_EQ(split_log(read_file(dir / "1234567.err")),
            good_cif_log("1234567") + reading("1234568") +
                std::vector<std::string>{"cifsum: 1234568.cif: Is a directory"});
}

// A CIF with no end (here /dev/zero) outgrows the memory: the run ends as
// for a CIF that cannot be read, with status 1 and a message naming it,
// instead of aborting on the failed allocation.
TEST(HostileInput, EndlessCifEndsTheRunWithStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process itself when an allocation fails";
#endif
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero on this system";
  TempDir dir;
  write_file(dir / "1234567.cif", kGoodCif);
  std::filesystem::create_symlink("/dev/zero", dir / "1234568.cif");
  const std::string limited = "ulimit -v 1000000 && exec timeout " +
                              std::to_string(kRunLimitSeconds) + " " + shell_quote(CIFSUM_BINARY);
  const auto result = run_program("sh", dir.path(), "1234567\n2\n", "-c " + shell_quote(limited));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("cifsum: 1234568.cif: Cannot allocate memory"), std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(dir / "1234567.txt"), good_record("1234567"));
  EXPECT_EQ(split_log(read_file(dir / "1234567.err")),
            good_cif_log("1234567") + reading("1234568") +
                std::vector<std::string>{"cifsum: 1234568.cif: Cannot allocate memory"});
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
