// The progress line on a terminal: CIFs done of the count, the number of
// the CIF at hand, records written and CIFs per second, redrawn in place
// with a carriage return, and one summary line at the end of the run.
//
// The line must never land inside other text on the same terminal. Text
// for that terminal (the console when standard output is the terminal
// too, and the tool's own error lines on standard error) goes through a
// TerminalTextBuffer: it holds the text until it is flushed, clears the
// progress line, passes the text on and flushes it, then puts the line
// back if the text ended at the start of a row. The line is therefore only
// drawn on a row of its own, and every byte of the text reaches the
// terminal unchanged and in order.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "driver/batch_driver.hpp"

namespace cifsum {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class ProgressDisplay final : public RunObserver {
 public:
  // The line's content changes at most once in this interval.
  static constexpr std::chrono::milliseconds kRedrawInterval{100};
  // Longer lines are cut, so that the line never wraps on an 80-column terminal.
  static constexpr std::size_t kMaxWidth = 79;

  explicit ProgressDisplay(std::ostream& terminal, Clock clock = std::chrono::steady_clock::now);

  void run_started(long long count) override;
  void cif_started(long long index, std::string_view number_text) override;
  void cif_finished(const RecordCounters& counters) override;
  void run_finished(long long cifs_read, const RecordCounters& counters) override;
  void run_stopped() override;

  // Other text is about to reach the terminal: the line is cleared.
  void clear();
  // Other text has reached the terminal; `at_row_start` tells whether it
  // ended with a line feed. The line comes back only on a row of its own.
  void text_written(bool at_row_start);

 private:
  // Composes the line anew when its interval is over, then shows it; an
  // unchanged line is shown again only when `show_unchanged`.
  void update_(bool show_unchanged);
  void show_();
  [[nodiscard]] std::string compose_(std::chrono::steady_clock::time_point now) const;

  std::ostream& terminal_;
  Clock clock_;
  bool running_ = false;
  bool at_row_start_ = true;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_update_{};
  bool updated_once_ = false;
  std::string line_;             // the text of the line, as last composed
  std::size_t shown_width_ = 0;  // characters of the line now on the terminal; 0 when none
  long long count_ = 0;
  long long done_ = 0;
  long long records_ = 0;
  std::string number_;
};

// "12.34 s", "3 min 05 s", "2 h 03 min 04 s".
std::string format_elapsed(double seconds);

// "1 CIF", "2 CIFs": `count` and the word, with an s for any count but 1.
std::string counted(long long count, std::string_view word);

// What the end line of a run adds when `blocks` were skipped for want of a
// space group that -a would read: "; 2 blocks hold newer data names: -a
// reads them"; nothing for none.
std::string newer_names_hint(long long blocks);

// The end line of a run: "cifsum: 4 CIFs read, 3 records, " and `counts`,
// the counts of its own kind of run, then the hint of newer_names_hint.
std::string run_end_line(long long cifs_read, const RecordCounters& totals,
                         std::string_view counts);

// A stream buffer in front of `target` for text that shares a terminal
// with `display`'s line (see the top of this file). Holds up to `capacity`
// characters between flushes.
class TerminalTextBuffer final : public std::streambuf {
 public:
  TerminalTextBuffer(std::streambuf& target, ProgressDisplay& display,
                     std::size_t capacity = 65536);
  ~TerminalTextBuffer() override;
  TerminalTextBuffer(const TerminalTextBuffer&) = delete;
  TerminalTextBuffer& operator=(const TerminalTextBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool pass_on_();

  std::streambuf& target_;
  ProgressDisplay& display_;
  std::vector<char> held_;
};

}  // namespace cifsum
