// read_floor FIRST COUNT: opens NNNNNNN.cif for COUNT numbers from FIRST in
// the working directory, stopping at the first missing one as cifsum does,
// and reads every byte once with read(2) into one reused buffer. Nothing is
// parsed, so its time is the floor for any tool that reads those files.
// Prints the CIFs and bytes it read, so a bench script can check it saw the
// same run as cifsum.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kHighestNumber = 9999999;  // seven digits, as cifsum
constexpr size_t kBufferSize = 1 << 20;   // large enough that read calls cost little

bool parse_number(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  long first = 0;
  long count = 0;
  if (argc != 3 || !parse_number(argv[1], first) || !parse_number(argv[2], count)) {
    std::fprintf(stderr, "usage: read_floor FIRST COUNT\n");
    return 2;
  }
  static char buffer[kBufferSize];
  long cifs = 0;
  long long bytes = 0;
  for (long number = first; number < first + count && number <= kHighestNumber; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "%07ld.cif", number);
    const int fd = open(name, O_RDONLY);
    if (fd < 0) {
      if (errno == ENOENT) break;  // the end of the run, as for cifsum
      std::fprintf(stderr, "read_floor: %s: %s\n", name, std::strerror(errno));
      return 1;
    }
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        std::fprintf(stderr, "read_floor: %s: %s\n", name, std::strerror(errno));
        return 1;
      }
      bytes += got;
    }
    close(fd);
    ++cifs;
  }
  std::printf("%ld CIFs, %lld bytes\n", cifs, bytes);
  return 0;
}
