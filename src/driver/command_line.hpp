// The command line: options for scripts and schedulers, and the first
// number and the count as operands in place of the two questions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/run_options.hpp"

namespace cifsum {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  RunOptions options;
  std::string error;  // for kUsageError: what is wrong, without "cifsum: "
};

// Reads argv[1..argc) with getopt_long: [OPTION]... [FIRST COUNT].
CommandLine parse_command_line(int argc, char* const argv[]);

// The --help text, and the --version text with the licence.
std::string help_text();
std::string version_text();

// The lowest and highest number of jobs -j takes.
inline constexpr int kMinJobs = 1;
inline constexpr int kMaxJobs = 1024;

}  // namespace cifsum
