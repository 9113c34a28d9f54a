// Reading one named file whole into a ByteSink, safely: only a regular
// file is read (a FIFO, a device, a socket or a directory, also through a
// link, is refused without a read, and opening never waits), and never
// more than a limit.
#pragma once

#include <cstddef>
#include <string>

#include "common/file_source.hpp"
#include "common/limits.hpp"

namespace cifsum {

// Reads the regular file at `path` into `sink`, which is told its size
// first (0 when the file says it is empty: some, such as those of /proc,
// are read to their end all the same). A file larger than `limit` bytes,
// or one that has grown past it by the end of the read, fails with
// larger_than_reason(limit). The read stops at the size the file had when
// it was opened: bytes added meanwhile are not read.
// A relative `path` is taken in the open `directory` (AT_FDCWD: the
// working directory).
SourceResult read_regular_file(const std::string& path, ByteSink& sink, std::size_t limit,
                               int directory = AT_FDCWD);

// "larger than 1 GiB": the limit in the largest binary unit it is a whole
// number of (GiB, MiB, KiB), else in bytes.
std::string larger_than_reason(std::size_t limit);

// Plain files, as they are: the reader's source when it is given none.
class RegularFileSource final : public FileSource {
 public:
  explicit RegularFileSource(std::size_t limit = kMaxFileBytes) : limit_(limit) {}
  using FileSource::read;
  SourceResult read(const std::string& path, ByteSink& sink, int directory) override {
    return read_regular_file(path, sink, limit_, directory);
  }

 private:
  std::size_t limit_;
};

}  // namespace cifsum
