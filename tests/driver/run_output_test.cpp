// What a run leaves on disk: whole CIFs only, also when it is stopped part
// way, and the same files every time for the same input.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch_driver.hpp"
#include "driver/run_options_for.hpp"
#include "support/blocked_open.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

const std::string kSpaceGroupAndCell =
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_cell_volume 1000\n_cell_formula_units_Z 1\n_chemical_formula_sum 'Na Cl'\n";

std::string good_block(const std::string& name) {
  return "data_" + name + "\n" + kSpaceGroupAndCell;
}

std::string good_record(const std::string& number) {
  return "\"" + number +
         "\";\"0\";\"  10.0000\";\"  10.0000\";\"  10.0000\";\" 90.000\";\" 90.000\";\" 90.000\";"
         "\"     1000.00\";\"  2 \";\"P 1\";\"- Cl 1.00 Na 1.00 -\";\"unknown\"\r\n";
}

std::string block_log(const std::string& name) {
  return " Use the data in block " + name +
         "\r\n Chemical formula::\r\nCl   1.00 Na   1.00\r\n data item _atom_site_label not "
         "found\r\n";
}

std::string reading_log(const std::string& number) {
  return "\r\n Reading data from " + number + ".cif\r\n";
}

// A CIF of `blocks` blocks with a record each: its records and messages are
// far more than an output stream buffers.
std::string many_record_cif(int blocks) {
  std::string cif;
  for (int i = 1; i <= blocks; ++i) cif += good_block("b" + std::to_string(i));
  return cif;
}

std::string file_size_or_none(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? "none" : std::to_string(size);
}

// A console that notes, at each line the run writes, how large the summary
// file and the error log are on disk at that moment.
class WatchingConsole : public std::streambuf {
 public:
  struct Snapshot {
    std::string line;
    std::string summary_size;
    std::string log_size;
  };
  WatchingConsole(std::filesystem::path summary, std::filesystem::path log)
      : summary_(std::move(summary)), log_(std::move(log)) {}
  const std::vector<Snapshot>& snapshots() const { return snapshots_; }

 protected:
  int_type overflow(int_type c) override {
    if (c == '\n') {
      snapshots_.push_back({line_, file_size_or_none(summary_), file_size_or_none(log_)});
      line_.clear();
    } else if (c != traits_type::eof()) {
      line_ += static_cast<char>(c);
    }
    return traits_type::not_eof(c);
  }

 private:
  std::filesystem::path summary_;
  std::filesystem::path log_;
  std::string line_;
  std::vector<Snapshot> snapshots_;
};

// While a CIF is being read, the files on disk hold the CIFs before it and
// nothing of it: a run stopped then keeps whole CIFs only.
TEST(RunOutput, NothingOfACifReachesTheFilesBeforeItIsDone) {
  TempDir dir;
  write_file(dir / "1234567.cif", good_block("first"));
  write_file(dir / "1234568.cif", many_record_cif(600));
  WatchingConsole watcher(dir / "1234567.txt", dir / "1234567.err");
  std::ostream console(&watcher);
  std::istringstream in("1234567\n3\n");
  std::ostringstream diagnostics;
  ASSERT_EQ(run_batch({in, console, diagnostics}, testing::options_in(dir.path())), kExitOk)
      << diagnostics.str();

  const std::string first_records = good_record("1234567");
  const std::string first_log = reading_log("1234567") + block_log("first");
  int lines_seen = 0;
  bool in_second = false;
  for (const auto& snapshot : watcher.snapshots()) {
    if (snapshot.line == " Reading data from 1234568.cif") in_second = true;
    if (snapshot.line == " CIF file 1234569 does not exist") break;
    if (!in_second) continue;
    ++lines_seen;
    ASSERT_EQ(snapshot.summary_size, std::to_string(first_records.size()))
        << "at console line: " << snapshot.line;
    ASSERT_EQ(snapshot.log_size, std::to_string(first_log.size()))
        << "at console line: " << snapshot.line;
  }
  EXPECT_GT(lines_seen, 600 * 4);

  std::string records = first_records;
  for (int i = 0; i < 600; ++i) records += good_record("1234568");
  EXPECT_EQ(read_file(dir / "1234567.txt"), records);
}

// The number of leading sections whose concatenation is `text`, if it is one.
std::optional<std::size_t> whole_sections(const std::string& text,
                                          const std::vector<std::string>& sections) {
  std::string prefix;
  for (std::size_t k = 0; k <= sections.size(); ++k) {
    if (prefix == text) return k;
    if (k == sections.size() || prefix.size() >= text.size()) break;
    prefix += sections[k];
  }
  return std::nullopt;
}

// A run killed with SIGKILL part way keeps exactly the records and messages
// of the CIFs it finished: three quick ones, then slow ones, each with 600
// records and a block of two million lines after them, then one whose open
// waits (BlockedOpen), then more slow ones, which workers read ahead
// meanwhile.
// The kill comes while the run waits, so that it lands in no write(): the
// kernel may cut a write short when SIGKILL arrives within it, and no
// writer can prevent that. With one job, and with eight.
void expect_killed_run_keeps_whole_cifs(const char* jobs) {
  SCOPED_TRACE(std::string("-j ") + jobs);
  constexpr int kQuick = 3;
  constexpr int kSlowBefore = 4;  // slow CIFs before the blocked one
  constexpr int kSlowAfter = 16;
  TempDir dir;
  std::vector<std::string> record_sections;
  std::vector<std::string> log_sections;
  for (int i = 0; i < kQuick; ++i) {
    const std::string number = std::to_string(1234567 + i);
    write_file(dir / (number + ".cif"), good_block("quick"));
    record_sections.push_back(good_record(number));
    log_sections.push_back(reading_log(number) + block_log("quick"));
  }
  std::string slow = many_record_cif(600) + "data_tail\nloop_\n_atom_site_label\n";
  for (int i = 0; i < 2000000; ++i) slow += "C1\n";
  std::string slow_blocks_log;
  for (int i = 1; i <= 600; ++i) slow_blocks_log += block_log("b" + std::to_string(i));
  slow_blocks_log += " Use the data in block tail\r\n No suitable space group information\r\n";
  const auto slow_file = dir / "slow";
  write_file(slow_file, slow);
  const int blocked_at = kQuick + kSlowBefore;
  const testing::BlockedOpen blocked(dir.path(), std::to_string(1234567 + blocked_at) + ".cif");
  for (int i = kQuick; i <= blocked_at + kSlowAfter; ++i) {
    const std::string number = std::to_string(1234567 + i);
    if (i == blocked_at) {
      write_file(dir / (number + ".cif"), "");
      continue;
    }
    std::filesystem::create_hard_link(slow_file, dir / (number + ".cif"));
    if (i > blocked_at) continue;  // never written: the run is killed while it waits
    std::string records;
    for (int b = 0; b < 600; ++b) records += good_record(number);
    record_sections.push_back(records);
    log_sections.push_back(reading_log(number) + slow_blocks_log);
  }
  write_file(dir / "answers", "1234567\n" + std::to_string(blocked_at + kSlowAfter + 1) + "\n");

  std::vector<std::string> environment = testing::environment_with(blocked.environment());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const int in = open("answers", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    execle(CIFSUM_BINARY, CIFSUM_BINARY, "-j", jobs, static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }

  // Kill it once everything before the blocked CIF is written and it waits there.
  std::size_t before_size = 0;
  for (const std::string& section : record_sections) before_size += section.size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code error;
  while (!(std::filesystem::file_size(dir / "1234567.txt", error) >= before_size && !error) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the run ended before it was killed; status " << status;

  const auto records = whole_sections(read_file(dir / "1234567.txt"), record_sections);
  ASSERT_TRUE(records.has_value()) << "the summary holds part of a CIF";
  EXPECT_EQ(*records, record_sections.size());
  const auto messages = whole_sections(read_file(dir / "1234567.err"), log_sections);
  ASSERT_TRUE(messages.has_value()) << "the error log holds part of a CIF";
  EXPECT_EQ(*messages, log_sections.size());
}

TEST(RunOutput, KilledRunKeepsTheRecordsOfEveryFinishedCif) {
  expect_killed_run_keeps_whole_cifs("1");
  expect_killed_run_keeps_whole_cifs("8");
}

std::vector<std::string> directory_listing(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Two runs over the same CIFs, from two directories, give the same console
// and the same files byte for byte.
void expect_identical_runs(const std::filesystem::path& source, const std::string& first,
                           int count) {
  TempDir one;
  TempDir two;
  for (const TempDir* dir : {&one, &two}) {
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
      std::filesystem::create_symlink(entry.path(), dir->path() / entry.path().filename());
    }
  }
  const std::string answers = first + "\n" + std::to_string(count) + "\n";
  const auto run_one = run_program(CIFSUM_BINARY, one.path(), answers);
  const auto run_two = run_program(CIFSUM_BINARY, two.path(), answers);
  EXPECT_EQ(run_one.exit_status, 0);
  EXPECT_EQ(run_two.exit_status, 0);
  EXPECT_EQ(run_one.out, run_two.out);
  EXPECT_EQ(run_one.err, run_two.err);
  EXPECT_EQ(directory_listing(one.path()), directory_listing(two.path()));
  for (const std::string suffix : {".txt", ".err"}) {
    const std::string text = read_file(one / (first + suffix));
    EXPECT_FALSE(text.empty()) << suffix;
    EXPECT_EQ(text, read_file(two / (first + suffix))) << suffix;
  }
}

TEST(RunOutput, TwoRunsOverTheExamplesGiveIdenticalFiles) {
  const auto examples =
      std::filesystem::path(CIFSUM_TEST_DATA_DIR).parent_path().parent_path().parent_path() /
      "examples";
  ASSERT_TRUE(std::filesystem::exists(examples / "1234567.cif")) << examples;
  expect_identical_runs(examples, "1234567", 4);
}

TEST(RunOutput, TwoRunsOverTheCorpusGiveIdenticalFiles) {
  const std::filesystem::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!std::filesystem::exists(corpus / "3000001.cif"))
    GTEST_SKIP() << "no development corpus at " << corpus;
  expect_identical_runs(corpus, "3000001", 1000);
}

}  // namespace
}  // namespace cifsum
