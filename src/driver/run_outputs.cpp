/*
 * Writes a run's two output files in step, by whole CIFs. The constructor opens both before it
 * empties either; append then writes to both and moves the committed lengths on once both writes
 * have succeeded, and a failed write takes both files back to those lengths. A descriptor of -1
 * marks a file as not open. Descriptors and lengths are atomic because cut_back_from_outside reads
 * them while another thread may be writing.
 */
#include "driver/run_outputs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/descriptor_io.hpp"
#include "common/file_error.hpp"

namespace cifsum {
namespace {

struct Opened {
  int descriptor = -1;
  bool created = false;  // the file did not exist before
};

// Opens `path` for writing without emptying it, making it when it is not
// there.
Opened open_for_writing(const std::filesystem::path& path, const std::string& name) {
  Opened opened;
  // O_EXCL makes this open succeed only when it creates the file, which is how `created` is known;
  // EEXIST leads to a plain open of the file already there.
  opened.descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  opened.created = opened.descriptor >= 0;
  if (opened.descriptor < 0 && errno == EEXIST) {
    opened.descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (opened.descriptor < 0) throw FileError(name, system_reason(errno));
  return opened;
}

void empty(int descriptor, const std::string& name) {
  // ftruncate fails on a FIFO or a terminal, so anything but a regular file is left as it is.
  if (is_regular(descriptor) && ::ftruncate(descriptor, 0) != 0) {
    throw FileError(name, system_reason(errno));
  }
}

}  // namespace

RunOutputs::RunOutputs(const std::filesystem::path& directory, std::string summary_name,
                       std::string error_log_name) {
  summary_.name = std::move(summary_name);
  error_log_.name = std::move(error_log_name);
  const std::filesystem::path summary_path = directory / summary_.name;
  const Opened summary = open_for_writing(summary_path, summary_.name);
  summary_.descriptor = summary.descriptor;
  // The destructor does not run when the constructor throws, so the handler has to close what was
  // opened.
  try {
    error_log_.descriptor =
        open_for_writing(directory / error_log_.name, error_log_.name).descriptor;
    empty(summary_.descriptor, summary_.name);
    empty(error_log_.descriptor, error_log_.name);
  } catch (const FileError&) {
    ::close(summary_.descriptor);
    summary_.descriptor = -1;
    if (summary.created) ::unlink(summary_path.c_str());
    if (error_log_.descriptor >= 0) ::close(error_log_.descriptor);
    error_log_.descriptor = -1;
    throw;
  }
}

RunOutputs::~RunOutputs() {
  if (summary_.descriptor >= 0) ::close(summary_.descriptor);
  if (error_log_.descriptor >= 0) ::close(error_log_.descriptor);
}

// Both files back to the end of their last whole CIF, and the write
// position with them.
void RunOutputs::cut_back() noexcept {
  for (File* file : {&summary_, &error_log_}) {
    if (is_regular(file->descriptor)) cut_back_to(file->descriptor, file->committed);
  }
}

void RunOutputs::cut_back_from_outside() noexcept {
  for (File* file : {&summary_, &error_log_}) {
    // Loaded once, so that the check and the truncation use the same value even if close() stores
    // -1 in between.
    const int descriptor = file->descriptor;
    if (descriptor >= 0 && is_regular(descriptor)) (void)::ftruncate(descriptor, file->committed);
  }
}

void RunOutputs::append(std::string_view summary, std::string_view log) {
  for (auto [file, text] : {std::pair{&summary_, summary}, std::pair{&error_log_, log}}) {
    if (const int error_number = write_all(file->descriptor, text); error_number != 0) {
      cut_back();
      throw FileError(file->name, system_reason(error_number));
    }
  }
  // Reached only when both writes succeeded. With 500 bytes of summary committed, an 80-byte
  // record whose log text then fails leaves the count at 500, and cut_back removes the 80.
  summary_.committed += static_cast<long long>(summary.size());
  error_log_.committed += static_cast<long long>(log.size());
}

void RunOutputs::note_in_log(std::string_view line) noexcept {
  if (error_log_.descriptor < 0) return;
  const int descriptor = error_log_.descriptor;
  if (write_all(descriptor, line) == 0 && write_all(descriptor, "\r\n") == 0) {
    // The 2 is the carriage return and line feed: a line of 40 bytes adds 42.
    error_log_.committed += static_cast<long long>(line.size()) + 2;
  } else {
    cut_back();
  }
}

void RunOutputs::close() {
  for (File* file : {&summary_, &error_log_}) {
    const int descriptor = file->descriptor;
    // Cleared before ::close, so that the destructor does not close the same number again when
    // this one reports a failure.
    file->descriptor = -1;
    if (descriptor >= 0 && ::close(descriptor) != 0)
      throw FileError(file->name, system_reason(errno));
  }
}

}  // namespace cifsum
