// The line a run with operands ends with on standard error: the CIFs read,
// the records written, the missing numbers met, and the hint to -a for
// blocks skipped for want of a space group that hold a newer name of one.
// A run that ends early ends with its reason instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch_driver.hpp"
#include "driver/run_options_for.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;
using testing::write_file;

constexpr long long kFirst = 1234567;

const std::string kCell =
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
const std::string kDottedCell =
    "_cell.length_a 10\n_cell.length_b 10\n_cell.length_c 10\n"
    "_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 90\n";

std::string block(const std::string& name, const std::string& items) {
  return "data_" + name + "\n" + items;
}

const std::string kRecordBlock = block("old", "_symmetry_space_group_name_H-M 'P 1'\n" + kCell);
// Only newer names of the space group: skipped without -a, read with it.
const std::string kNewerHermannMauguin =
    block("hm_alt", "_space_group_name_H-M_alt 'P 1'\n" + kCell);
const std::string kNewerHall = block("hall", "_space_group.name_Hall '-P 1'\n" + kDottedCell);
// Skipped with -a too: the newer cell gives no space group.
const std::string kNoSpaceGroup = block("global", kDottedCell);
// Held, and so read by -a, which finds no space group in it.
const std::string kUnknownNewer = block("unknown", "_space_group_name_H-M_alt ?\n" + kCell);

struct EndLineCase {
  const char* what;
  // The CIFs of the run from kFirst on, "" for a missing number.
  std::vector<std::string> cifs;
  long long count;
  bool keep_going;
  bool aliases;
  std::string end_line;
};

std::vector<EndLineCase> end_line_cases() {
  const std::string one = kRecordBlock;
  const std::string two =
      kRecordBlock + block("second", "_symmetry_space_group_name_Hall '-P 1'\n" + kCell);
  return {
      {"every number there",
       {one, one, one},
       3,
       false,
       false,
       "cifsum: 3 CIFs read, 3 records, 0 missing"},
      {"a count of 0", {one}, 0, false, false, "cifsum: 0 CIFs read, 0 records, 0 missing"},
      {"the run ends at the first gap",
       {one, two, "", one},
       4,
       false,
       false,
       "cifsum: 2 CIFs read, 3 records, 1 missing"},
      {"-k counts every gap, the last numbers too",
       {one, "", two, "", one},
       7,
       true,
       false,
       "cifsum: 3 CIFs read, 4 records, 4 missing"},
      {"a CIF without a record",
       {one, kNoSpaceGroup, one},
       3,
       true,
       false,
       "cifsum: 3 CIFs read, 2 records, 0 missing"},
      {"-k where the first number is missing",
       {"", one},
       2,
       true,
       false,
       "cifsum: 1 CIF read, 1 record, 1 missing"},
      {"newer space-group names without -a",
       {kNewerHermannMauguin + kNoSpaceGroup, "", one},
       3,
       true,
       false,
       "cifsum: 2 CIFs read, 1 record, 1 missing; 1 block holds newer data names: -a reads them"},
      {"newer names in two blocks and two CIFs",
       {kNewerHermannMauguin + kRecordBlock, kNewerHall + kNoSpaceGroup},
       2,
       false,
       false,
       "cifsum: 2 CIFs read, 1 record, 0 missing; 2 blocks hold newer data names: -a reads them"},
      {"-a reads them: no hint",
       {kNewerHermannMauguin + kRecordBlock, kNewerHall + kNoSpaceGroup},
       2,
       false,
       true,
       "cifsum: 2 CIFs read, 3 records, 0 missing"},
      {"a newer name given as ? without -a",
       {kUnknownNewer},
       1,
       false,
       false,
       "cifsum: 1 CIF read, 0 records, 0 missing; 1 block holds newer data names: -a reads them"},
      {"a newer name given as ? with -a: read, so no hint",
       {kUnknownNewer},
       1,
       false,
       true,
       "cifsum: 1 CIF read, 0 records, 0 missing"},
  };
}

struct RunEnd {
  int status = -1;
  std::string diagnostics;
};

RunEnd run_with_operands(const std::filesystem::path& directory, long long count, int jobs,
                         bool keep_going, bool aliases) {
  RunOptions options = testing::options_in(directory, jobs);
  options.overwrite = Overwrite::kAlways;
  options.keep_going = keep_going;
  options.aliases = aliases;
  options.operands = RunOperands{kFirst, count};
  std::istringstream in;
  std::ostringstream console;
  std::ostringstream diagnostics;
  const int status = run_batch({in, console, diagnostics}, options);
  return {status, diagnostics.str()};
}

TEST(EndLine, CountsOfTheRunWithOneJobAndWithFour) {
  for (const EndLineCase& c : end_line_cases()) {
    TempDir dir;
    for (std::size_t i = 0; i < c.cifs.size(); ++i) {
      if (c.cifs[i].empty()) continue;
      write_file(dir / (std::to_string(kFirst + static_cast<long long>(i)) + ".cif"), c.cifs[i]);
    }
    for (const int jobs : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(jobs) + " jobs");
      const RunEnd end = run_with_operands(dir.path(), c.count, jobs, c.keep_going, c.aliases);
      EXPECT_EQ(end.status, kExitOk);
      EXPECT_EQ(end.diagnostics, c.end_line + "\n");
    }
  }
}

// A run that ends early ends with its reason alone, as before there was an
// end line.
TEST(EndLine, RunThatEndsEarlyEndsWithItsReason) {
  TempDir dir;
  write_file(dir / "1234567.cif", kRecordBlock);
  std::filesystem::create_directory(dir / "1234568.cif");
  write_file(dir / "1234569.cif", kRecordBlock);
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs");
    const RunEnd end = run_with_operands(dir.path(), 3, jobs, false, false);
    EXPECT_EQ(end.status, kExitFileError);
    EXPECT_EQ(end.diagnostics.rfind("cifsum: 1234568.cif: ", 0), 0u) << end.diagnostics;
    EXPECT_EQ(end.diagnostics.find('\n'), end.diagnostics.size() - 1) << end.diagnostics;
  }
}

}  // namespace
}  // namespace cifsum
