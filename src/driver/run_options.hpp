// How a run is asked for beyond the dialogue: what the command line sets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/output_factory.hpp"
#include "record/record_options.hpp"

namespace cifsum {

// What to do when the summary file exists already.
enum class Overwrite {
  kAsk,     // the dialogue's question
  kAlways,  // -y: replace it
  kNever,   // -n: leave it and stop
};

// The first number and the count given as operands.
struct RunOperands {
  long long first = 0;  // 1000000 < first < 9999999
  long long count = 0;  // any 32-bit signed integer; below 1 reads none
};

// The CIFs of a run over paths: files, trees and lists of paths.
struct PathOperands {
  std::vector<std::string> paths;  // in the order given
  std::string files_from;          // --files-from: a file of paths, "-" standard input; "" none
  bool null_separated = false;     // -0: the list's paths end in NUL, not in a line feed
};

struct RunOptions {
  Overwrite overwrite = Overwrite::kAsk;
  std::filesystem::path
      directory;            // where the CIFs and the outputs are; empty: the working directory
  bool keep_going = false;  // a missing number does not end the run
  int jobs = 1;             // threads that read and summarise CIFs
  bool aliases = false;     // data names not in a block are looked for under newer names
  bool wide_lines = false;  // CIF lines are read up to 2048 characters, not 80
  std::optional<RunOperands> operands;        // none: ask the two questions, or read paths
  std::optional<PathOperands> path_operands;  // set: a run over paths, not numbers
  std::optional<OutputFormat> format;         // the table the records go to; none: no table
  std::string output;                         // -o FILE for the table; "-" standard output
  std::string log_file;                       // --log=FILE of a run over paths; "" none

  [[nodiscard]] bool reads_paths() const { return path_operands.has_value(); }
  [[nodiscard]] bool writes_table() const { return format.has_value(); }
};

// How every record builder of a run, in every thread, reads its CIFs and
// what it writes: a run over paths writes its table alone, and its
// messages only with --log; only a database keeps each message.
inline RecordOptions record_options_of(const RunOptions& options) {
  const bool paths = options.reads_paths();
  return RecordOptions{.aliases = options.aliases,
                       .typed_records = options.writes_table(),
                       .typed_messages = options.format == OutputFormat::kSqlite,
                       .console_lines = !paths,
                       .log_lines = !paths || !options.log_file.empty(),
                       .summary_lines = !paths,
                       .reader = ReaderOptions{.wide_lines = options.wide_lines}};
}

}  // namespace cifsum
