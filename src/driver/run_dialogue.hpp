// Asking the operator for the run: the first number, the count, and
// whether an existing summary file may be replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "driver/batch_driver.hpp"

namespace cifsum {

inline constexpr int kNumberWidth = 7;  // digits of a CIF's number text

struct RunRequest {
  long long first = 0;      // number of the first CIF, 1000000 < first < 9999999
  long long count = 0;      // how many numbers to try; below 1 tries none
  std::string number_text;  // the first number in its seven characters
  [[nodiscard]] std::string summary_name() const { return number_text + ".txt"; }
  [[nodiscard]] std::string error_log_name() const { return number_text + ".err"; }
};

// The run the operator asks for, or the exit status when the dialogue ends
// it (first number out of range, declined overwrite, unreadable reply).
struct DialogueResult {
  std::optional<RunRequest> run;
  int exit_status = kExitOk;
};
DialogueResult ask_for_run(const BatchStreams& streams, const std::filesystem::path& directory);

// The number text of `number`: right-justified in seven characters.
std::string number_text_of(long long number);

}  // namespace cifsum
