// Loaded with LD_PRELOAD into the built tool by tests (BlockedOpen): the
// open (open or openat) of a file named $CIFSUM_TEST_BLOCKED_NAME first waits until the FIFO
// $CIFSUM_TEST_GATE has had a writer come and go, then opens the file as
// asked. It stands for a read that is stuck, as on a network file system
// that does not answer: the tool itself opens no FIFO in the place of a
// CIF, so the wait has to come from outside it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// False when the wait failed (errno says why): the open fails as the
// open of the FIFO itself would have.
bool wait_at_gate(const char* path, OpenFunction real_open) {
  const char* name = std::getenv("CIFSUM_TEST_BLOCKED_NAME");
  const char* gate = std::getenv("CIFSUM_TEST_GATE");
  if (name == nullptr || gate == nullptr || path == nullptr) return true;
  const char* slash = std::strrchr(path, '/');
  if (std::strcmp(slash != nullptr ? slash + 1 : path, name) != 0) return true;
  const int fd = real_open(gate, O_RDONLY | O_CLOEXEC);  // waits for a writer
  if (fd < 0) return false;
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  return true;
}

mode_t mode_of(int flags, va_list arguments) {
  const bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return has_mode ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

int open_after_gate(const char* symbol, const char* path, int flags, mode_t mode) {
  const auto real_open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, symbol));
  if (!wait_at_gate(path, real_open)) return -1;
  return real_open(path, flags, mode);
}

int openat_after_gate(const char* symbol, int directory, const char* path, int flags, mode_t mode) {
  const auto real_open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  const auto real_openat = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, symbol));
  if (!wait_at_gate(path, real_open)) return -1;
  return real_openat(directory, path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_after_gate("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return open_after_gate("open64", path, flags, mode);
}

// The tool opens CIFs by their names in a folder too.
extern "C" int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return openat_after_gate("openat", directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  return openat_after_gate("openat64", directory, path, flags, mode);
}
