// The batch driver: the operator dialogue (or the command line's operands),
// the two output files of the run and the loop over consecutively numbered
// CIFs.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "driver/cif_processor.hpp"
#include "driver/descriptor_buffer.hpp"
#include "driver/run_options.hpp"
#include "driver/stop_request.hpp"
#include "record/record_builder.hpp"

namespace cifsum {

// Exit statuses of a run; a run stopped by signal N ends with 128 + N.
inline constexpr int kExitOk = 0;  // normal end, range message, or declined overwrite
inline constexpr int kExitFileError =
    1;                                // a file or the console could not be opened, read or written
inline constexpr int kExitUsage = 2;  // a reply that is not an integer, end of input, bad arguments

// Told about the run as it goes, for a progress display.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void run_started(long long count) = 0;  // -1: not known beforehand
  virtual void cif_started(long long index, std::string_view number_text) = 0;
  virtual void cif_finished(const RecordCounters& counters) = 0;
  virtual void run_finished(long long cifs_read, const RecordCounters& counters) = 0;
  // The run ended early (a failure or a stop request).
  virtual void run_stopped() = 0;

 protected:
  RunObserver() = default;
  RunObserver(const RunObserver&) = default;
  RunObserver& operator=(const RunObserver&) = default;
};

struct BatchStreams {
  std::istream& in;           // the operator's replies
  std::ostream& console;      // prompts and messages
  std::ostream& diagnostics;  // input and file errors (standard error)
  // Whether the console is flushed after every CIF, as someone watching it
  // wants; a console into a file or a pipe is flushed as its buffer fills.
  bool flush_console_each_cif = true;
  // The buffer under the console when it writes to a file descriptor: it
  // knows the reason a write failed. Without it, a console that fails is
  // reported with the reason errno gives at the time.
  const DescriptorBuffer* console_output = nullptr;
  // Standard error's file descriptor, for the line of a stop that another
  // thread has to force (StuckRunEnd); -1 when there is none.
  int diagnostics_descriptor = -1;
};

// The whole run in `options.directory`: the dialogue (or the operands), the
// CIFs and the closing lines. `stop`, when given, is armed once the run has
// begun and looked at between CIFs. `read_gate`, when given, is asked
// before each CIF is read (a seam for tests of reads that do not return).
// Returns the exit status.
int run_batch(const BatchStreams& streams, const RunOptions& options,
              RunObserver* observer = nullptr, StopRequest* stop = nullptr,
              const ReadGate& read_gate = {});

}  // namespace cifsum
