// Runs with several workers: whatever their number, the console, the
// summary file and the error log are those of a one-thread run, byte for
// byte; read-ahead stays within its window and its byte budget. These tests
// run in-process, so that the ThreadSanitizer build sees the threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch_driver.hpp"
#include "driver/hostile_cifs.hpp"
#include "driver/parallel_reader.hpp"
#include "driver/run_options_for.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::options_in;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr int kJobCounts[] = {2, 8, 32};

const std::string kGoodBlock =
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_cell_volume 1000\n_cell_formula_units_Z 1\n_chemical_formula_sum 'Na Cl'\n";

struct RunBytes {
  int status = -1;
  std::string console;
  std::string diagnostics;
  std::string summary;
  std::string log;
  bool operator==(const RunBytes&) const = default;
};

// One run over `directory` in-process, with the operands FIRST COUNT.
RunBytes run(const std::filesystem::path& directory, long long first, long long count, int jobs,
             bool keep_going = false, bool aliases = false, bool wide_lines = false) {
  RunOptions options = options_in(directory, jobs);
  options.overwrite = Overwrite::kAlways;
  options.keep_going = keep_going;
  options.aliases = aliases;
  options.wide_lines = wide_lines;
  options.operands = RunOperands{first, count};
  std::istringstream in;
  std::ostringstream console;
  std::ostringstream diagnostics;
  RunBytes bytes;
  bytes.status = run_batch({in, console, diagnostics}, options);
  bytes.console = console.str();
  bytes.diagnostics = diagnostics.str();
  const std::string number = std::to_string(first);
  bytes.summary = read_file(directory / (number + ".txt"));
  bytes.log = read_file(directory / (number + ".err"));
  return bytes;
}

// The same run with 1 job and with each of kJobCounts: identical bytes.
void expect_same_for_every_job_count(const std::filesystem::path& directory, long long first,
                                     long long count, bool keep_going = false, bool aliases = false,
                                     bool wide_lines = false) {
  const RunBytes one = run(directory, first, count, 1, keep_going, aliases, wide_lines);
  EXPECT_FALSE(one.log.empty());
  for (const int jobs : kJobCounts) {
    const RunBytes many = run(directory, first, count, jobs, keep_going, aliases, wide_lines);
    EXPECT_EQ(many.status, one.status) << jobs << " jobs";
    EXPECT_EQ(many.diagnostics, one.diagnostics) << jobs << " jobs";
    EXPECT_TRUE(many.console == one.console) << jobs << " jobs: console differs";
    EXPECT_TRUE(many.summary == one.summary) << jobs << " jobs: summary differs";
    EXPECT_TRUE(many.log == one.log) << jobs << " jobs: error log differs";
  }
}

TEST(Workers, CorpusRunIsTheSameForEveryJobCount) {
  const std::filesystem::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!std::filesystem::exists(corpus / "3000001.cif")) {
    GTEST_SKIP() << "no shared corpus at " << corpus;
  }
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::filesystem::create_symlink(entry.path(), dir / entry.path().filename().string());
  }
  expect_same_for_every_job_count(dir.path(), 3000001, 700);  // past the end: a missing number
  // -a reads more blocks, in the workers as in one thread.
  expect_same_for_every_job_count(dir.path(), 3000001, 678, false, true);
  EXPECT_GT(run(dir.path(), 3000001, 678, 8, false, true).summary.size(),
            run(dir.path(), 3000001, 678, 8).summary.size());
  // So do wide lines: fewer quotes are cut off.
  expect_same_for_every_job_count(dir.path(), 3000001, 678, false, false, true);
  EXPECT_LT(run(dir.path(), 3000001, 678, 8, false, false, true).log.size(),
            run(dir.path(), 3000001, 678, 8).log.size());
}

// Odd CIFs between good ones, in one run: empty, binary, never-closed text
// and quotes, many blocks, many sites; the block name a CIF starts with
// shows in reader errors before its first block, and must be that of the
// last block of the CIF before it, however the CIFs were shared out.
TEST(Workers, OddCifsAndCarriedBlockNamesAreTheSameForEveryJobCount) {
  std::vector<std::string> cifs;
  for (int i = 0; i < 6; ++i) {
    cifs.push_back("data_good" + std::to_string(i) + "\n" + kGoodBlock);
    cifs.push_back("");  // no block, no message: the name goes on to the next CIF unseen
    cifs.push_back("'shows the name from two CIFs back\ndata_k\n");
    cifs.push_back("'unclosed before any block\ndata_after" + std::to_string(i) + "\n" +
                   kGoodBlock);
    cifs.push_back("'no block at all, and a quote left open\n");  // carries the name on
    cifs.push_back("data_\n" + kGoodBlock);  // reported under the name of the block before
    cifs.push_back("");
    cifs.push_back(std::string("\x00\xff\x01 junk\n", 9) + "data_j\n;\nnever closed\n");
  }
  std::string many_blocks;
  for (int i = 1; i <= 300; ++i) many_blocks += "data_b" + std::to_string(i) + "\n" + kGoodBlock;
  cifs.push_back(many_blocks);
  std::string many_sites = "data_sites\n" + kGoodBlock + "loop_\n_atom_site_label\n";
  for (int i = 1; i <= 12000; ++i) many_sites += "C" + std::to_string(i) + "\n";
  cifs.push_back(many_sites);
  cifs.push_back("data_last\n" + kGoodBlock);

  TempDir dir;
  for (std::size_t i = 0; i < cifs.size(); ++i) {
    write_file(dir / (std::to_string(1234567 + i) + ".cif"), cifs[i]);
  }
  write_file(dir / "1234570.pdf", "");
  expect_same_for_every_job_count(dir.path(), 1234567, static_cast<long long>(cifs.size()));
  const RunBytes one = run(dir.path(), 1234567, static_cast<long long>(cifs.size()), 1);
  // The second CIF's error names the first CIF's block.
  EXPECT_NE(one.console.find("data_good0    line    1\n Quoted string not closed"),
            std::string::npos);
}

// Every hostile CIF of the one-thread tests, in one run with a good CIF
// after each: the same bytes for every job count.
TEST(Workers, HostileCifsAreTheSameForEveryJobCount) {
  TempDir dir;
  long long number = 1234567;
  for (const hostile::HostileCase& c : hostile::hostile_cases()) {
    write_file(dir / (std::to_string(number++) + ".cif"), c.content());
    write_file(dir / (std::to_string(number++) + ".cif"), hostile::kGoodCif);
  }
  expect_same_for_every_job_count(dir.path(), 1234567, number - 1234567);
}

// Without -k the first missing number ends the run, whatever the workers
// read past it; with -k every number is tried. A CIF that cannot be read
// ends the run at its place.
TEST(Workers, GapsAndUnreadableCifsEndTheRunAtTheirPlace) {
  TempDir dir;
  for (const int n : {1234567, 1234568, 1234570, 1234571, 1234573}) {
    write_file(dir / (std::to_string(n) + ".cif"),
               "data_n" + std::to_string(n) + "\n" + kGoodBlock);
  }
  expect_same_for_every_job_count(dir.path(), 1234567, 8);
  expect_same_for_every_job_count(dir.path(), 1234567, 8, true);
  std::filesystem::create_directory(dir / "1234571.cif.tmp");
  std::filesystem::remove(dir / "1234571.cif");
  std::filesystem::rename(dir / "1234571.cif.tmp", dir / "1234571.cif");
  expect_same_for_every_job_count(dir.path(), 1234567, 8, true);
  const RunBytes one = run(dir.path(), 1234567, 8, 1, true);
  EXPECT_EQ(one.status, kExitFileError);
  EXPECT_EQ(one.diagnostics, "cifsum: 1234571.cif: not a regular file\n");
}

// -k over 1000 numbers of which every tenth has a CIF: its 100 records in
// order and 900 lines for the missing numbers, the same with 8 workers.
TEST(Workers, KeepGoingOverAThousandNumbersWithEveryTenthPresent) {
  TempDir dir;
  std::string expected_summary;
  for (int i = 0; i < 1000; i += 10) {
    const std::string number = std::to_string(2000000 + i);
    write_file(dir / (number + ".cif"), "data_x\n" + kGoodBlock);
    expected_summary +=
        "\"" + number +
        "\";\"0\";\"  10.0000\";\"  10.0000\";\"  10.0000\";\" 90.000\";\" 90.000\";"
        "\" 90.000\";\"     1000.00\";\"  2 \";\"P 1\";\"- Cl 1.00 Na 1.00 -\";\"unknown\"\r\n";
  }
  for (const int jobs : {1, 8}) {
    const RunBytes bytes = run(dir.path(), 2000000, 1000, jobs, true);
    EXPECT_EQ(bytes.status, kExitOk);
    EXPECT_EQ(bytes.summary, expected_summary);
    std::size_t missing = 0;
    for (std::size_t at = bytes.log.find(" does not exist\r\n"); at != std::string::npos;
         at = bytes.log.find(" does not exist\r\n", at + 1)) {
      ++missing;
    }
    EXPECT_EQ(missing, 900u);
    EXPECT_NE(
        bytes.log.find(
            " CIF file 2000999 does not exist\r\n\r\n >> KAV txt file 2000000.TXT  written.\r\n"),
        std::string::npos);
  }
}

// Read-ahead holds at most the window of CIFs and, beyond the one next in
// line, the byte budget; the outcomes still come in number order.
TEST(Workers, ReadAheadStaysWithinItsWindowAndBudget) {
  TempDir dir;
  std::string cif = "data_x\n" + kGoodBlock;
  cif += std::string(4000 - cif.size(), '#') + "\n";  // 4001 bytes
  for (int i = 0; i < 60; ++i) write_file(dir / (std::to_string(3000000 + i) + ".cif"), cif);
  const ReadAhead limits{8, 5, 10000};
  std::vector<long long> numbers;
  std::vector<CifOutcome::Kind> kinds;
  // The first outcome is held until other workers have taken numbers
  // ahead: otherwise, on a busy machine, one worker may read and hand on
  // every CIF alone, and nothing would be read ahead at all.
  std::atomic<ParallelReader*> started{nullptr};
  const auto held_until_others_read_ahead = [&started] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      ParallelReader* running = started.load();
      if (running != nullptr && running->peak_cifs_ahead() >= 2) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  ParallelReader reader(dir.path(), 3000000, 60, limits, [&](CifOutcome& outcome) {
    if (numbers.empty()) held_until_others_read_ahead();
    numbers.push_back(outcome.number);
    kinds.push_back(outcome.kind);
    return true;
  });
  started.store(&reader);
  reader.wait([] { return false; });
  std::vector<long long> in_order(60);
  std::iota(in_order.begin(), in_order.end(), 3000000);
  EXPECT_EQ(numbers, in_order);
  EXPECT_EQ(kinds, std::vector<CifOutcome::Kind>(60, CifOutcome::Kind::kRead));
  EXPECT_LE(reader.peak_cifs_ahead(), limits.window);
  EXPECT_LE(reader.peak_held_bytes(), limits.byte_budget + cif.size());
  EXPECT_GE(reader.peak_cifs_ahead(), 2);  // the workers did run ahead
}

}  // namespace
}  // namespace cifsum
