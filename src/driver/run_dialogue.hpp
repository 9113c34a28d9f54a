// Asking for the run: the first number and the count, from the operator's
// replies or the command line's operands, and whether an existing summary
// file may be replaced.
#pragma once

#include <optional>
#include <string>

#include "driver/batch_driver.hpp"
#include "driver/run_options.hpp"

namespace cifsum {

struct RunRequest {
  long long first = 0;      // number of the first CIF, 1000000 < first < 9999999
  long long count = 0;      // how many numbers to try; below 1 tries none
  std::string number_text;  // the first number in its seven characters
  [[nodiscard]] std::string summary_name() const { return number_text + ".txt"; }
  [[nodiscard]] std::string error_log_name() const { return number_text + ".err"; }
};

// The run asked for, or the exit status when the dialogue ends it (first
// number out of range, a reply that cannot be read).
struct DialogueResult {
  std::optional<RunRequest> run;
  int exit_status = kExitOk;
};

// The two questions on the console, answered on standard input.
DialogueResult ask_for_run(const BatchStreams& streams);
// The same run given as operands (already checked).
DialogueResult run_of_operands(const RunOperands& operands);

// Whether the run may go on when its summary file exists already: asks the
// dialogue's question, or follows -y or -n. The exit status when it may not.
std::optional<int> confirm_overwrite(const BatchStreams& streams, const RunOptions& options,
                                     const RunRequest& run, bool prompted);

// 1000000 < number < 9999999.
bool is_first_number_in_range(long long number);

}  // namespace cifsum
