// Opening a CIF, fetching its lines and reporting what is wrong with it.
#include "cif/cif_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cif/reader_messages.hpp"
#include "common/fixed_format.hpp"

namespace cifsum {
namespace {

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
long long read_some(int fd, char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

CifReader::CifReader(Sinks sinks, std::filesystem::path directory, LineHook* hook,
                     ReaderOptions options)
    : sinks_(sinks), directory_(directory), hook_(hook), store_(options.wide_lines) {}

void CifReader::reset_for_open_(std::string_view name) {
  state_.column_pointer = kLineWidth;
  state_.end_line = 0;
  state_.file_name = name;
  state_.file_name_length = state_.file_name.length();
  state_.last_block_line = 0;
  state_.last_block_column = 0;
  state_.block_found_in_file = false;
  state_.carried_name_reported = false;
  // The held line points into the store that is about to be replaced.
  state_.line_buffer.point_to(kBlankLine.data(), 0);
  state_.columns = LineClasses();
  state_.column_state = ColumnState::kMasks;
  state_.held_line = 0;
  store_.clear();
}

bool CifReader::open_(std::string_view name) {
  reset_for_open_(name);
  const std::string trimmed(state_.file_name.trimmed());
  const std::string path = directory_.of(trimmed);
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(trimmed, system_reason(errno));
  }
  // A file whose size is known is read in one piece, and not asked again
  // whether it ends there; it may have shrunk since, but is not read past
  // that size. Others (a pipe, a device) are read in pieces up to their end.
  struct stat status {};
  const bool sized =
      ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  std::size_t left = sized ? static_cast<std::size_t>(status.st_size) : 0;
  if (read_gate_) read_gate_(left);
  for (;;) {
    const std::size_t want = sized ? left : LineStore::kReadSize;
    const long long got = read_some(file.get(), store_.room(want), want);
    if (got < 0) throw FileError(trimmed, system_reason(errno));
    if (got == 0) break;
    store_.commit(static_cast<std::size_t>(got));
    if (sized) {
      left -= static_cast<std::size_t>(got);
      if (left == 0) break;
    }
  }
  store_.finish();
  return true;
}

void CifReader::open_text_(std::string_view name, std::string_view bytes) {
  reset_for_open_(name);
  if (!bytes.empty()) std::memcpy(store_.room(bytes.size()), bytes.data(), bytes.size());
  store_.commit(bytes.size());
  store_.finish();
}

void CifReader::release_memory_above_(std::size_t bytes) {
  // Nothing may point into the store once it is gone.
  state_.line_buffer.point_to(kBlankLine.data(), 0);
  state_.held_line = 0;
  state_.end_line = 0;
  store_.release_above(bytes);
}

void CifReader::begin_scan_(int last_line) {
  state_.current_line = 0;
  state_.end_line = last_line;
  state_.held_line = 0;
  // Past the line in the buffer, so that the first scan fetches a new line.
  state_.column_pointer = state_.line_buffer.width();
}

void CifReader::go_to_line_(int line) { state_.current_line = line - 1; }

void CifReader::rescan_from_(int line, int column) {
  go_to_line_(line);
  (void)read_line_();
  state_.column_pointer = column;
}

void CifReader::report_error_(std::string_view message) {
  if (!state_.block_found_in_file) state_.carried_name_reported = true;
  const std::string line_number = format_integer(state_.current_line, 5);
  write_console_line(sinks_.console,
                     {reader_messages::kContextPrefix,
                      {state_.file_name.data(), static_cast<std::size_t>(state_.file_name_length)},
                      reader_messages::kContextBlock,
                      state_.block_name.trimmed(),
                      reader_messages::kContextLine,
                      line_number});
  log_message(sinks_, {" ", message});
}

}  // namespace cifsum
