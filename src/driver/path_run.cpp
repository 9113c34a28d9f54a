/*
 * Turns away a run whose outputs clash or may not be replaced before it opens either of them, then
 * reads CIFs from the operands and the list and hands the outcomes to a PathCommitter. run_paths
 * gathers the paths into one CollectionItems, opens the list, the table and the log in that order,
 * and picks a loop: run_in_order works in the calling thread, run_in_parallel feeds a
 * ParallelReader. Both loops draw on the same items and heed the same committer's verdicts and
 * stop requests. A FileError thrown on the way becomes one diagnostic line and the file-error
 * status.
 */
#include "driver/path_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "collect/collection_items.hpp"
#include "common/file_error.hpp"
#include "driver/parallel_reader.hpp"
#include "driver/path_committer.hpp"
#include "driver/run_failure.hpp"
#include "output/output_sink.hpp"

namespace cifsum {
namespace {

// The progress line names the CIF at hand by the end of its path.
constexpr std::size_t kShownPathLength = 32;

// The three dots count towards the limit: a path of 40 characters loses its first 11, and the dots
// with the last 29 make 32 again.
std::string shown_path(const std::string& path) {
  if (path.size() <= kShownPathLength) return path;
  return "..." + path.substr(path.size() - (kShownPathLength - 3));
}

// The list of paths named by --files-from, opened before anything is
// written; closed when the run is over (standard input stays open).
class ListFile {
 public:
  ListFile() = default;
  ~ListFile() {
    // The test leaves out both -1, when no list was opened, and 0, standard input, which this
    // object does not own.
    if (descriptor_ > STDIN_FILENO) ::close(descriptor_);
  }
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // FileError names the list when it cannot be opened.
  void open(const std::string& name) {
    if (name == "-") {
      descriptor_ = STDIN_FILENO;
      return;
    }
    descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) throw FileError(name, system_reason(errno));
  }
  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

// One processor serves the whole run. The stop request is tested before the next item is taken, so
// a stopped run does not fetch an item it would not read.
void run_in_order(const RunOptions& options, CollectionItems& items, PathCommitter& committer,
                  RunObserver* observer, const ReadGate& read_gate) {
  CifProcessor processor({}, record_options_of(options));
  if (read_gate) processor.set_read_gate(read_gate);
  CollectionItem item;
  for (long long i = 1; !committer.stop_requested() && items.next(item); ++i) {
    // Told before the CIF is processed, so a slow one is already named on the progress line while
    // it is read.
    if (observer != nullptr) observer->cif_started(i, shown_path(item.path));
    if (!committer.commit(processor.process(item, i))) return;
  }
}

// False, with nothing done, when the system starts no worker thread.
bool run_in_parallel(const RunOptions& options, CollectionItems& items, PathCommitter& committer,
                     RunObserver* observer, const ReadGate& read_gate) {
  const ReadAhead limits = read_ahead_for(options.jobs);
  // The items are taken one worker at a time, under the reader's lock: a
  // walk or a list read once, in its order.
  const JobSource jobs = [&items](CifJob& job) {
    CollectionItem item;
    if (!items.next(item)) return false;
    job.item = std::move(item);
    return true;
  };
  // Counts outcomes as they reach the sink, not items as workers take them. The observer therefore
  // hears of a CIF just before its outcome is committed, when its reading is already over.
  long long i = 0;
  const OutcomeSink sink = [&](CifOutcome& outcome) {
    ++i;
    if (observer != nullptr) observer->cif_started(i, shown_path(outcome.path));
    return committer.commit(outcome);
  };
  // Only the construction stands inside the try. If wait were in there too, a system_error from
  // the middle of the run would pass for a failed start, and run_paths would go on in order over
  // items already partly taken.
  std::optional<ParallelReader> started;
  try {
    started.emplace(std::filesystem::path{}, jobs, limits, sink, record_options_of(options),
                    read_gate);
  } catch (const std::system_error&) {
    return false;
  }
  started->wait([&committer] { return committer.stop_requested(); });
  return true;
}

}  // namespace

bool may_be_replaced(const RunOptions& options, const std::string& file) {
  if (options.overwrite != Overwrite::kNever || file.empty() || file == "-") return true;
  struct stat status {};
  // Any failure of stat counts as no file there, which includes a symbolic link whose target is
  // missing.
  return ::stat(file.c_str(), &status) != 0;
}

bool names_one_file(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares the files themselves, so two hard links to one file match though their paths differ.
  // Outputs not yet created cannot be compared this way and go on to the path comparison.
  if (std::filesystem::equivalent(a, b, error)) return true;
  std::error_code error_a;
  std::error_code error_b;
  // With /work as the current directory, out.csv and ./out.csv both become /work/out.csv, even
  // before either exists.
  const std::filesystem::path plain_a =
      std::filesystem::weakly_canonical(std::filesystem::absolute(a, error_a), error_a);
  const std::filesystem::path plain_b =
      std::filesystem::weakly_canonical(std::filesystem::absolute(b, error_b), error_b);
  return !error_a && !error_b && plain_a == plain_b;
}

bool table_may_be_written(const RunOptions& options, const std::string& file) {
  return options.format == OutputFormat::kSqlite || may_be_replaced(options, file);
}

int run_paths(const BatchStreams& streams, const RunOptions& options, RunObserver* observer,
              StopRequest* stop, const ReadGate& read_gate) {
  const PathOperands& operands = *options.path_operands;
  // The table is tested before the log, so when both are barred the message names the table. A
  // null pointer means that both may be written. The caller must have set path_operands, which is
  // dereferenced just above without a test.
  const std::string* kept = !table_may_be_written(options, options.output) ? &options.output
                            : !may_be_replaced(options, options.log_file)  ? &options.log_file
                                                                           : nullptr;
  if (kept != nullptr) {
    streams.diagnostics << "cifsum: " << *kept << " exists, not replaced\n";
    return kExitFileError;
  }
  if (!options.log_file.empty() && options.output != "-" &&
      names_one_file(options.output, options.log_file)) {
    streams.diagnostics << "cifsum: " << options.log_file
                        << ": the table and the log cannot be one file\n";
    return kExitUsage;
  }
  // A table for standard output that is closed would be written nowhere.
  if (options.output == "-" && streams.console_output != nullptr &&
      streams.console_output->error() != 0) {
    streams.diagnostics << "cifsum: standard output: "
                        << system_reason(streams.console_output->error()) << '\n';
    return kExitFileError;
  }
  try {
    CollectionItems items;
    for (const std::string& path : operands.paths) items.add_path(path);
    // Kept in this scope until the run is over: add_list gets only the descriptor number, and this
    // object closes it.
    ListFile list;
    if (!operands.files_from.empty()) {
      list.open(operands.files_from);
      items.add_list(
          list.descriptor(),
          operands.null_separated ? PathList::Separator::kNul : PathList::Separator::kLineFeed,
          operands.files_from == "-" ? "standard input" : operands.files_from);
    }
    // Opened after the list, so a list that cannot be opened ends the run before the table is
    // touched.
    const std::unique_ptr<RecordOutput> table = open_record_output(*options.format, options.output);
    table->begin();
    std::unique_ptr<DescriptorSink> log;
    if (!options.log_file.empty()) log = DescriptorSink::create(options.log_file);
    PathCommitter committer(streams, *table, log.get(), observer, stop);
    // Declared after the committer and so destroyed before it: the committer it was given is still
    // there for as long as this object lives.
    ArmedStop armed(stop, committer);
    // A negative count says that the total is unknown, since trees and lists are walked while the
    // run goes on.
    if (observer != nullptr) observer->run_started(-1);
    // One job or fewer never starts a worker. When run_in_parallel returns false, the same items
    // and committer serve the loop in order.
    if (options.jobs <= 1 || !run_in_parallel(options, items, committer, observer, read_gate)) {
      run_in_order(options, items, committer, observer, read_gate);
    }
    return armed.over(committer.finish());
  } catch (const FileError& error) {
    streams.diagnostics << file_failure_line(error.file(), error.reason()) << '\n';
    return kExitFileError;
  }
}

}  // namespace cifsum
