// The built tool on the examples under a pseudo-terminal (made by
// `script`), with standard output and standard error each on the terminal
// or not: the progress summary appears exactly when standard error is the
// terminal, the console text is untouched, and both files are byte for
// byte those of a run without any terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "driver/terminal_screen.hpp"
#include "support/blocked_open.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::read_file;
using testing::shell_quote;
using testing::TempDir;
using testing::terminal_screen;

const std::string kReplies = "1234567\n4\n";
const std::string kSummary = "cifsum: 3 CIFs read, 3 records written, 1 block skipped, TIME\n";

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void copy_examples(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(CIFSUM_EXAMPLES_DIR)) {
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  }
  testing::write_file(dir / "replies", kReplies);
}

// The elapsed time of the summary line varies from run to run.
std::string without_time(const std::string& screen) {
  static const std::regex time(R"(skipped, [0-9]+\.[0-9][0-9] s)");
  return std::regex_replace(screen, time, "skipped, TIME");
}

std::string without_carriage_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(ProgressOnATerminal, ShownOnlyWhereStandardErrorIsTheTerminal) {
  if (shell("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no `script` to make a pseudo-terminal";

  TempDir plain_dir;
  copy_examples(plain_dir);
  const auto plain = testing::run_program(CIFSUM_BINARY, plain_dir.path(), kReplies);
  ASSERT_EQ(plain.exit_status, 0);
  // Without a terminal nothing at all goes to standard error.
  EXPECT_EQ(plain.err, "");

  struct Case {
    const char* name;
    const char* redirections;  // of the tool, inside the terminal session
    std::string screen;        // what the terminal shows at the end
  };
  const std::string console_screen = terminal_screen(plain.out);
  const Case cases[] = {
      {"standard error alone", "< replies > console", kSummary},
      {"standard output and standard error", "< replies", console_screen + kSummary},
      {"standard output alone", "< replies 2> errors", console_screen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copy_examples(dir);
    const std::string tool = shell_quote(CIFSUM_BINARY) + " " + c.redirections;
    const std::string command = "cd " + shell_quote(dir.path().string()) +
                                " && timeout 60 script -qec " + shell_quote(tool) +
                                " /dev/null < /dev/null > typescript";
    ASSERT_EQ(shell(command), 0) << command;
    const std::string typescript = read_file(dir / "typescript");
    EXPECT_EQ(without_time(terminal_screen(typescript)), c.screen) << typescript;

    const bool console_on_terminal = !std::filesystem::exists(dir / "console");
    const bool errors_on_terminal = !std::filesystem::exists(dir / "errors");
    if (!console_on_terminal) {
      EXPECT_EQ(read_file(dir / "console"), plain.out);
    }
    if (errors_on_terminal) {
      // The line was drawn at least once.
      EXPECT_NE(typescript.find(" CIFs/s"), std::string::npos);
    } else {
      EXPECT_EQ(read_file(dir / "errors"), "");
      // The terminal adds a carriage return to each line feed; apart from
      // those it received the console byte for byte.
      EXPECT_EQ(without_carriage_returns(typescript), plain.out);
    }
    for (const char* name : {"1234567.txt", "1234567.err"}) {
      EXPECT_EQ(read_file(dir / name), read_file(plain_dir / name)) << name;
    }
  }
}

// A run stopped by SIGTERM clears its progress line: the terminal shows the
// stop message and nothing of the line.
TEST(ProgressOnATerminal, StoppedRunLeavesNoProgressLine) {
  if (shell("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no `script` to make a pseudo-terminal";
  TempDir dir;
  std::string slow = "data_s\nloop_\n_atom_site_label\n";
  for (int i = 0; i < 300000; ++i) slow += "C1\n";
  testing::write_file(dir / "slow", slow);
  for (int i = 0; i < 200; ++i) {
    std::filesystem::create_hard_link(dir / "slow", dir / (std::to_string(1234567 + i) + ".cif"));
  }
  // Then an empty CIF whose open waits (BlockedOpen) however fast the run
  // is. The signal comes once the first CIF is in the error log, which is
  // after the line has been drawn for it however slow the machine, and the
  // open is let go until the run ends.
  testing::write_file(dir / "1234767.cif", "");
  const testing::BlockedOpen blocked(dir.path(), "1234767.cif");
  const std::string tool =
      blocked.shell_prefix() + shell_quote(CIFSUM_BINARY) + " -y 1234567 201 > console";
  const std::string session =
      tool +
      " & pid=$!;"
      " while [ ! -s 1234567.err ] && kill -0 $pid 2>/dev/null; do sleep 0.02; done;"
      " kill -TERM $pid;"
      " while kill -0 $pid 2>/dev/null; do " +
      blocked.release_command() +
      "; sleep 0.05; done;"
      " wait $pid; echo status=$?";
  const std::string command = "cd " + shell_quote(dir.path().string()) +
                              " && timeout 60 script -qec " + shell_quote(session) +
                              " /dev/null < /dev/null > typescript";
  ASSERT_EQ(shell(command), 0) << command;
  const std::string typescript = read_file(dir / "typescript");
  EXPECT_NE(typescript.find(" CIFs/s"), std::string::npos) << "the line was never drawn";
  static const std::regex stopped(
      "cifsum: stopped by SIGTERM after [0-9]{7}\\.cif; the records of every CIF before it are "
      "complete\nstatus=143\n");
  EXPECT_TRUE(std::regex_match(terminal_screen(typescript), stopped))
      << terminal_screen(typescript);
}

}  // namespace
}  // namespace cifsum
