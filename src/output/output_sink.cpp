/*
 * Delivers blocks of bytes to a descriptor or a stream and turns a failed write into a FileError
 * with the sink's name. For a regular file, committed_ tracks where the last whole write ended, so
 * that a partial one can be cut off again.
 */
#include "output/output_sink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/descriptor_io.hpp"
#include "common/file_error.hpp"
#include "output/output_messages.hpp"

namespace cifsum {
namespace {

// Where a failed write cuts the file back to: standard output redirected
// to a file may stand anywhere in it, and one opened to append (>>) writes
// at its end, whatever its offset says. -1 for anything but a regular file.
long long start_of_output(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) return static_cast<long long>(status.st_size);
  // A failed lseek also gives -1, which turns cutting back off.
  return static_cast<long long>(::lseek(descriptor, 0, SEEK_CUR));
}

}  // namespace

std::unique_ptr<DescriptorSink> DescriptorSink::create(const std::string& path) {
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (descriptor < 0) throw FileError(path, system_reason(errno));
  return std::make_unique<DescriptorSink>(descriptor, path, true);
}

std::unique_ptr<DescriptorSink> DescriptorSink::standard_output() {
  return std::make_unique<DescriptorSink>(STDOUT_FILENO,
                                          std::string(output_messages::kStandardOutput), false);
}

// regular_ is computed from committed_, so the class must go on declaring committed_ first:
// members are initialised in that order.
DescriptorSink::DescriptorSink(int descriptor, std::string name, bool owned)
    : descriptor_(descriptor),
      name_(std::move(name)),
      owned_(owned),
      committed_(start_of_output(descriptor)),
      regular_(committed_ >= 0) {}

DescriptorSink::~DescriptorSink() {
  // A destructor should not throw, so an error here is dropped; close() reports it.
  if (owned_ && descriptor_ >= 0) (void)::close(descriptor_);
}

void DescriptorSink::write_whole(std::string_view bytes) {
  if (const int error_number = write_all(descriptor_, bytes); error_number != 0) {
    // If a 50-byte write fails after 20 bytes with committed_ at 100, the cut is to 100, and
    // committed_ stays as it is.
    if (regular_) cut_back_to(descriptor_, committed_);
    throw FileError(name_, system_reason(error_number));
  }
  if (regular_) committed_ += static_cast<long long>(bytes.size());
}

void DescriptorSink::close() {
  if (!owned_ || descriptor_ < 0) return;
  const int descriptor = descriptor_;
  // Cleared before closing, so that neither a second call nor the destructor closes the number
  // again, even after a failure.
  descriptor_ = -1;
  if (::close(descriptor) != 0) throw FileError(name_, system_reason(errno));
}

void StreamSink::write_whole(std::string_view bytes) {
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that buffering would hide until later.
  stream_.flush();
  if (!stream_) throw FileError(name_, system_reason(0));
}

void StreamSink::close() {
  stream_.flush();
  if (!stream_) throw FileError(name_, system_reason(0));
}

}  // namespace cifsum
