// How a run is asked for beyond the dialogue: what the command line sets.
#pragma once

#include <filesystem>
#include <optional>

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

struct RunOptions {
  Overwrite overwrite = Overwrite::kAsk;
  std::filesystem::path
      directory;            // where the CIFs and the outputs are; empty: the working directory
  bool keep_going = false;  // a missing number does not end the run
  int jobs = 1;             // threads that read and summarise CIFs
  bool aliases = false;     // data names not in a block are looked for under newer names
  bool wide_lines = false;  // CIF lines are read up to 2048 characters, not 80
  std::optional<RunOperands> operands;  // none: ask the two questions
};

// How every record builder of a run, in every thread, reads its CIFs.
inline RecordOptions record_options_of(const RunOptions& options) {
  return RecordOptions{.aliases = options.aliases,
                       .reader = ReaderOptions{.wide_lines = options.wide_lines}};
}

}  // namespace cifsum
