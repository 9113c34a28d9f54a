#include "driver/run_committer.hpp"

#include <cerrno>

#include "common/file_error.hpp"
#include "common/text.hpp"
#include "driver/cif_processor.hpp"
#include "driver/driver_messages.hpp"
#include "driver/signal_watcher.hpp"

namespace cifsum {

RunCommitter::RunCommitter(const BatchStreams& streams, RunOutputs& outputs,
                           const RunOptions& options, RunObserver* observer,
                           const StopRequest* stop, long long first)
    : streams_(streams),
      outputs_(outputs),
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

void RunCommitter::fail(std::string file, std::string reason) {
  if (failed_) return;  // the first failure is the one that ends the run
  failed_ = true;
  failed_file_ = std::move(file);
  failure_reason_ = std::move(reason);
}

bool RunCommitter::commit(const CifOutcome& outcome) {
  if (stop_requested()) return false;
  next_number_ = outcome.number;
  switch (outcome.kind) {
    case CifOutcome::Kind::kMissing:
      commit_missing(outcome);
      // Past 9999999 there is no next number to try.
      return !failed_ && options_.keep_going && outcome.number < kLastNumber;
    case CifOutcome::Kind::kUnreadable:
      // What the CIF wrote before it failed (its opening lines), then the end.
      write_console(outcome.console);
      try {
        outputs_.append(outcome.summary, outcome.log);
      } catch (const FileError& error) {
        fail(error.file(), error.reason());
      }
      fail(outcome.failed_file, outcome.failure_reason);
      return false;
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
  try {
    outputs_.append("", line + "\r\n");
    last_written_ = outcome.number;
  } catch (const FileError& error) {
    fail(error.file(), error.reason());
    return;
  }
  if (console_error_ != 0) fail("standard output", system_reason(console_error_));
}

bool RunCommitter::commit_read(const CifOutcome& outcome) {
  write_console(outcome.console);
  try {
    outputs_.append(outcome.summary, outcome.log);
  } catch (const FileError& error) {
    fail(error.file(), error.reason());
    return false;
  }
  last_written_ = outcome.number;
  ++cifs_read_;
  totals_.blocks += outcome.counts.blocks;
  totals_.records_written += outcome.counts.records_written;
  // A CIF without a block hands on the name it was given.
  if (outcome.found_block) carried_block_name_ = outcome.block_name;
  if (observer_ != nullptr) observer_->cif_finished(totals_);
  if (console_error_ != 0) {
    fail("standard output", system_reason(console_error_));
    return false;
  }
  return true;
}

int RunCommitter::finish(const std::string& summary_name) {
  if (failed_ || stop_requested()) return finish_early();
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
    fail(error.file(), error.reason());
    return finish_early();
  }
  errno = 0;
  streams_.console.flush();
  check_console(errno);
  if (console_error_ != 0) fail("standard output", system_reason(console_error_));
  if (observer_ != nullptr) observer_->run_finished(cifs_read_, totals_);
  if (failed_) return finish_early();
  return kExitOk;
}

// The reason goes to standard error and, where there is room, to the end of
// the error log, after the last whole CIF.
int RunCommitter::finish_early() {
  std::string line = "cifsum: ";
  int status = kExitFileError;
  if (failed_) {
    line += failed_file_ + ": " + failure_reason_;
  } else {
    const int signal_number = stop_->signal();
    status = 128 + signal_number;
    line += "stopped by " + signal_name(signal_number);
    if (last_written_ == 0) {
      line += " before " + number_text_of(next_number_) + ".cif; no CIF was written";
    } else {
      line += " after " + number_text_of(last_written_) +
              ".cif; the records of every CIF before it are complete";
    }
  }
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

}  // namespace cifsum
