/*
 * Keeps one progress line up to date on a terminal and makes room for other text there. The
 * observer calls change the counters and ask update_ for a redraw, which composes a new line only
 * when the interval is over and leaves the drawing to show_. TerminalTextBuffer works from the
 * other side: it calls clear before it passes text on and text_written afterwards. Both paths meet
 * in shown_width_, which says how much must be erased, and at_row_start_, which says whether a
 * line may be drawn at all. Nothing is drawn before run_started or after the run has ended.
 */
#include "driver/progress_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace cifsum {

std::string format_elapsed(double seconds) {
  char text[64];
  // From 59.995 on, two decimals could round up to 60.00 s, so such times go to the minutes form:
  // 59.996 gives 1 min 00 s.
  if (seconds < 59.995) {
    std::snprintf(text, sizeof text, "%.2f s", std::max(seconds, 0.0));
    return text;
  }
  // Rounded once, before it is split: 3599.7 becomes 3600 and prints as 1 h 00 min 00 s, not as 59
  // minutes and 60 seconds.
  const auto whole = static_cast<long long>(std::llround(seconds));
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", whole / 3600, whole / 60 % 60,
                  whole % 60);
  }
  return text;
}

std::string counted(long long count, std::string_view word) {
  std::string text = std::to_string(count);
  text += ' ';
  text += word;
  if (count != 1) text += 's';
  return text;
}

std::string newer_names_hint(long long blocks) {
  if (blocks <= 0) return "";
  return "; " + counted(blocks, "block") + (blocks == 1 ? " holds" : " hold") +
         " newer data names: -a reads them";
}

std::string run_end_line(long long cifs_read, const RecordCounters& totals,
                         std::string_view counts) {
  std::string line = "cifsum: " + counted(cifs_read, "CIF") + " read, " +
                     counted(totals.records_written, "record") + ", ";
  line.append(counts);
  return line + newer_names_hint(totals.blocks_with_newer_names);
}

ProgressDisplay::ProgressDisplay(std::ostream& terminal, Clock clock)
    : terminal_(terminal), clock_(std::move(clock)) {}

// Resets what belongs to the run, but not shown_width_ and at_row_start_, which describe the
// terminal. Clearing updated_once_ lets the first update draw without waiting for the interval.
void ProgressDisplay::run_started(long long count) {
  count_ = count;
  done_ = 0;
  records_ = 0;
  number_.clear();
  line_.clear();
  updated_once_ = false;
  started_ = clock_();
  running_ = true;
}

void ProgressDisplay::cif_started(long long /*index*/, std::string_view number_text) {
  number_ = number_text;
  update_(false);
}

void ProgressDisplay::cif_finished(const RecordCounters& counters) {
  ++done_;
  // Assigned, not added: the counters passed in are running totals of the run.
  records_ = counters.records_written;
  update_(false);
}

void ProgressDisplay::run_finished(long long cifs_read, const RecordCounters& counters) {
  clear();
  running_ = false;
  const std::chrono::duration<double> elapsed = clock_() - started_;
  std::string summary;
  // When other text stopped in the middle of a row, the summary first moves to a row of its own.
  if (!at_row_start_) summary += '\n';
  summary += "cifsum: ";
  summary += counted(cifs_read, "CIF");
  summary += " read, ";
  summary += counted(counters.records_written, "record");
  summary += " written, ";
  // Blocks that gave no record count as skipped: 10 blocks with 8 records make 2.
  summary += counted(counters.blocks - counters.records_written, "block");
  summary += " skipped, ";
  summary += format_elapsed(elapsed.count());
  summary += '\n';
  terminal_ << summary << std::flush;
  at_row_start_ = true;
}

void ProgressDisplay::run_stopped() {
  clear();
  running_ = false;
}

// Blanks overwrite the line and the second carriage return puts the cursor back at the start of
// the row. With the width at 0, a repeated call writes nothing.
void ProgressDisplay::clear() {
  if (shown_width_ == 0) return;
  terminal_ << '\r' << std::string(shown_width_, ' ') << '\r' << std::flush;
  shown_width_ = 0;
}

// The flag is stored first because show_ reads it. Before the first update there is no line to
// bring back, so none is drawn.
void ProgressDisplay::text_written(bool at_row_start) {
  at_row_start_ = at_row_start;
  // The line comes back, with new content only when its interval is over.
  if (updated_once_) update_(true);
}

void ProgressDisplay::update_(bool show_unchanged) {
  if (!running_) return;
  const auto now = clock_();
  // An update 40 ms after the last one keeps the old line_: a counter change then returns without
  // drawing, while text_written shows that old line again.
  if (!updated_once_ || now - last_update_ >= kRedrawInterval) {
    line_ = compose_(now);
    last_update_ = now;
    updated_once_ = true;
  } else if (!show_unchanged) {
    return;
  }
  show_();
}

void ProgressDisplay::show_() {
  if (!running_ || !at_row_start_) return;
  // Blanks cover what is left of a longer line drawn before.
  const std::size_t padding = shown_width_ > line_.size() ? shown_width_ - line_.size() : 0;
  terminal_ << '\r' << line_ << std::string(padding, ' ') << std::flush;
  // The width never shrinks here, since the blanks are on the row too: after 50 characters, a line
  // of 45 gets 5 blanks and clear still erases 50.
  shown_width_ = std::max(shown_width_, line_.size());
}

std::string ProgressDisplay::compose_(std::chrono::steady_clock::time_point now) const {
  const std::chrono::duration<double> elapsed = now - started_;
  // Stays at two dashes until some time has passed, which also avoids a division by zero.
  char rate[32] = "--";
  if (elapsed.count() > 0) {
    std::snprintf(rate, sizeof rate, "%.1f", static_cast<double>(done_) / elapsed.count());
  }
  // A run over paths does not know its count beforehand.
  std::string line = count_ < 0 ? counted(done_, "CIF")
                                : std::to_string(done_) + "/" + std::to_string(count_) + " CIFs";
  line += "  at " + number_ + "  " + counted(records_, "record") + "  " + rate + " CIFs/s";
  // The cut takes the end of the line, so the rate is lost before the counts.
  if (line.size() > kMaxWidth) line.resize(kMaxWidth);
  return line;
}

// At least one character of room is kept, because overflow stores its character right after
// emptying the buffer. The target and the display must outlive this object, whose destructor still
// uses both.
TerminalTextBuffer::TerminalTextBuffer(std::streambuf& target, ProgressDisplay& display,
                                       std::size_t capacity)
    : target_(target), display_(display), held_(std::max<std::size_t>(capacity, 1)) {
  setp(held_.data(), held_.data() + held_.size());
}

TerminalTextBuffer::~TerminalTextBuffer() { (void)pass_on_(); }

// Runs when the buffer is full: the held text goes out first, then c opens the emptied buffer. On
// a failure c is not stored, and the end-of-file value tells the stream.
TerminalTextBuffer::int_type TerminalTextBuffer::overflow(int_type c) {
  if (!pass_on_()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int TerminalTextBuffer::sync() { return pass_on_() ? 0 : -1; }

bool TerminalTextBuffer::pass_on_() {
  const std::streamsize n = pptr() - pbase();
  // With nothing held, the target is still flushed, but the progress line is left alone.
  if (n == 0) return target_.pubsync() != -1;
  display_.clear();
  const bool written = target_.sputn(pbase(), n) == n;
  const bool at_row_start = pbase()[n - 1] == '\n';
  // Emptied whether or not the write succeeded, so the same text is not sent twice.
  setp(held_.data(), held_.data() + held_.size());
  // The flush comes before text_written, or the redrawn line could reach the terminal ahead of the
  // text.
  const bool flushed = target_.pubsync() != -1;
  display_.text_written(at_row_start);
  return written && flushed;
}

}  // namespace cifsum
