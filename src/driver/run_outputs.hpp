// The two files of a run, the summary file and the error log: open from
// just before the first CIF to the end of the run. What one CIF writes is
// held in memory and reaches the files whole, once the CIF is done.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/log.hpp"

namespace cifsum {

class RunOutputs {
 public:
  // Creates or replaces both files; FileError when one cannot be opened.
  RunOutputs(const std::filesystem::path& directory, std::string summary_name,
             std::string error_log_name);

  // Where a CIF's records and messages are held until write_held.
  std::ostringstream& held_summary() { return held_summary_; }
  std::ostringstream& held_log() { return held_log_; }
  // The console and the error log itself, for the run's own lines.
  [[nodiscard]] Sinks run_sinks(std::ostream& console) { return Sinks{console, error_log_}; }

  // Moves what is held into the files; with `flush`, everything written so
  // far is then on disk. FileError when a write fails.
  void write_held(bool flush);
  // The closing lines, and both files closed. FileError when that fails.
  void close(std::ostream& console);

 private:
  std::string summary_name_;
  std::string error_log_name_;
  std::ofstream summary_;
  std::ofstream error_log_;
  std::ostringstream held_summary_;
  std::ostringstream held_log_;
};

}  // namespace cifsum
