#include "driver/batch_driver.hpp"

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "common/directory_path.hpp"
#include "common/file_error.hpp"
#include "driver/cif_processor.hpp"
#include "driver/parallel_reader.hpp"
#include "driver/path_run.hpp"
#include "driver/run_committer.hpp"
#include "driver/run_dialogue.hpp"
#include "driver/run_outputs.hpp"

namespace cifsum {
namespace {

// One thread: each CIF is read, then written.
void run_in_order(const RunOptions& options, const RunRequest& run, RunCommitter& committer,
                  RunObserver* observer, const ReadGate& read_gate) {
  CifProcessor processor(options.directory, record_options_of(options));
  if (read_gate) processor.set_read_gate(read_gate);
  long long number = run.first;
  for (long long i = 1; i <= run.count; ++i, ++number) {
    if (committer.stop_requested()) return;
    if (observer != nullptr) observer->cif_started(i, number_text_of(number));
    if (!committer.commit(processor.process(number, committer.carried_block_name()))) return;
  }
}

// Several threads read ahead; the outcomes are written in number order.
// False, with nothing done, when the system starts no worker thread: the
// run is then made in this one.
bool run_in_parallel(const RunOptions& options, const RunRequest& run, RunCommitter& committer,
                     RunObserver* observer, const ReadGate& read_gate) {
  const ReadAhead limits = read_ahead_for(options.jobs);
  const RecordOptions record_options = record_options_of(options);
  // The sink runs on the workers, one at a time: what it touches is
  // touched by no other thread meanwhile.
  CifProcessor rereader(options.directory, record_options);
  if (read_gate) rereader.set_read_gate(read_gate);
  long long i = 0;
  const OutcomeSink sink = [&](CifOutcome& outcome) {
    ++i;
    // A reader error before the CIF's first block names the block before,
    // which the worker could not know: read it again with that name.
    if (outcome.carried_block_name_shown &&
        !(outcome.carried_block_name == committer.carried_block_name())) {
      outcome = rereader.process(outcome.number, committer.carried_block_name());
    }
    if (observer != nullptr) observer->cif_started(i, number_text_of(outcome.number));
    return committer.commit(outcome);
  };
  std::optional<ParallelReader> started;
  try {
    started.emplace(options.directory, run.first, run.count, limits, sink, record_options,
                    read_gate);
  } catch (const std::system_error&) {
    return false;
  }
  started->wait([&committer] { return committer.stop_requested(); });
  return true;
}

int report(const BatchStreams& streams, bool prompted, const std::string& line, int status) {
  streams.console.flush();
  streams.diagnostics << (prompted ? "\n" : "") << "cifsum: " << line << '\n';
  return status;
}

}  // namespace

int run_batch(const BatchStreams& streams, const RunOptions& options, RunObserver* observer,
              StopRequest* stop, const ReadGate& read_gate) {
  if (options.reads_paths()) return run_paths(streams, options, observer, stop, read_gate);
  const DialogueResult asked =
      options.operands ? run_of_operands(*options.operands) : ask_for_run(streams);
  if (!asked.run) return asked.exit_status;
  const RunRequest& run = *asked.run;
  const bool prompted = !options.operands;
  if (const auto declined = confirm_overwrite(streams, options, run, prompted)) return *declined;
  // The table's file is taken in the run's directory, as the run's own files are.
  const std::string table_file =
      options.writes_table() ? DirectoryPath(options.directory).of(options.output) : "";
  if (options.writes_table()) {
    const DirectoryPath directory(options.directory);
    for (const std::string& own : {run.summary_name(), run.error_log_name()}) {
      if (names_one_file(table_file, directory.of(own))) {
        return report(streams, prompted,
                      table_file + ": is the run's " + own + "; give -o another file", kExitUsage);
      }
    }
  }
  if (options.writes_table() && !table_may_be_written(options, table_file)) {
    return report(streams, prompted, table_file + " exists, not replaced", kExitFileError);
  }
  try {
    // The table is opened first: when it cannot be, the run's files are
    // left as they were.
    std::unique_ptr<RecordOutput> table;
    if (options.writes_table()) {
      table = open_record_output(*options.format, table_file);
      table->begin();
    }
    RunOutputs outputs(options.directory, run.summary_name(), run.error_log_name());
    RunCommitter committer(streams, outputs, options, observer, stop, run.first, table.get());
    ArmedStop armed(stop, committer);
    if (observer != nullptr) observer->run_started(run.count);
    if (options.jobs <= 1 || run.count <= 1 ||
        !run_in_parallel(options, run, committer, observer, read_gate)) {
      run_in_order(options, run, committer, observer, read_gate);
    }
    return armed.over(committer.finish(run.summary_name()));
  } catch (const FileError& error) {
    return report(streams, prompted, error.file() + ": " + error.reason(), kExitFileError);
  }
}

}  // namespace cifsum
