/*
 * Words the closing line of a run that a signal stopped, according to whether a CIF had been
 * written.
 */
#include "driver/run_failure.hpp"

#include "driver/signal_watcher.hpp"

namespace cifsum {

std::string run_stop_line(int signal_number, std::string_view last_written,
                          std::string_view before) {
  std::string line = "cifsum: stopped by " + signal_name(signal_number);
  if (last_written.empty()) {
    // No separator is added, so `before` must bring its own leading space.
    line.append(before).append("; no CIF was written");
  } else {
    line.append(" after ")
        .append(last_written)
        .append("; the records of every CIF before it are complete");
  }
  return line;
}

}  // namespace cifsum
