// A stop while a read or a write of the run does not return (a FIFO opened
// by another program, a network file system that does not answer, a pipe
// nobody reads): the run still ends within 2 seconds of the signal, both
// files hold whole CIFs, standard error says after which one, and the
// status is that of the signal. A stuck read is made by a gate on the
// reads (cifsum_stuck_read); a stuck write by a pipe that is never read.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/record_block.hpp"
#include "support/child_process.hpp"
#include "support/sqlite_rows.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::ChildSetup;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using Clock = std::chrono::steady_clock;

constexpr long long kFirst = 1234567;
constexpr auto kPromptly = 2s;  // from the signal to the end of the process

const std::string& kBlock = testing::kRecordBlock;

std::string number_of(long long index) { return std::to_string(kFirst + index); }

// A forced end leaves the process with _exit, its threads neither ended nor
// joined, by design. ThreadSanitizer would report them as leaked, which
// changes the exit status, and would wait a second at the _exit for them;
// its options reach the runs started after this.
void let_threads_go_unjoined() {
  const char* options = std::getenv("TSAN_OPTIONS");
  std::string all = options != nullptr ? options : "";
  for (const std::string option : {"report_thread_leaks=0", "atexit_sleep_ms=0"}) {
    const std::string name = option.substr(0, option.find('='));
    if (all.find(name) == std::string::npos) all += (all.empty() ? "" : ":") + option;
  }
  setenv("TSAN_OPTIONS", all.c_str(), 1);
}

// `count` CIFs from kFirst on; CIF i has (i % 3) + 1 blocks, each with a record.
void write_run(const std::filesystem::path& dir, int count) {
  for (int i = 0; i < count; ++i) {
    std::string cif;
    for (int b = 0; b <= i % 3; ++b) {
      cif += "data_c" + std::to_string(i) + "b" + std::to_string(b) + "\n" + kBlock;
    }
    write_file(dir / (number_of(i) + ".cif"), cif);
  }
}

std::vector<std::string> operands(long long count, const char* jobs) {
  return {"-y", "-j", jobs, std::to_string(kFirst), std::to_string(count)};
}

// What a run that went to its end wrote, and from it what the first k CIFs
// of it wrote: the texts up to where the next CIF begins.
struct WholeRun {
  std::string console;
  std::string summary;
  std::string log;

  [[nodiscard]] std::string console_of_first(long long k) const {
    return up_to(console, "\n Reading data from " + number_of(k) + ".cif\n", "\n >> KAV");
  }
  [[nodiscard]] std::string log_of_first(long long k) const {
    return up_to(log, "\r\n Reading data from " + number_of(k) + ".cif\r\n", "\r\n >> KAV");
  }
  // Every CIF of these runs has a record.
  [[nodiscard]] std::string summary_of_first(long long k) const {
    if (k == 0) return "";
    const std::size_t next = summary.find("\r\n\"" + number_of(k) + "\";");
    return next == std::string::npos ? summary : summary.substr(0, next + 2);
  }

 private:
  // `text` up to where `start` stands, or, where it does not, up to `closing`.
  static std::string up_to(const std::string& text, const std::string& start,
                           const std::string& closing) {
    std::size_t end = text.find(start);
    if (end == std::string::npos) end = text.rfind(closing);
    return text.substr(0, end);
  }
};

WholeRun whole_run(const std::filesystem::path& dir, int count) {
  const auto end = testing::run_child(
      CIFSUM_BINARY, {dir, operands(count, "1"), "", (dir / "console").string(), -1});
  EXPECT_EQ(end.exit_status, 0) << end.err;
  return {read_file(dir / "console"), read_file(dir / (number_of(0) + ".txt")),
          read_file(dir / (number_of(0) + ".err"))};
}

std::string stopped_after(long long k) {
  return "cifsum: stopped by SIGTERM after " + number_of(k - 1) +
         ".cif; the records of every CIF before it are complete";
}

// Waits for `ready`, a minute at most.
bool wait_for(const std::function<bool()>& ready) {
  const auto deadline = Clock::now() + 60s;
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::size_t size_or_zero(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

struct TimedEnd {
  testing::ChildEnd end;
  Clock::duration after_signal{};
};

// SIGTERM now, and a second one `second_after` later when given. A child
// that has not ended 10 s after is killed, so that the test fails rather
// than waits.
TimedEnd stop(Child& child, std::optional<Clock::duration> second_after = std::nullopt) {
  const auto sent = Clock::now();
  child.send(SIGTERM);
  std::atomic<bool> ended{false};
  std::thread killer([&] {
    while (!ended.load() && Clock::now() - sent < 10s) std::this_thread::sleep_for(10ms);
    if (!ended.load()) child.send(SIGKILL);
  });
  if (second_after) {
    std::this_thread::sleep_for(*second_after);
    child.send(SIGTERM);
  }
  TimedEnd timed;
  timed.end = child.wait();
  timed.after_signal = Clock::now() - sent;
  ended.store(true);
  killer.join();
  return timed;
}

// Seven CIFs; the gate holds the read of the fourth, for ever or for a
// while. A stuck read is given up on; one that returns in time ends the run
// between two CIFs, as any stop. A second signal ends it at once either way.
TEST(StuckStop, ReadThatDoesNotReturn) {
  constexpr int kCount = 7;
  constexpr long long kHeld = 3;  // CIFs before the one held
  let_threads_go_unjoined();
  TempDir dir;
  write_run(dir.path(), kCount);
  const WholeRun whole = whole_run(dir.path(), kCount);
  struct Case {
    const char* what;
    const char* hold;  // milliseconds, or "forever"
    bool second_signal;
  };
  const Case cases[] = {
      {"a read that never returns", "forever", false},
      {"a read that returns after 800 ms", "800", false},
      {"a second signal while the read does not return", "forever", true},
  };
  const std::filesystem::path held = dir / (number_of(kHeld) + ".held");
  const std::filesystem::path released = dir / (number_of(kHeld) + ".released");
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + jobs + " jobs");
      std::filesystem::remove(held);
      std::filesystem::remove(released);
      std::vector<std::string> arguments = {number_of(kHeld), c.hold};
      for (const std::string& word : operands(kCount, jobs)) arguments.push_back(word);
      Child child(CIFSUM_STUCK_READ_BINARY,
                  {dir.path(), arguments, "", (dir / "console").string(), -1});
      const std::filesystem::path summary = dir / (number_of(0) + ".txt");
      const std::string summary_before = whole.summary_of_first(kHeld);
      ASSERT_TRUE(wait_for([&] {
        return std::filesystem::exists(held) && size_or_zero(summary) == summary_before.size();
      })) << "the run never reached the held CIF";
      ASSERT_FALSE(std::filesystem::exists(released)) << "too slow to signal within the hold";
      const TimedEnd timed =
          stop(child, c.second_signal ? std::optional(Clock::duration(100ms)) : std::nullopt);
      EXPECT_LT(timed.after_signal, c.second_signal ? kPromptly / 2 : kPromptly)
          << std::chrono::duration<double>(timed.after_signal).count() << " s";
      EXPECT_EQ(read_file(summary), summary_before);
      if (c.second_signal) {
        EXPECT_EQ(timed.end.signal, SIGTERM);
        EXPECT_EQ(read_file(dir / (number_of(0) + ".err")), whole.log_of_first(kHeld));
        continue;
      }
      EXPECT_EQ(timed.end.exit_status, 128 + SIGTERM);
      EXPECT_EQ(timed.end.err, stopped_after(kHeld) + "\n");
      EXPECT_EQ(read_file(dir / (number_of(0) + ".err")),
                whole.log_of_first(kHeld) + stopped_after(kHeld) + "\r\n");
      EXPECT_EQ(read_file(dir / "console"), whole.console_of_first(kHeld));
      // A read that returned was waited for.
      EXPECT_EQ(std::filesystem::exists(released), std::string(c.hold) != "forever");
    }
  }
}

// The read end of a FIFO, held open and never read: whatever is written to
// the FIFO stays in it until it is full, and then the write waits.
class UnreadPipe {
 public:
  explicit UnreadPipe(const std::filesystem::path& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader_, 0);
  }
  ~UnreadPipe() {
    if (reader_ >= 0) close(reader_);
  }
  UnreadPipe(const UnreadPipe&) = delete;
  UnreadPipe& operator=(const UnreadPipe&) = delete;

  // Full but for less than one page: a writer waits on it.
  [[nodiscard]] bool full() const {
    int held = 0;
    const int capacity = fcntl(reader_, F_GETPIPE_SZ);
    return ioctl(reader_, FIONREAD, &held) == 0 && capacity > 0 &&
           held > capacity - static_cast<int>(sysconf(_SC_PAGESIZE));
  }

 private:
  int reader_ = -1;
};

// The console, or the summary file, is a pipe nobody reads: the write
// waits once the pipe is full. The stop ends the run all the same. A
// stuck console leaves the files to the stop, which ends the error log with
// its line; a stuck summary file holds the files' lock, so the stop cuts the
// error log back without it and gives the reason on standard error only.
TEST(StuckStop, WriteThatDoesNotReturn) {
  constexpr int kCount = 1500;  // far more than a pipe holds, of console and of records
  let_threads_go_unjoined();
  TempDir reference;
  write_run(reference.path(), kCount);
  const WholeRun whole = whole_run(reference.path(), kCount);
  for (const bool console_stuck : {true, false}) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(console_stuck ? "console" : "summary file") + ", " + jobs + " jobs");
      TempDir dir;
      for (int i = 0; i < kCount; ++i) {
        const std::string name = number_of(i) + ".cif";
        std::filesystem::create_symlink(reference / name, dir / name);
      }
      const std::filesystem::path summary = dir / (number_of(0) + ".txt");
      const std::filesystem::path log = dir / (number_of(0) + ".err");
      const std::filesystem::path console = dir / "console";
      const UnreadPipe pipe(console_stuck ? console : summary);
      Child child(CIFSUM_BINARY, {dir.path(), operands(kCount, jobs), "", console.string(), -1});
      // Stuck: the pipe full, and the error log unchanged for a while.
      std::size_t log_size = 0;
      auto unchanged_since = Clock::now();
      ASSERT_TRUE(wait_for([&] {
        const std::size_t now = size_or_zero(log);
        if (now != log_size) {
          log_size = now;
          unchanged_since = Clock::now();
        }
        return pipe.full() && log_size > 0 && Clock::now() - unchanged_since > 200ms;
      })) << "the run never waited on the pipe";
      const TimedEnd timed = stop(child);
      EXPECT_LT(timed.after_signal, kPromptly)
          << std::chrono::duration<double>(timed.after_signal).count() << " s";
      EXPECT_EQ(timed.end.exit_status, 128 + SIGTERM);
      // The CIFs written whole, as the line says.
      const std::string prefix = "cifsum: stopped by SIGTERM after ";
      ASSERT_EQ(timed.end.err.rfind(prefix, 0), 0u) << timed.end.err;
      const long long last = std::stoll(timed.end.err.substr(prefix.size(), 7));
      const long long whole_cifs = last - kFirst + 1;
      ASSERT_GT(whole_cifs, 0);
      ASSERT_LT(whole_cifs, kCount);
      EXPECT_EQ(timed.end.err, stopped_after(whole_cifs) + "\n");
      if (console_stuck) {
        EXPECT_EQ(read_file(summary), whole.summary_of_first(whole_cifs));
        EXPECT_EQ(read_file(log),
                  whole.log_of_first(whole_cifs) + stopped_after(whole_cifs) + "\r\n");
      } else {
        EXPECT_EQ(read_file(log), whole.log_of_first(whole_cifs));
        // What reached the console is the start of the whole run's.
        EXPECT_EQ(whole.console.rfind(read_file(console), 0), 0u);
      }
    }
  }
}

// A run over paths stuck on the read of its third CIF, or slow to read it:
// the stop ends it all the same, and the table holds the first two CIFs
// whole, a database committed with them.
TEST(StuckStop, RunOverPathsStuckOnARead) {
  constexpr int kCount = 6;
  let_threads_go_unjoined();
  TempDir dir;
  std::filesystem::create_directories(dir / "run");
  for (int i = 1; i <= kCount; ++i) {
    write_file(dir / "run" / ("c" + std::to_string(i) + ".cif"),
               "data_c" + std::to_string(i) + "\n" + kBlock);
  }
  const std::string stopped =
      "cifsum: stopped by SIGTERM after run/c2.cif; the records of every CIF before it are "
      "complete\n";
  for (const char* hold : {"forever", "800"}) {
    for (const char* table : {"t.csv", "t.db"}) {
      for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string(table) + ", " + jobs + " jobs, held " + hold);
        for (const char* file : {"3.held", "t.csv", "t.db", "run.log"}) {
          std::filesystem::remove(dir / file);
        }
        Child child(CIFSUM_STUCK_READ_BINARY,
                    {dir.path(),
                     {"3", hold, "-j", jobs, "-o", table, "--log=run.log", "run"},
                     "",
                     "/dev/null",
                     -1});
        // The log is written with the table, CIF by CIF.
        ASSERT_TRUE(wait_for([&] {
          return std::filesystem::exists(dir / "3.held") &&
                 read_file(dir / "run.log").find("Reading data from run/c2.cif") !=
                     std::string::npos;
        })) << "the run never reached the held CIF";
        const TimedEnd timed = stop(child);
        EXPECT_LT(timed.after_signal, kPromptly)
            << std::chrono::duration<double>(timed.after_signal).count() << " s";
        EXPECT_EQ(timed.end.exit_status, 128 + SIGTERM);
        EXPECT_EQ(timed.end.err, stopped);
        const std::string log = read_file(dir / "run.log");
        EXPECT_EQ(log.substr(log.rfind("cifsum: ")), stopped);
        if (std::string(table) == "t.csv") {
          const std::string csv = read_file(dir / "t.csv");
          EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
          EXPECT_NE(csv.find("\nrun/c2.cif,"), std::string::npos) << csv;
        } else {
          EXPECT_EQ(testing::sqlite_rows(dir / "t.db", "SELECT path FROM records ORDER BY rowid"),
                    (std::vector<std::string>{"run/c1.cif", "run/c2.cif"}));
        }
      }
    }
  }
}

}  // namespace
}  // namespace cifsum
