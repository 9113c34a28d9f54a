#include "driver/batch_driver.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "cif/cif_reader.hpp"
#include "common/fixed_format.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "driver/driver_messages.hpp"
#include "driver/operator_input.hpp"

namespace cifsum {
namespace {

constexpr long long kLowestNumber = 1000000;   // exclusive
constexpr long long kHighestNumber = 9999999;  // exclusive for the first number; the last that fits
constexpr int kNumberWidth = 7;

std::filesystem::path in_directory(const std::filesystem::path& directory, const std::string& name) {
  return directory.empty() ? std::filesystem::path(name) : directory / name;
}

std::string system_reason() { return errno != 0 ? std::strerror(errno) : "input/output error"; }

void open_output(std::ofstream& file, const std::filesystem::path& directory, const std::string& name) {
  errno = 0;
  file.open(in_directory(directory, name), std::ios::binary | std::ios::trunc);
  if (!file) throw FileError(name, system_reason());
}

void flush_output(std::ofstream& file, const std::string& name) {
  errno = 0;
  file.flush();
  if (!file) throw FileError(name, system_reason());
}

// Moves what a CIF wrote to `held` into `file`.
void write_held(std::ostringstream& held, std::ofstream& file, const std::string& name) {
  const std::string_view text = held.view();
  errno = 0;
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  held.str(std::string());
  if (!file) throw FileError(name, system_reason());
}

void close_output(std::ofstream& file, const std::string& name) {
  errno = 0;
  file.close();
  if (!file) throw FileError(name, system_reason());
}

int input_error(const BatchStreams& streams, InputProblem problem, std::string_view what) {
  streams.console.flush();
  streams.diagnostics << "\ncifsum: "
                      << (problem == InputProblem::kEndOfInput ? "input ended before " : "not an integer: ")
                      << what << '\n';
  return kExitUsage;
}

}  // namespace

int run_batch(const BatchStreams& streams, const std::filesystem::path& directory, RunObserver* observer) {
  std::ostream& console = streams.console;

  console << driver_messages::kFirstCifPrompt << std::flush;
  const IntegerReply first = read_first_number(streams.in);
  if (!first.value) return input_error(streams, first.problem, "the number of the first CIF");
  long long current = *first.value;
  if (!(current > kLowestNumber && current < kHighestNumber)) {
    write_console_line(console, driver_messages::kRangeMessage);
    console.flush();
    return kExitOk;
  }
  std::string number_text = format_integer(current, kNumberWidth);

  console << driver_messages::kCountPrompt << std::flush;
  const IntegerReply count_reply = read_count(streams.in);
  if (!count_reply.value) return input_error(streams, count_reply.problem, "the number of CIF files");
  const long long count = *count_reply.value;

  const std::string summary_name = number_text + ".txt";
  const std::string error_log_name = number_text + ".err";
  std::error_code ignored;
  if (std::filesystem::exists(in_directory(directory, summary_name), ignored)) {
    console << driver_messages::kOverwritePrompt << std::flush;
    const auto answer = read_reply_line(streams.in);
    if (!answer) return input_error(streams, InputProblem::kEndOfInput, "the answer to the overwrite question");
    if (!answer->empty() && ((*answer)[0] == 'N' || (*answer)[0] == 'n')) return kExitOk;
  }

  long long cifs_read = 0;
  try {
    std::ofstream summary;
    std::ofstream error_log;
    open_output(summary, directory, summary_name);
    open_output(error_log, directory, error_log_name);
    const Sinks sinks{console, error_log};
    // A CIF's records and messages are held in memory and reach the files
    // when it is done: a stream buffer that filled up part way through a CIF
    // would leave a run stopped there with part of that CIF, a torn record
    // line included.
    std::ostringstream cif_summary;
    std::ostringstream cif_log;
    RecordBuilder builder(Sinks{console, cif_log}, cif_summary, directory);
    const auto write_cif_output = [&] {
      write_held(cif_summary, summary, summary_name);
      write_held(cif_log, error_log, error_log_name);
    };
    if (observer != nullptr) observer->run_started(count);

    for (long long i = 1; i <= count; ++i) {
      // Past 9999999 the number no longer fits its seven characters, so
      // the run ends as at a missing CIF.
      number_text = format_integer(current, kNumberWidth);
      const std::string cif_name = number_text + ".cif";
      // The CIF is looked for by opening it: one call for each number.
      bool present = false;
      try {
        present = current <= kHighestNumber && builder.open_cif(cif_name);
        if (present) {
          if (observer != nullptr) observer->cif_started(i, number_text);
          builder.process_opened_cif(cif_name, number_text);
        }
      } catch (const FileError&) {
        write_cif_output();  // the messages that came before the failure
        throw;
      } catch (const std::bad_alloc&) {
        // A CIF too large for the memory, or one without an end (a link to
        // /dev/zero), cannot be read: the run ends as for any unreadable file.
        write_cif_output();
        throw FileError(cif_name, std::strerror(ENOMEM));
      }
      if (!present) {
        std::string line(driver_messages::kCifFile);
        line.append(number_text);
        line.append(driver_messages::kDoesNotExist);
        log_message(sinks, line);
        break;
      }
      write_cif_output();
      ++cifs_read;
      // Everything of a finished CIF is on disk before the next one starts.
      flush_output(summary, summary_name);
      flush_output(error_log, error_log_name);
      if (streams.flush_console_each_cif) console.flush();
      if (observer != nullptr) observer->cif_finished(builder.counters());
      ++current;
    }

    close_output(summary, summary_name);
    std::string closing_name = summary_name + " ";
    upper_case(closing_name.data(), static_cast<int>(closing_name.size()));
    std::string closing(driver_messages::kClosingStart);
    closing.append(closing_name);
    closing.append(driver_messages::kClosingEnd);
    log_message(sinks, "");
    log_message(sinks, closing);
    close_output(error_log, error_log_name);
    console.flush();
    if (observer != nullptr) observer->run_finished(cifs_read, builder.counters());
  } catch (const FileError& error) {
    console.flush();
    streams.diagnostics << "\ncifsum: " << error.file() << ": " << error.reason() << '\n';
    return kExitFileError;
  }
  return kExitOk;
}

}  // namespace cifsum
