// Runs that fail part way: files that cannot be written, an error log whose
// name is taken, a console that cannot be written, signals. Every one must
// end with whole CIFs in both files, a message that says what happened and
// the documented exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/record_block.hpp"
#include "support/blocked_open.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::ChildSetup;
using testing::read_file;
using testing::run_child;
using testing::TempDir;
using testing::write_file;

constexpr long long kFirst = 1234567;

const std::string& kBlock = testing::kRecordBlock;

// CIF i has (i % 4) + 1 blocks, times `scale`, each with a record.
std::string cif_of(int i, int scale = 1) {
  std::string cif;
  for (int b = 0; b < (i % 4 + 1) * scale; ++b) {
    cif += "data_c" + std::to_string(i) + "b" + std::to_string(b) + "\n" + kBlock;
  }
  return cif;
}

void write_run(const std::filesystem::path& dir, int count, int scale = 1) {
  for (int i = 0; i < count; ++i)
    write_file(dir / (std::to_string(kFirst + i) + ".cif"), cif_of(i, scale));
}

std::vector<std::string> operands(long long count, std::vector<std::string> options = {}) {
  options.insert(options.end(), {"-y", std::to_string(kFirst), std::to_string(count)});
  return options;
}

std::string summary_of(const std::filesystem::path& dir) {
  return read_file(dir / (std::to_string(kFirst) + ".txt"));
}
std::string log_of(const std::filesystem::path& dir) {
  return read_file(dir / (std::to_string(kFirst) + ".err"));
}

// Where each CIF of a run ends in the two files: from runs of 0, 1, 2, ...
// CIFs, whose error logs differ from the whole CIFs' by the closing lines.
struct Boundaries {
  std::vector<std::size_t> summary;  // [k]: bytes of the first k CIFs' records
  std::vector<std::size_t> log;      // [k]: bytes of the first k CIFs' messages
  std::size_t closing = 0;           // bytes of the closing lines
  std::string full_summary;
  std::string full_log;  // with the closing lines
};

Boundaries boundaries_of(const std::filesystem::path& dir, int count) {
  Boundaries b;
  for (int k = 0; k <= count; ++k) {
    const auto end = run_child(CIFSUM_BINARY, {dir, operands(k), "", "/dev/null", -1});
    EXPECT_EQ(end.exit_status, 0) << end.err;
    const std::string summary = summary_of(dir);
    const std::string log = log_of(dir);
    if (k == 0) b.closing = log.size();
    b.summary.push_back(summary.size());
    b.log.push_back(log.size() - b.closing);
    b.full_summary = summary;
    b.full_log = log;
  }
  return b;
}

// The files hold the first k CIFs whole, for some k, then, in the error
// log, only `reason` (or nothing, when it did not fit). Returns k.
int expect_whole_cifs(const std::filesystem::path& dir, const Boundaries& b,
                      const std::string& reason) {
  const std::string summary = summary_of(dir);
  const std::string log = log_of(dir);
  for (std::size_t k = 0; k < b.summary.size(); ++k) {
    if (summary.size() != b.summary[k] || summary != b.full_summary.substr(0, b.summary[k]))
      continue;
    const std::string whole = b.full_log.substr(0, b.log[k]);
    EXPECT_TRUE(log == whole || log == whole + reason + "\r\n")
        << "after " << k << " CIFs the error log holds:\n"
        << log.substr(whole.size() < log.size() ? whole.size() : log.size());
    return static_cast<int>(k);
  }
  ADD_FAILURE() << "the summary file does not end at a CIF: " << summary.size() << " bytes";
  return -1;
}

// A limit on the size of every file the run writes (RLIMIT_FSIZE): writes
// past it fail. For each limit, the run ends with the last CIF that fits
// whole in both files, status 1 and the reason; a limit that all of the run
// fits gives the whole run.
TEST(RunFaults, WriteErrorsCutBothFilesBackToTheLastWholeCif) {
  constexpr int kCount = 12;
  TempDir dir;
  write_run(dir.path(), kCount);
  const Boundaries b = boundaries_of(dir.path(), kCount);
  std::vector<long long> limits = {0, 1};
  for (const int k : {1, 2, 5, 11, 12}) {
    for (const long long step : {-1, 0, 1, 40}) {
      limits.push_back(static_cast<long long>(b.log[static_cast<std::size_t>(k)]) + step);
      limits.push_back(static_cast<long long>(b.summary[static_cast<std::size_t>(k)]) + step);
    }
  }
  limits.push_back(static_cast<long long>(b.log[kCount] + b.closing) - 1);
  limits.push_back(static_cast<long long>(b.log[kCount] + b.closing));
  for (const long long limit : limits) {
    if (limit < 0) continue;
    SCOPED_TRACE("limit " + std::to_string(limit));
    const auto end =
        run_child(CIFSUM_BINARY, {dir.path(), operands(kCount), "", "/dev/null", limit});
    const auto fits = [&](std::size_t k) {
      return static_cast<long long>(b.summary[k]) <= limit &&
             static_cast<long long>(b.log[k]) <= limit;
    };
    std::size_t expected = 0;
    while (expected + 1 <= kCount && fits(expected + 1)) ++expected;
    if (expected == kCount && static_cast<long long>(b.log[kCount] + b.closing) <= limit) {
      EXPECT_EQ(end.exit_status, 0) << end.err;
      EXPECT_EQ(summary_of(dir.path()), b.full_summary);
      EXPECT_EQ(log_of(dir.path()), b.full_log);
      continue;
    }
    EXPECT_EQ(end.exit_status, 1);
    const bool summary_failed =
        expected<kCount&& static_cast<long long>(b.summary[expected + 1])> limit;
    const std::string reason =
        "cifsum: 1234567." + std::string(summary_failed ? "txt" : "err") + ": File too large";
    EXPECT_EQ(end.err, reason + "\n");
    EXPECT_EQ(expect_whole_cifs(dir.path(), b, reason), static_cast<int>(expected));
  }
}

// The real thing: a small file system that fills up.
TEST(RunFaults, FullFileSystemKeepsWholeCifs) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  const auto mount_point = dir / "small";
  std::filesystem::create_directory(mount_point);
  const std::string mount = "mount -t tmpfs -o size=200k tmpfs " +
                            testing::shell_quote(mount_point.string()) + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  constexpr int kCount = 40;
  {
    TempDir reference;
    write_run(reference.path(), kCount, 20);
    const Boundaries b = boundaries_of(reference.path(), kCount);
    ASSERT_GT(b.full_summary.size() + b.full_log.size(), 200u * 1024) << "the run must not fit";
    // The CIFs stay outside: only the outputs fill the small file system.
    for (int i = 0; i < kCount; ++i) {
      const std::string name = std::to_string(kFirst + i) + ".cif";
      std::filesystem::create_symlink(reference / name, mount_point / name);
    }
    const auto end = run_child(CIFSUM_BINARY, {mount_point, operands(kCount), "", "/dev/null", -1});
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_NE(end.err.find(": No space left on device"), std::string::npos) << end.err;
    const std::string reason = end.err.substr(0, end.err.size() - 1);
    EXPECT_GT(expect_whole_cifs(mount_point, b, reason), 0);
  }
  (void)std::system(("umount " + testing::shell_quote(mount_point.string())).c_str());
}

// Both files are opened before either is emptied: an error log that cannot
// be opened leaves the old summary file as it was, and makes none.
TEST(RunFaults, ErrorLogNameTakenByADirectoryLeavesTheSummaryAlone) {
  for (const bool summary_existed : {true, false}) {
    SCOPED_TRACE(summary_existed ? "old summary file" : "no summary file");
    TempDir dir;
    write_run(dir.path(), 2);
    if (summary_existed) write_file(dir / "1234567.txt", "old summary\r\n");
    std::filesystem::create_directory(dir / "1234567.err");
    const auto end = run_child(CIFSUM_BINARY, {dir.path(), operands(2), "", "/dev/null", -1});
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.err, "cifsum: 1234567.err: Is a directory\n");
    EXPECT_EQ(std::filesystem::exists(dir / "1234567.txt"), summary_existed);
    if (summary_existed) {
      EXPECT_EQ(read_file(dir / "1234567.txt"), "old summary\r\n");
    }
  }
}

// A console that cannot be written ends the run after the CIF at hand, with
// status 1 and the reason; what reached the files is whole CIFs.
TEST(RunFaults, ConsoleThatCannotBeWrittenEndsTheRun) {
  constexpr int kCount = 120;  // more console than one buffer holds
  TempDir dir;
  write_run(dir.path(), kCount);
  const Boundaries b = boundaries_of(dir.path(), kCount);
  struct Case {
    const char* what;
    std::string output;
    std::string reason;
  };
  std::vector<Case> cases = {{"closed", "", "cifsum: standard output: Bad file descriptor"}};
  if (std::filesystem::exists("/dev/full")) {
    cases.push_back({"full", "/dev/full", "cifsum: standard output: No space left on device"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto end = run_child(CIFSUM_BINARY, {dir.path(), operands(kCount), "", c.output, -1});
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.err, c.reason + "\n");
    const int kept = expect_whole_cifs(dir.path(), b, c.reason);
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, kCount);
  }
  // A pipe whose reader has gone: SIGPIPE is taken as the write error it is.
  // The tool starts once the reader has closed its end, so that no write,
  // however early, reaches a reader still there.
  const std::string pipeline =
      "set -o pipefail; { while [ ! -e gone ]; do sleep 0.01; done; exec " +
      testing::shell_quote(CIFSUM_BINARY) + " -y 1234567 " + std::to_string(kCount) +
      " 2>err; } | { exec 0<&-; touch gone; }";
  const auto piped =
      testing::run_program("bash", dir.path(), "", "-c " + testing::shell_quote(pipeline));
  EXPECT_EQ(piped.exit_status, 1);
  EXPECT_EQ(read_file(dir / "err"), "cifsum: standard output: Broken pipe\n");
  EXPECT_GE(expect_whole_cifs(dir.path(), b, "cifsum: standard output: Broken pipe"), 1);
}

// Three quick CIFs, then an empty fourth whose open waits until the test
// lets it go (BlockedOpen), then three more: however fast the reader, the
// signal lands while the run waits there.
struct BlockedRun {
  static constexpr int kBefore = 3;
  static constexpr int kCount = 7;
  TempDir dir;
  Boundaries b;
  testing::BlockedOpen blocked{dir.path(), std::to_string(kFirst + kBefore) + ".cif"};
  BlockedRun() {
    write_run(dir.path(), kCount);
    write_file(dir / (std::to_string(kFirst + kBefore) + ".cif"), "");
    // Where the CIFs end in the files, from runs that do not wait.
    b = boundaries_of(dir.path(), kCount);
  }
  [[nodiscard]] ChildSetup setup(const char* jobs) const {
    return {dir.path(), operands(kCount, {"-j", jobs}), "", "/dev/null", -1};
  }
  // Waits until the CIFs before the blocked one are in the summary file.
  void wait_for_the_block() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (
        !(std::filesystem::file_size(dir / "1234567.txt", error) >= b.summary[kBefore] && !error) &&
        std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Time to reach the blocked CIF and wait there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Waits for the child to end, meanwhile letting the open go whenever the
  // run waits there. Not at once: the signal sent just before must have
  // been taken first.
  testing::ChildEnd end_of(testing::Child& child) const {
    std::atomic<bool> ended{false};
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      while (!ended.load()) {
        blocked.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const testing::ChildEnd end = child.wait();
    ended.store(true);
    releaser.join();
    return end;
  }
};

// SIGINT, SIGTERM and SIGHUP stop the run between two CIFs: the files hold
// whole CIFs, standard error says after which one, and the status is
// 128 + the signal. With one job and with eight.
TEST(RunFaults, SignalsStopTheRunBetweenTwoCifs) {
  BlockedRun run;
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"}}) {
    for (const char* jobs : {"1", "8"}) {
      SCOPED_TRACE(std::string(c.name) + " with " + jobs + " jobs");
      std::filesystem::remove(run.dir / "1234567.txt");
      testing::Child child(CIFSUM_BINARY, run.setup(jobs), run.blocked.environment());
      run.wait_for_the_block();
      child.send(c.signal);
      const auto end = run.end_of(child);
      EXPECT_EQ(end.signal, 0);
      EXPECT_EQ(end.exit_status, 128 + c.signal);
      const std::string reason = end.err.substr(0, end.err.empty() ? 0 : end.err.size() - 1);
      EXPECT_EQ(expect_whole_cifs(run.dir.path(), run.b, reason), BlockedRun::kBefore);
      EXPECT_EQ(end.err,
                "cifsum: stopped by " + std::string(c.name) +
                    " after 1234569.cif; the records of every CIF before it are complete\n");
    }
  }
}

// A second signal does not wait for the CIF at hand: the process ends at once.
TEST(RunFaults, SecondSignalEndsTheRunAtOnce) {
  BlockedRun run;
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("jobs ") + jobs);
    testing::Child child(CIFSUM_BINARY, run.setup(jobs), run.blocked.environment());
    run.wait_for_the_block();
    child.send(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    child.send(SIGTERM);
    const auto end = run.end_of(child);
    EXPECT_EQ(end.signal, SIGTERM);
  }
}

}  // namespace
}  // namespace cifsum
