#include "common/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_error.hpp"
#include "common/read_reasons.hpp"

namespace cifsum {
namespace {

// A file that says it is empty is read in pieces of this size.
constexpr std::size_t kPieceSize = std::size_t{1} << 18;

// Closes the descriptor it holds when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) (void)::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `n` bytes into `into`: the count read, 0 at the end of the
// file, -1 on an error (errno says which).
ssize_t read_some(int fd, char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads `size` bytes, or fewer when the file has shrunk since.
bool read_known_size(int fd, ByteSink& sink, std::size_t size) {
  for (std::size_t left = size; left > 0;) {
    const ssize_t got = read_some(fd, sink.room(left), left);
    if (got < 0) return false;
    if (got == 0) break;
    sink.commit(static_cast<std::size_t>(got));
    left -= static_cast<std::size_t>(got);
  }
  return true;
}

// Reads to the end, but not past `limit`: `over` is set when there is more.
bool read_to_end(int fd, ByteSink& sink, std::size_t limit, bool& over) {
  for (std::size_t total = 0; total < limit;) {
    const std::size_t want = std::min(kPieceSize, limit - total);
    const ssize_t got = read_some(fd, sink.room(want), want);
    if (got < 0) return false;
    if (got == 0) return true;
    sink.commit(static_cast<std::size_t>(got));
    total += static_cast<std::size_t>(got);
  }
  char beyond = 0;
  const ssize_t got = read_some(fd, &beyond, 1);
  over = got > 0;
  return got >= 0;
}

}  // namespace

std::string larger_than_reason(std::size_t limit) {
  std::string reason(read_reasons::kLargerThan);
  constexpr std::pair<std::size_t, const char*> kUnits[] = {{std::size_t{1} << 30, " GiB"},
                                                            {std::size_t{1} << 20, " MiB"},
                                                            {std::size_t{1} << 10, " KiB"}};
  for (const auto& [unit, name] : kUnits) {
    if (limit >= unit && limit % unit == 0) return reason + std::to_string(limit / unit) + name;
  }
  return reason + std::to_string(limit) + " bytes";
}

SourceResult read_regular_file(const std::string& path, ByteSink& sink, std::size_t limit,
                               int directory) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer, and that of
  // some devices for the device; O_NOCTTY keeps a terminal from becoming
  // the process's own. Nothing but a regular file is read once it is open.
  const Descriptor file(
      ::openat(directory, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return {SourceResult::Kind::kMissing, {}};
    // A socket cannot be opened at all (ENXIO): what it is says more than
    // why the open failed.
    struct stat status {};
    if (::fstatat(directory, path.c_str(), &status, 0) == 0 && !S_ISREG(status.st_mode)) {
      return SourceResult::failed(read_reasons::kNotRegularFile);
    }
    return SourceResult::failed(system_reason(error));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return SourceResult::failed(system_reason(errno));
  if (!S_ISREG(status.st_mode)) return SourceResult::failed(read_reasons::kNotRegularFile);
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size > limit) return SourceResult::failed(larger_than_reason(limit));
  sink.expect(size);
  bool over = false;
  if (!(size > 0 ? read_known_size(file.get(), sink, size)
                 : read_to_end(file.get(), sink, limit, over))) {
    return SourceResult::failed(system_reason(errno));
  }
  // A file that grew past the limit while it was read is refused as one
  // that was larger from the start.
  if (over ||
      (::fstat(file.get(), &status) == 0 && static_cast<std::size_t>(status.st_size) > limit)) {
    return SourceResult::failed(larger_than_reason(limit));
  }
  SourceResult read;
  read.file_size = static_cast<std::int64_t>(status.st_size);
  read.modified = static_cast<std::int64_t>(status.st_mtime);
  return read;
}

}  // namespace cifsum
