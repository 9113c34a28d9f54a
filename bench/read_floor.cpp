// read_floor [--with-outputs] FIRST COUNT: opens NNNNNNN.cif for COUNT
// numbers from FIRST in the working directory, stopping at the first missing
// one as cifsum does, and reads every byte once with read(2) into one reused
// buffer. Nothing is parsed, so its time is the floor for any tool that
// reads those files. Prints the CIFs and bytes it read, so a bench script
// can check it saw the same run as cifsum.
//
// --with-outputs adds the system calls that cifsum cannot leave out for a
// CIF, with nothing computed between them: the file's size is taken with
// fstat and read in one call, and each CIF's output is appended to two
// files, as a run that flushes after every CIF must: 200 bytes to an error
// log for every CIF, and for 7 CIFs of 10, those with a summary record, a
// stat of the PDF beside the CIF and 360 bytes to a summary (about what a
// run over the development corpus does). The files are read_floor.txt and read_floor.err, made
// anew. The time of this floor is what is left for a CIF's parsing once those calls are paid.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kHighestNumber = 9999999;  // seven digits, as cifsum
constexpr size_t kBufferSize = 1 << 20;   // large enough that read calls cost little
constexpr size_t kLogBytes = 200;
constexpr size_t kSummaryBytes = 360;

bool parse_number(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

int fail(const char* name) {
  std::fprintf(stderr, "read_floor: %s: %s\n", name, std::strerror(errno));
  return 1;
}

bool write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool with_outputs = argc == 4 && std::strcmp(argv[1], "--with-outputs") == 0;
  long first = 0;
  long count = 0;
  if (argc != 3 + (with_outputs ? 1 : 0) || !parse_number(argv[argc - 2], first) ||
      !parse_number(argv[argc - 1], count)) {
    std::fprintf(stderr, "usage: read_floor [--with-outputs] FIRST COUNT\n");
    return 2;
  }
  static char buffer[kBufferSize];
  static char output[kSummaryBytes];
  std::memset(output, 'x', sizeof output);
  int summary = -1;
  int log = -1;
  if (with_outputs) {
    summary = open("read_floor.txt", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (summary < 0) return fail("read_floor.txt");
    log = open("read_floor.err", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return fail("read_floor.err");
  }
  long cifs = 0;
  long long bytes = 0;
  for (long number = first; number < first + count && number <= kHighestNumber; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "%07ld.cif", number);
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) break;  // the end of the run, as for cifsum
      return fail(name);
    }
    size_t known_size = 0;  // 0: read to the end of the file
    if (with_outputs) {
      struct stat status {};
      if (fstat(fd, &status) != 0) return fail(name);
      known_size = static_cast<size_t>(status.st_size);
    }
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        return fail(name);
      }
      bytes += got;
      if (known_size != 0 && static_cast<size_t>(got) == known_size) break;
      known_size = 0;  // a file larger than the buffer, or one that changed: read on
    }
    close(fd);
    ++cifs;
    if (with_outputs) {
      if (number % 10 < 7) {
        std::snprintf(name, sizeof name, "%07ld.pdf", number);
        struct stat status {};
        (void)stat(name, &status);  // present or not, the lookup is the cost
        if (!write_all(summary, output, kSummaryBytes)) return fail("read_floor.txt");
      }
      if (!write_all(log, output, kLogBytes)) return fail("read_floor.err");
    }
  }
  std::printf("%ld CIFs, %lld bytes\n", cifs, bytes);
  return 0;
}
