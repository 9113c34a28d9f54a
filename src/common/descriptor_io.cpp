#include "common/descriptor_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cifsum {

int write_all(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write of some bytes that writes none would be asked again forever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool is_regular(int descriptor) noexcept {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

void cut_back_to(int descriptor, long long size) noexcept {
  (void)::ftruncate(descriptor, size);
  (void)::lseek(descriptor, size, SEEK_SET);
}

}  // namespace cifsum
