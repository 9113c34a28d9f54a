// Writes the outcomes of a run over paths strictly in the run's order:
// each CIF's typed records to the table and its messages to the log, both
// whole, and each file that is not read as "cifsum: PATH: REASON" on
// standard error and in the log. Counts what the end line says.
//
// As in a numbered run (RunCommitter), a run that does not stop when asked
// is ended from the signal watcher's thread (end_stuck_run); the table and
// the log are written under one lock, which the forced end takes too.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "driver/batch_driver.hpp"
#include "driver/cif_outcome.hpp"
#include "driver/run_failure.hpp"
#include "driver/stop_request.hpp"
#include "output/output_sink.hpp"
#include "output/record_output.hpp"

namespace cifsum {

class PathCommitter final : public StuckRunEnd {
 public:
  // `log`, when given, takes every CIF's messages (line feeds ending them).
  PathCommitter(const BatchStreams& streams, RecordOutput& table, OutputSink* log,
                RunObserver* observer, const StopRequest* stop);

  // Writes the next outcome. False when the run ends with it: a failed
  // write, or a stop request, which drops the outcome unwritten.
  bool commit(const CifOutcome& outcome);
  [[nodiscard]] bool stop_requested() const { return stop_ != nullptr && stop_->signal() != 0; }

  // The table and the log written through and the end line on standard
  // error, or the reason the run ended early. The exit status: 1 when some
  // file was not read.
  int finish();

  // From another thread, while the run is stuck: the table and the log keep
  // their whole CIFs, the reason is told, the process ends.
  [[noreturn]] void end_stuck_run(int signal_number) noexcept override;

 private:
  // The log's text of a CIF: its error-log lines with line feeds, then the
  // lines of the run about it.
  [[nodiscard]] std::string log_text(const CifOutcome& outcome, const std::string& run_lines) const;
  void finish_table();
  int finish_early();
  // The line that says why the run ended early, and its exit status.
  [[nodiscard]] std::pair<std::string, int> early_end(int signal_number) const;
  // The line of a stop, from the last path written alone: safe without
  // the files' lock.
  [[nodiscard]] std::string stop_line(int signal_number) const;
  // "cifsum: 4 CIFs read, 5 records, 1 with messages, 1 not read".
  [[nodiscard]] std::string end_line() const;

  const BatchStreams& streams_;
  RecordOutput& table_;
  OutputSink* log_;
  RunObserver* observer_;
  const StopRequest* stop_;
  std::mutex files_lock_;  // the table, the log and what a forced end reads
  long long cifs_read_ = 0;
  long long with_messages_ = 0;
  long long not_read_ = 0;
  RecordCounters totals_;
  // The path of the last CIF written, empty for none; under a lock of its
  // own, held for no write, so that a forced end can read it whatever the
  // writes do.
  mutable std::mutex last_written_lock_;
  std::string last_written_;
  RunFailure failure_;
  bool table_finished_ = false;
  bool ended_ = false;  // finish has written the run's end ...
  int end_status_ = 0;  // ... and returns this
};

}  // namespace cifsum
