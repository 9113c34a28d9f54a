#include "driver/batch_driver.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "common/file_error.hpp"
#include "common/log.hpp"
#include "driver/driver_messages.hpp"
#include "driver/run_dialogue.hpp"
#include "driver/run_outputs.hpp"

namespace cifsum {
namespace {

constexpr long long kLastNumber = 9999999;  // the last that fits the number text

// Reads the CIF numbered `number` into `builder` and processes it. False,
// with nothing written, when there is no such CIF.
bool process_numbered_cif(RecordBuilder& builder, RunOutputs& outputs, long long number,
                          long long index, RunObserver* observer) {
  const std::string number_text = number_text_of(number);
  const std::string cif_name = number_text + ".cif";
  try {
    // Past 9999999 the number no longer fits its seven characters, so the
    // run ends as at a missing CIF. The CIF is looked for by opening it.
    if (number > kLastNumber || !builder.open_cif(cif_name)) return false;
    if (observer != nullptr) observer->cif_started(index, number_text);
    builder.process_opened_cif(cif_name, number_text);
  } catch (const FileError&) {
    outputs.write_held(false);  // the messages that came before the failure
    throw;
  } catch (const std::bad_alloc&) {
    // A CIF too large for the memory, or one without an end (a link to
    // /dev/zero), cannot be read: the run ends as for any unreadable file.
    outputs.write_held(false);
    throw FileError(cif_name, std::strerror(ENOMEM));
  }
  return true;
}

// The loop over the numbered CIFs; the first missing one ends it.
long long run_cifs(const BatchStreams& streams, const std::filesystem::path& directory,
                   const RunRequest& run, RunOutputs& outputs, RunObserver* observer,
                   RecordCounters& counters) {
  RecordBuilder builder(Sinks{streams.console, outputs.held_log()}, outputs.held_summary(),
                        directory);
  long long cifs_read = 0;
  long long number = run.first;
  for (long long i = 1; i <= run.count; ++i, ++number) {
    if (!process_numbered_cif(builder, outputs, number, i, observer)) {
      std::string line(driver_messages::kCifFile);
      line.append(number_text_of(number));
      line.append(driver_messages::kDoesNotExist);
      log_message(outputs.run_sinks(streams.console), line);
      break;
    }
    // Everything of a finished CIF is on disk before the next one starts.
    outputs.write_held(true);
    ++cifs_read;
    if (streams.flush_console_each_cif) streams.console.flush();
    if (observer != nullptr) observer->cif_finished(builder.counters());
  }
  counters = builder.counters();
  return cifs_read;
}

}  // namespace

int run_batch(const BatchStreams& streams, const std::filesystem::path& directory,
              RunObserver* observer) {
  const DialogueResult dialogue = ask_for_run(streams, directory);
  if (!dialogue.run) return dialogue.exit_status;
  const RunRequest& run = *dialogue.run;
  try {
    RunOutputs outputs(directory, run.summary_name(), run.error_log_name());
    if (observer != nullptr) observer->run_started(run.count);
    RecordCounters counters;
    const long long cifs_read = run_cifs(streams, directory, run, outputs, observer, counters);
    outputs.close(streams.console);
    streams.console.flush();
    if (observer != nullptr) observer->run_finished(cifs_read, counters);
  } catch (const FileError& error) {
    streams.console.flush();
    streams.diagnostics << "\ncifsum: " << error.file() << ": " << error.reason() << '\n';
    return kExitFileError;
  }
  return kExitOk;
}

}  // namespace cifsum
