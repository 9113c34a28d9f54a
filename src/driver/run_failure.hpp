// Why a run ends before its end, for both kinds of run: the first failure
// only, as later ones follow from it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace cifsum {

// "cifsum: FILE: REASON", the line of a file that failed.
inline std::string file_failure_line(std::string_view file, std::string_view reason) {
  std::string line = "cifsum: ";
  line.append(file).append(": ").append(reason);
  return line;
}

// The line of a run stopped by a signal: "cifsum: stopped by SIGTERM after
// LAST; the records of every CIF before it are complete", or, when no CIF
// was written (`last_written` empty), "cifsum: stopped by SIGTERM", then
// `before` (where the run stood), then "; no CIF was written".
std::string run_stop_line(int signal_number, std::string_view last_written,
                          std::string_view before);

struct RunFailure {
  bool failed = false;
  std::string file;
  std::string reason;

  // Keeps the first failure; a later one is dropped.
  void note(std::string failed_file, std::string failure_reason) {
    if (failed) return;
    failed = true;
    file = std::move(failed_file);
    reason = std::move(failure_reason);
  }
  [[nodiscard]] std::string line() const { return file_failure_line(file, reason); }
};

}  // namespace cifsum
