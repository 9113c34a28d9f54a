// Writes the outcomes of a run's numbers strictly in number order: each
// CIF's console lines, then its records and messages, which reach the files
// whole and are flushed before the next CIF's. Notes why the run ends and
// writes its last lines.
//
// A run that does not stop when asked, because a read or a write in it does
// not return, is ended from the signal watcher's thread (end_stuck_run).
// So that no two threads ever write the same thing at once, the console is
// written under one lock and the files under another, taken in that order;
// the forced end takes the files' lock first and gives up on a lock that a
// stuck write holds.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "driver/batch_driver.hpp"
#include "driver/cif_outcome.hpp"
#include "driver/run_failure.hpp"
#include "driver/run_options.hpp"
#include "driver/run_outputs.hpp"
#include "driver/stop_request.hpp"
#include "output/record_output.hpp"

namespace cifsum {

class RunCommitter final : public StuckRunEnd {
 public:
  // The run's numbers start at `first`. With a `table`, each CIF's typed
  // records go there too, after the files.
  RunCommitter(const BatchStreams& streams, RunOutputs& outputs, const RunOptions& options,
               RunObserver* observer, const StopRequest* stop, long long first,
               RecordOutput* table = nullptr);

  // Writes the outcome of the next number. False when the run ends with it:
  // a missing number without -k, a CIF that cannot be read, a failed write,
  // or a stop request, which drops the outcome unwritten.
  bool commit(const CifOutcome& outcome);
  // True once a signal has asked the run to stop.
  [[nodiscard]] bool stop_requested() const { return stop_ != nullptr && stop_->signal() != 0; }
  // The block name the next CIF starts with.
  [[nodiscard]] const NameText& carried_block_name() const { return carried_block_name_; }

  // The closing lines after a run that went to its end, and with operands
  // the end line on standard error; or else the reason it ended, in the
  // error log and on standard error. The exit status.
  int finish(const std::string& summary_name);

  // From another thread, while the run is stuck: cuts both files back to
  // the last whole CIF, writes the reason (or, when the run has written its
  // end already, nothing) and ends the process with the run's status.
  [[noreturn]] void end_stuck_run(int signal_number) noexcept override;

 private:
  void write_console(std::string_view text);
  // Notes a failure of the console; what the console buffer knows wins over errno.
  void check_console(int error_number);
  void commit_missing(const CifOutcome& outcome);
  bool commit_read(const CifOutcome& outcome);
  // The CIF's typed records to the table, if there is one; false, the run
  // failed, when they cannot be written.
  bool write_table(const CifOutcome& outcome, std::string_view status);
  // Everything the table holds written through, once.
  void finish_table();
  int finish_in_order(const std::string& summary_name);
  int finish_early();
  // The line that says why the run ended early, and its exit status.
  [[nodiscard]] std::pair<std::string, int> early_end(int signal_number) const;
  // The line of a stop, from the numbers alone: safe without the lock.
  [[nodiscard]] std::string stop_line(int signal_number) const;
  // "cifsum: 4 CIFs read, 3 records, 1 missing", and the hint to -a.
  [[nodiscard]] std::string end_line() const;

  const BatchStreams& streams_;
  RunOutputs& outputs_;
  RecordOutput* table_;
  const RunOptions& options_;
  RunObserver* observer_;
  const StopRequest* stop_;
  // Held by whoever writes the console, and by whoever writes the files or
  // the state of the run that a forced end reads (the counts, the numbers,
  // the failure, the end).
  std::mutex console_lock_;
  std::mutex files_lock_;
  NameText carried_block_name_;  // blank at the start of the run
  long long cifs_read_ = 0;
  long long missing_ = 0;  // missing numbers written
  RecordCounters totals_;
  std::atomic<long long> last_written_{0};  // the last number whose outcome was written, 0 for none
  std::atomic<long long> next_number_{0};   // the number the next outcome is for
  int console_error_ = 0;                   // errno of a failed console write, 0 while none
  RunFailure failure_;
  bool ended_ = false;  // finish has written the run's end ...
  int end_status_ = 0;  // ... and returns this
};

}  // namespace cifsum
