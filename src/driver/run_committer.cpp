#include "driver/run_committer.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "common/file_error.hpp"
#include "common/text.hpp"
#include "driver/cif_processor.hpp"
#include "driver/driver_messages.hpp"
#include "driver/forced_line.hpp"
#include "driver/progress_display.hpp"

namespace cifsum {

RunCommitter::RunCommitter(const BatchStreams& streams, RunOutputs& outputs,
                           const RunOptions& options, RunObserver* observer,
                           const StopRequest* stop, long long first, RecordOutput* table)
    : streams_(streams),
      outputs_(outputs),
      table_(table),
      options_(options),
      observer_(observer),
      stop_(stop),
      next_number_(first) {}

// Once the console has failed, nothing more is written to it; the run ends
// after the CIF at hand.
void RunCommitter::write_console(std::string_view text) {
  if (console_error_ != 0) return;
  std::ostream& console = streams_.console;
  errno = 0;
  console.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (streams_.flush_console_each_cif) console.flush();
  check_console(errno);
}

void RunCommitter::check_console(int error_number) {
  if (console_error_ != 0) return;
  if (streams_.console_output != nullptr && streams_.console_output->error() != 0) {
    console_error_ = streams_.console_output->error();
  } else if (!streams_.console) {
    console_error_ = error_number != 0 ? error_number : EIO;
  }
}

// The console is written first, then, under the files' lock, the files: a
// console that does not take its text (a pipe nobody reads) leaves the
// files free for a forced end.
bool RunCommitter::write_table(const CifOutcome& outcome, std::string_view status) {
  if (table_ == nullptr) return true;
  try {
    write_cif(*table_, outcome.typed,
              CifFileFacts{outcome.typed.path, outcome.file_size, outcome.modified, status});
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
    return false;
  }
  return true;
}

void RunCommitter::finish_table() {
  RecordOutput* const table = std::exchange(table_, nullptr);
  if (table == nullptr) return;
  try {
    table->finish();
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
  }
}

bool RunCommitter::commit(const CifOutcome& outcome) {
  if (stop_requested()) return false;
  const std::lock_guard console(console_lock_);
  next_number_ = outcome.number;
  switch (outcome.kind) {
    case CifOutcome::Kind::kMissing:
      commit_missing(outcome);
      // Past 9999999 there is no next number to try.
      return !failure_.failed && options_.keep_going && outcome.number < kLastNumber;
    case CifOutcome::Kind::kUnreadable: {
      // What the CIF wrote before it failed (its opening lines), then the end.
      write_console(outcome.console);
      const std::lock_guard files(files_lock_);
      try {
        outputs_.append(outcome.summary, outcome.log);
        (void)write_table(outcome, outcome.failure_reason);
      } catch (const FileError& error) {
        failure_.note(error.file(), error.reason());
      }
      failure_.note(outcome.failed_file, outcome.failure_reason);
      return false;
    }
    case CifOutcome::Kind::kRead:
      return commit_read(outcome);
  }
  return false;
}

void RunCommitter::commit_missing(const CifOutcome& outcome) {
  std::string line(driver_messages::kCifFile);
  line.append(outcome.number > kLastNumber ? "*******" : number_text_of(outcome.number));
  line.append(driver_messages::kDoesNotExist);
  write_console(line + "\n");
  const std::lock_guard files(files_lock_);
  try {
    outputs_.append("", line + "\r\n");
    last_written_ = outcome.number;
    ++missing_;
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
    return;
  }
  if (console_error_ != 0) failure_.note("standard output", system_reason(console_error_));
}

bool RunCommitter::commit_read(const CifOutcome& outcome) {
  write_console(outcome.console);
  const std::lock_guard files(files_lock_);
  try {
    outputs_.append(outcome.summary, outcome.log);
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
    return false;
  }
  if (!write_table(outcome, kStatusRead)) return false;
  last_written_ = outcome.number;
  ++cifs_read_;
  totals_ += outcome.counts;
  // A CIF without a block hands on the name it was given.
  if (outcome.found_block) carried_block_name_ = outcome.block_name;
  if (observer_ != nullptr) observer_->cif_finished(totals_);
  if (console_error_ != 0) {
    failure_.note("standard output", system_reason(console_error_));
    return false;
  }
  return true;
}

int RunCommitter::finish(const std::string& summary_name) {
  const std::lock_guard console(console_lock_);
  const std::lock_guard files(files_lock_);
  end_status_ = finish_in_order(summary_name);
  ended_ = true;
  return end_status_;
}

int RunCommitter::finish_in_order(const std::string& summary_name) {
  if (failure_.failed || stop_requested()) return finish_early();
  finish_table();
  if (failure_.failed) return finish_early();
  std::string closing_name = summary_name + " ";
  upper_case(closing_name.data(), static_cast<int>(closing_name.size()));
  std::string closing(driver_messages::kClosingStart);
  closing.append(closing_name);
  closing.append(driver_messages::kClosingEnd);
  write_console("\n" + closing + "\n");
  try {
    outputs_.append("", "\r\n" + closing + "\r\n");
    outputs_.close();
  } catch (const FileError& error) {
    failure_.note(error.file(), error.reason());
    return finish_early();
  }
  errno = 0;
  streams_.console.flush();
  check_console(errno);
  if (console_error_ != 0) failure_.note("standard output", system_reason(console_error_));
  if (observer_ != nullptr) observer_->run_finished(cifs_read_, totals_);
  if (failure_.failed) return finish_early();
  // The dialogue ends with its closing lines alone, as it always has.
  if (options_.operands) streams_.diagnostics << end_line() << '\n';
  return kExitOk;
}

std::string RunCommitter::end_line() const {
  return run_end_line(cifs_read_, totals_, std::to_string(missing_) + " missing");
}

std::pair<std::string, int> RunCommitter::early_end(int signal_number) const {
  if (failure_.failed) return {failure_.line(), kExitFileError};
  return {stop_line(signal_number), 128 + signal_number};
}

std::string RunCommitter::stop_line(int signal_number) const {
  const long long last = last_written_;
  if (last == 0) {
    return run_stop_line(signal_number, {}, " before " + number_text_of(next_number_) + ".cif");
  }
  return run_stop_line(signal_number, number_text_of(last) + ".cif", {});
}

// The reason goes to standard error and, where there is room, to the end of
// the error log, after the last whole CIF.
int RunCommitter::finish_early() {
  finish_table();  // the whole CIFs written so far stay in it
  const auto [line, status] = early_end(stop_ != nullptr ? stop_->signal() : 0);
  outputs_.note_in_log(line);
  try {
    outputs_.close();
  } catch (const FileError&) {
    // The run has failed already; its first reason is the one to tell.
  }
  streams_.console.flush();
  if (observer_ != nullptr) observer_->run_stopped();
  streams_.diagnostics << line << '\n';
  return status;
}

// Nothing here waits for long: a lock that a stuck write holds is given up
// on. The console's last text is written when the console is free; the
// stream it goes through is not touched while another thread may write it.
void RunCommitter::end_stuck_run(int signal_number) noexcept {
  std::unique_lock files(files_lock_, std::defer_lock);
  if (!lock_soon(files)) {
    // A write to the files does not return. The size of the last whole CIF
    // moves on only once a CIF is written whole, so cutting back to it
    // without the lock is right; the error log is not written beside that
    // write, so the reason goes to standard error only.
    outputs_.cut_back_from_outside();
    write_line_to(streams_.diagnostics_descriptor, stop_line(signal_number));
    ::_exit(128 + signal_number);
  }
  // The run wrote its end already; what did not return is the way out after it.
  if (ended_) ::_exit(end_status_);
  // The files stand at the end of the last whole CIF: whatever the run was
  // doing, it had not begun to write the next. The table keeps what it has;
  // when it cannot write that through, its reason is the one told.
  finish_table();
  const auto [line, status] = early_end(signal_number);
  outputs_.note_in_log(line);
  write_line_to(streams_.diagnostics_descriptor, line);
  std::unique_lock console(console_lock_, std::defer_lock);
  if (lock_soon(console)) streams_.console.flush();
  ::_exit(status);
}

}  // namespace cifsum
