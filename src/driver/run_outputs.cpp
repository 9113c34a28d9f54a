#include "driver/run_outputs.hpp"

#include <cerrno>
#include <cstring>

#include "common/file_error.hpp"
#include "common/text.hpp"
#include "driver/driver_messages.hpp"

namespace cifsum {
namespace {

std::string system_reason() { return errno != 0 ? std::strerror(errno) : "input/output error"; }

void open_output(std::ofstream& file, const std::filesystem::path& directory,
                 const std::string& name) {
  errno = 0;
  file.open(directory / name, std::ios::binary | std::ios::trunc);
  if (!file) throw FileError(name, system_reason());
}

void check(const std::ofstream& file, const std::string& name) {
  if (!file) throw FileError(name, system_reason());
}

// Moves what a CIF wrote to `held` into `file`.
void move_held(std::ostringstream& held, std::ofstream& file, const std::string& name) {
  const std::string_view text = held.view();
  errno = 0;
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  held.str(std::string());
  check(file, name);
}

}  // namespace

RunOutputs::RunOutputs(const std::filesystem::path& directory, std::string summary_name,
                       std::string error_log_name)
    : summary_name_(std::move(summary_name)), error_log_name_(std::move(error_log_name)) {
  open_output(summary_, directory, summary_name_);
  open_output(error_log_, directory, error_log_name_);
}

void RunOutputs::write_held(bool flush) {
  move_held(held_summary_, summary_, summary_name_);
  move_held(held_log_, error_log_, error_log_name_);
  if (!flush) return;
  errno = 0;
  summary_.flush();
  check(summary_, summary_name_);
  errno = 0;
  error_log_.flush();
  check(error_log_, error_log_name_);
}

// The summary file is closed first; its name, upper-cased with the blank
// after it, stands in the closing line.
void RunOutputs::close(std::ostream& console) {
  errno = 0;
  summary_.close();
  check(summary_, summary_name_);
  std::string closing_name = summary_name_ + " ";
  upper_case(closing_name.data(), static_cast<int>(closing_name.size()));
  std::string closing(driver_messages::kClosingStart);
  closing.append(closing_name);
  closing.append(driver_messages::kClosingEnd);
  const Sinks sinks = run_sinks(console);
  log_message(sinks, "");
  log_message(sinks, closing);
  errno = 0;
  error_log_.close();
  check(error_log_, error_log_name_);
}

}  // namespace cifsum
