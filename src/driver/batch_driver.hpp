// The batch driver: the operator dialogue, the two output files of the run
// and the loop over consecutively numbered CIFs.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string_view>

#include "record/record_builder.hpp"

namespace cifsum {

// Exit statuses of a run.
inline constexpr int kExitOk = 0;         // normal end, range message, or declined overwrite
inline constexpr int kExitFileError = 1;  // a file could not be opened, read or written
inline constexpr int kExitUsage = 2;  // a reply that is not an integer, end of input, bad arguments

// Told about the run as it goes, for a progress display.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void run_started(long long count) = 0;
  virtual void cif_started(long long index, std::string_view number_text) = 0;
  virtual void cif_finished(const RecordCounters& counters) = 0;
  virtual void run_finished(long long cifs_read, const RecordCounters& counters) = 0;
};

struct BatchStreams {
  std::istream& in;           // the operator's replies
  std::ostream& console;      // prompts and messages
  std::ostream& diagnostics;  // input and file errors (standard error)
  // Whether the console is flushed after every CIF, as someone watching it
  // wants; a console into a file or a pipe is flushed as its buffer fills.
  bool flush_console_each_cif = true;
};

// Runs the whole dialogue and the loop in `directory` and returns the exit status.
int run_batch(const BatchStreams& streams, const std::filesystem::path& directory,
              RunObserver* observer = nullptr);

}  // namespace cifsum
