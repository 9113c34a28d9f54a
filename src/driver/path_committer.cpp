#include "driver/path_committer.hpp"

#include <unistd.h>

#include "common/file_error.hpp"
#include "driver/driver_messages.hpp"
#include "driver/forced_line.hpp"
#include "driver/progress_display.hpp"
#include "output/utf8_text.hpp"

namespace cifsum {
namespace {

// The CIF's error-log text with a line feed, not a carriage return and a
// line feed, ending each line. Lines hold no line feed of their own, so
// every CR LF is a line's end.
void append_with_line_feeds(std::string& to, std::string_view crlf_text) {
  for (;;) {
    const std::size_t end = crlf_text.find("\r\n");
    if (end == std::string_view::npos) {
      to.append(crlf_text);
      return;
    }
    to.append(crlf_text.substr(0, end));
    to.push_back('\n');
    crlf_text.remove_prefix(end + 2);
  }
}

}  // namespace

PathCommitter::PathCommitter(const BatchStreams& streams, RecordOutput& table, OutputSink* log,
                             RunObserver* observer, const StopRequest* stop)
    : streams_(streams), table_(table), log_(log), observer_(observer), stop_(stop) {}

std::string PathCommitter::log_text(const CifOutcome& outcome, const std::string& run_lines) const {
  std::string text;
  if (log_ == nullptr) return text;
  append_with_line_feeds(text, outcome.log);
  text.append(run_lines);
  return text;
}

bool PathCommitter::commit(const CifOutcome& outcome) {
  if (stop_requested()) return false;
  const std::lock_guard files(files_lock_);
  // The run's own lines about the file, on standard error and in the log.
  std::string run_lines;
  const bool read = outcome.kind == CifOutcome::Kind::kRead;
  if (!is_valid_utf8(outcome.path)) {
    run_lines += file_failure_line(outcome.path, driver_messages::kNotUtf8Path) + "\n";
  }
  if (!read) run_lines += file_failure_line(outcome.path, outcome.failure_reason) + "\n";
  try {
    write_cif(table_, outcome.typed,
              CifFileFacts{outcome.path, outcome.file_size, outcome.modified,
                           read ? kStatusRead : std::string_view(outcome.failure_reason)});
    if (log_ != nullptr) log_->write_whole(log_text(outcome, run_lines));
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
    return false;
  }
  if (!run_lines.empty()) streams_.diagnostics << run_lines << std::flush;
  {
    const std::lock_guard last(last_written_lock_);
    last_written_ = outcome.path;
  }
  if (!read) {
    ++not_read_;
    return true;
  }
  ++cifs_read_;
  if (outcome.typed.has_problems()) ++with_messages_;
  totals_ += outcome.counts;
  if (observer_ != nullptr) observer_->cif_finished(totals_);
  return true;
}

std::string PathCommitter::end_line() const {
  return run_end_line(cifs_read_, totals_,
                      std::to_string(with_messages_) + " with messages, " +
                          std::to_string(not_read_) + " not read");
}

// Once only, whatever ends the run: a failure to write it through is the
// run's failure, as the CIFs it held are then not all there.
void PathCommitter::finish_table() {
  if (std::exchange(table_finished_, true)) return;
  try {
    table_.finish();
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
  }
}

int PathCommitter::finish() {
  const std::lock_guard files(files_lock_);
  if (!failure_.failed && !stop_requested()) finish_table();
  if (failure_.failed || stop_requested()) {
    end_status_ = finish_early();
  } else {
    const std::string line = end_line();
    try {
      if (log_ != nullptr) {
        log_->write_whole(line + "\n");
        log_->close();
      }
    } catch (const FileError& error) {
      failure_.note(error.file(), error.reason());
    }
    if (failure_.failed) {
      end_status_ = finish_early();
    } else {
      if (observer_ != nullptr) observer_->run_finished(cifs_read_, totals_);
      streams_.diagnostics << line << '\n' << std::flush;
      end_status_ = not_read_ > 0 ? kExitFileError : kExitOk;
    }
  }
  ended_ = true;
  return end_status_;
}

std::pair<std::string, int> PathCommitter::early_end(int signal_number) const {
  if (failure_.failed) return {failure_.line(), kExitFileError};
  return {stop_line(signal_number), 128 + signal_number};
}

std::string PathCommitter::stop_line(int signal_number) const {
  const std::lock_guard last(last_written_lock_);
  return run_stop_line(signal_number, last_written_, {});
}

// What was written whole stays: the table keeps its whole CIFs (a database
// commits them), the log its lines, and the reason ends the log.
int PathCommitter::finish_early() {
  finish_table();
  const auto [line, status] = early_end(stop_ != nullptr ? stop_->signal() : 0);
  if (log_ != nullptr) {
    try {
      log_->write_whole(line + "\n");
      log_->close();
    } catch (const FileError&) {
      // The run has failed already, or stopped; its reason is the one to tell.
    }
  }
  if (observer_ != nullptr) observer_->run_stopped();
  streams_.diagnostics << line << '\n' << std::flush;
  return status;
}

void PathCommitter::end_stuck_run(int signal_number) noexcept {
  std::unique_lock files(files_lock_, std::defer_lock);
  if (!lock_soon(files)) {
    // A write to the table or the log does not return: what they hold of
    // the CIF being written cannot be taken back from here.
    // The failure is not read without the lock: the stop is told.
    write_line_to(streams_.diagnostics_descriptor, stop_line(signal_number));
    ::_exit(128 + signal_number);
  }
  if (ended_) ::_exit(end_status_);
  finish_table();
  const auto [line, status] = early_end(signal_number);
  try {
    if (log_ != nullptr) log_->write_whole(line + "\n");
  } catch (const FileError&) {
    // What could not be written is lost; the line below tells the end.
  }
  write_line_to(streams_.diagnostics_descriptor, line);
  ::_exit(status);
}

}  // namespace cifsum
