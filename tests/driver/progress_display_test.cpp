// The progress line with a fake clock and a string as the terminal: how
// often it changes, what it says, how it is cleared, the summary line, and
// how text sharing its terminal is kept clear of it.
#include "driver/progress_display.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_options_for.hpp"
#include "driver/terminal_screen.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using std::chrono::milliseconds;
using testing::terminal_screen;

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  void at(long long ms) { now = std::chrono::steady_clock::time_point{} + milliseconds(ms); }
  Clock clock() {
    return [this] { return now; };
  }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string number(long long i) { return std::to_string(1234567 + i); }

// CIFs of `ms_each` milliseconds, one after the other from time 0, each
// with one record; the run is not finished.
void run_cifs(ProgressDisplay& display, FakeClock& clock, long long count, long long ms_each) {
  display.run_started(count);
  RecordCounters counters;
  for (long long i = 0; i < count; ++i) {
    clock.at(i * ms_each);
    display.cif_started(i + 1, number(i));
    clock.at((i + 1) * ms_each);
    ++counters.blocks;
    ++counters.records_written;
    display.cif_finished(counters);
  }
}

TEST(ProgressDisplay, LineChangesAtMostTenTimesASecond) {
  struct Case {
    const char* name;
    long long cifs;
    long long ms_each;
    std::size_t lines_drawn;
  };
  const Case cases[] = {
      // Drawn at 0 ms, then at every event 100 ms or more after the last drawing.
      {"100 CIFs of 10 ms", 100, 10, 11},
      {"4 CIFs of 250 ms", 4, 250, 5},
      {"1000 CIFs at one instant", 1000, 0, 1},
      {"3 CIFs of 99 ms", 3, 99, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    std::ostringstream terminal;
    ProgressDisplay display(terminal, clock.clock());
    run_cifs(display, clock, c.cifs, c.ms_each);
    EXPECT_EQ(occurrences(terminal.str(), " CIFs/s"), c.lines_drawn);
  }
}

TEST(ProgressDisplay, LineShowsDoneOfCountNumberRecordsAndRate) {
  FakeClock clock;
  std::ostringstream terminal;
  ProgressDisplay display(terminal, clock.clock());
  display.run_started(10);
  EXPECT_EQ(terminal.str(), "");  // nothing before the first CIF
  display.cif_started(1, "1234567");
  EXPECT_EQ(terminal_screen(terminal.str()), "0/10 CIFs  at 1234567  0 records  -- CIFs/s");
  clock.at(2000);
  display.cif_finished(RecordCounters{5, 1});
  EXPECT_EQ(terminal_screen(terminal.str()), "1/10 CIFs  at 1234567  1 record  0.5 CIFs/s");
  clock.at(4000);
  display.cif_started(2, "1234568");
  display.cif_finished(RecordCounters{9, 7});
  // The first of the two events at 4000 ms redraws; the second comes too soon.
  EXPECT_EQ(terminal_screen(terminal.str()), "1/10 CIFs  at 1234568  1 record  0.2 CIFs/s");
  // Redrawn in place: no line feed ever reaches the terminal during the run.
  EXPECT_EQ(terminal.str().find('\n'), std::string::npos);
}

TEST(ProgressDisplay, ShorterLineLeavesNothingOfTheLongerOne) {
  FakeClock clock;
  std::ostringstream terminal;
  ProgressDisplay display(terminal, clock.clock());
  display.run_started(2);
  display.cif_started(1, "1234567");
  clock.at(100);
  display.cif_finished(RecordCounters{1, 1});  // 1 done in 0.1 s
  EXPECT_EQ(terminal_screen(terminal.str()), "1/2 CIFs  at 1234567  1 record  10.0 CIFs/s");
  display.cif_started(2, "1234568");  // too soon: not drawn
  clock.at(20000);
  display.cif_finished(RecordCounters{2, 1});  // 2 done in 20 s, one character less
  EXPECT_EQ(terminal_screen(terminal.str()), "2/2 CIFs  at 1234568  1 record  0.1 CIFs/s");
}

TEST(ProgressDisplay, RunEndsWithTheLineClearedAndOneSummaryLine) {
  struct Case {
    const char* name;
    long long cifs;
    long long ms_each;
    RecordCounters counters;
    std::string summary;
  };
  const Case cases[] = {
      {"several of each",
       3,
       500,
       {4, 3},
       "cifsum: 3 CIFs read, 3 records written, 1 block skipped, 1.50 s"},
      {"one of each",
       1,
       20,
       {2, 1},
       "cifsum: 1 CIF read, 1 record written, 1 block skipped, 0.02 s"},
      {"no block usable",
       2,
       40000,
       {5, 0},
       "cifsum: 2 CIFs read, 0 records written, 5 blocks skipped, 1 min 20 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    std::ostringstream terminal;
    ProgressDisplay display(terminal, clock.clock());
    run_cifs(display, clock, c.cifs, c.ms_each);
    ASSERT_NE(terminal.str(), "");
    display.run_finished(c.cifs, c.counters);
    EXPECT_EQ(terminal_screen(terminal.str()), c.summary + "\n");
    // The summary is the only line feed: the progress line was never left behind.
    EXPECT_EQ(occurrences(terminal.str(), "\n"), 1u);
  }
}

TEST(ProgressDisplay, EmptyRunWritesOnlyTheSummary) {
  FakeClock clock;
  std::ostringstream terminal;
  ProgressDisplay display(terminal, clock.clock());
  display.run_started(0);
  display.run_finished(0, RecordCounters{});
  EXPECT_EQ(terminal.str(), "cifsum: 0 CIFs read, 0 records written, 0 blocks skipped, 0.00 s\n");
}

TEST(ProgressDisplay, ElapsedTimeAndCounts) {
  const std::pair<double, const char*> times[] = {
      {0.0, "0.00 s"},         {0.004, "0.00 s"},           {12.345, "12.35 s"},
      {59.99, "59.99 s"},      {59.996, "1 min 00 s"},      {61.4, "1 min 01 s"},
      {3599.4, "59 min 59 s"}, {3599.6, "1 h 00 min 00 s"}, {7384.0, "2 h 03 min 04 s"},
  };
  for (const auto& [seconds, text] : times) EXPECT_EQ(format_elapsed(seconds), text) << seconds;
  EXPECT_EQ(counted(0, "CIF"), "0 CIFs");
  EXPECT_EQ(counted(1, "CIF"), "1 CIF");
  EXPECT_EQ(counted(2, "block"), "2 blocks");
}

// A fake terminal that receives both the display and, through a
// TerminalTextBuffer, the console.
struct SharedTerminal {
  FakeClock clock;
  std::ostringstream screen;
  ProgressDisplay display{screen, clock.clock()};
  TerminalTextBuffer buffer;
  std::ostream console;
  explicit SharedTerminal(std::size_t capacity = 65536)
      : buffer(*screen.rdbuf(), display, capacity), console(&buffer) {}
};

TEST(TerminalTextBuffer, HoldsTextUntilFlushedThenPassesItOnUnchanged) {
  SharedTerminal t;
  t.console << "abc\ndef";
  EXPECT_EQ(t.screen.str(), "");
  t.console.flush();
  EXPECT_EQ(t.screen.str(), "abc\ndef");
  t.console << std::string(3, '\0') << "\r\n" << std::flush;
  EXPECT_EQ(t.screen.str(), std::string("abc\ndef") + std::string(3, '\0') + "\r\n");
}

TEST(TerminalTextBuffer, PassesTextOnWhenFullClearingTheLineFirst) {
  SharedTerminal t(4);
  t.display.run_started(1);
  t.display.cif_started(1, "1234567");
  ASSERT_NE(t.screen.str(), "");
  t.console << "0123456789\n";  // more than the buffer holds: 8 characters pass on unflushed
  EXPECT_EQ(terminal_screen(t.screen.str()), "01234567");
  t.console.flush();
  // The line comes back below the text once the text has ended its row.
  EXPECT_EQ(terminal_screen(t.screen.str()),
            "0123456789\n0/1 CIFs  at 1234567  0 records  -- CIFs/s");
}

// The order of the batch driver: prompts without a line end, then per CIF
// cif_started, the CIF's lines flushed, cif_finished; then the closing
// lines flushed and run_finished. The screen must show the console text
// exactly as without a progress line, and the summary below it.
TEST(TerminalTextBuffer, ConsoleOnTheSameTerminalIsNeverOverwritten) {
  SharedTerminal t;
  std::string console_text = " Enter first : Enter count :";
  t.console << console_text << std::flush;
  t.display.run_started(3);
  RecordCounters counters;
  // CIF i starts at 300 i ms, its lines are flushed 10 ms later and it
  // finishes at 300 i + 250 ms: the line changes at each finish only.
  const char* rates[] = {"4.0", "3.6", "3.5"};
  for (long long i = 0; i < 3; ++i) {
    t.clock.at(i * 300);
    t.display.cif_started(i + 1, number(i));
    const std::string lines =
        "\n Reading data from " + number(i) + ".cif\n Use the data in block x\n";
    t.console << lines;
    console_text += lines;
    t.clock.at(i * 300 + 10);
    t.console.flush();
    t.clock.at(i * 300 + 250);
    counters = {i + 1, i + 1};
    t.display.cif_finished(counters);
    // Between CIFs the line stands on its own row under the console text;
    // none is drawn on the row of the prompts.
    EXPECT_EQ(terminal_screen(t.screen.str()),
              terminal_screen(console_text) + std::to_string(i + 1) + "/3 CIFs  at " + number(i) +
                  "  " + counted(i + 1, "record") + "  " + rates[i] + " CIFs/s");
  }
  const std::string closing =
      " CIF file 1234570 does not exist\n\n >> KAV txt file 1234567.TXT  written.\n";
  t.console << closing << std::flush;
  console_text += closing;
  t.display.run_finished(3, counters);
  EXPECT_EQ(terminal_screen(t.screen.str()),
            terminal_screen(console_text) +
                "cifsum: 3 CIFs read, 3 records written, 0 blocks skipped, 0.85 s\n");
}

// The real run loop on the examples: with the console and the progress
// line on one terminal, the screen shows exactly the console of a run
// without progress, then the summary; both files are byte for byte alike.
TEST(ProgressDisplay, RunOnTheExamplesChangesNeitherConsoleNorFiles) {
  const std::string replies = "1234567\n4\n";
  auto copy_examples = [](const testing::TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(CIFSUM_EXAMPLES_DIR)) {
      std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    }
  };
  testing::TempDir plain_dir;
  copy_examples(plain_dir);
  std::istringstream plain_in(replies);
  std::ostringstream plain_console;
  std::ostringstream plain_errors;
  ASSERT_EQ(
      run_batch({plain_in, plain_console, plain_errors}, testing::options_in(plain_dir.path())),
      kExitOk);

  testing::TempDir dir;
  copy_examples(dir);
  SharedTerminal t;
  std::istringstream in(replies);
  TerminalTextBuffer errors_buffer(*t.screen.rdbuf(), t.display);
  std::ostream errors(&errors_buffer);
  ASSERT_EQ(run_batch({in, t.console, errors}, testing::options_in(dir.path()), &t.display),
            kExitOk);
  t.console.flush();

  EXPECT_EQ(terminal_screen(t.screen.str()),
            terminal_screen(plain_console.str()) +
                "cifsum: 3 CIFs read, 3 records written, 1 block skipped, 0.00 s\n");
  EXPECT_EQ(plain_errors.str(), "");
  for (const char* name : {"1234567.txt", "1234567.err"}) {
    EXPECT_EQ(testing::read_file(dir / name), testing::read_file(plain_dir / name)) << name;
  }
}

}  // namespace
}  // namespace cifsum
