// How the CIF reader gets a file's bytes without learning where they come
// from: a FileSource reads a named file (plain, compressed, ...) into a
// ByteSink that the reader offers. The rules of what may be read live in
// the sources, not in the reader.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cifsum {

// Storage for the bytes of one file, filled from the front.
class ByteSink {
 public:
  // Told how many bytes the file will give before any is written (0 when
  // that is not known); may wait before it returns. Told again, with a
  // larger total, when the first count was short (a compressed file whose
  // content is larger than its trailer said), before more is written, and
  // for a compressed file the count takes in its compressed bytes, which
  // are held while it is decompressed.
  virtual void expect(std::size_t bytes) = 0;
  // Room for at least `bytes` more bytes after those committed so far; it
  // stays valid until the next call of room.
  virtual char* room(std::size_t bytes) = 0;
  // `bytes` were written at the start of the room.
  virtual void commit(std::size_t bytes) = 0;

 protected:
  ByteSink() = default;
  ~ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
};

struct SourceResult {
  enum class Kind {
    kRead,     // the whole file is in the sink
    kMissing,  // there is no such file
    kFailed,   // it exists but is not read; what the sink holds is not to be used
  };
  Kind kind = Kind::kRead;
  std::string reason;  // kFailed: why, as the run reports it ("not a regular file")
  // kRead: what the system said of the file as it was opened (of a
  // compressed file, the compressed file's size); -1 when not known.
  std::int64_t file_size = -1;  // bytes
  std::int64_t modified = -1;   // seconds since 1970-01-01 00:00 UTC

  static SourceResult failed(std::string_view why) { return {Kind::kFailed, std::string(why)}; }
};

class FileSource {
 public:
  virtual ~FileSource() = default;

  // Reads the file at `path` into `sink`: a relative path is taken in
  // `directory`, an open directory (a walked folder, so that each of its
  // files is not looked up along the whole of its path again), or the
  // working directory.
  virtual SourceResult read(const std::string& path, ByteSink& sink, int directory) = 0;
  SourceResult read(const std::string& path, ByteSink& sink) {
    return read(path, sink, kWorkingDirectory);
  }

  static constexpr int kWorkingDirectory = AT_FDCWD;

 protected:
  // A source without state may be copied with what holds it (the reader's
  // default one is part of the reader); one with state says otherwise.
  FileSource() = default;
  FileSource(const FileSource&) = default;
  FileSource& operator=(const FileSource&) = default;
  FileSource(FileSource&&) = default;
  FileSource& operator=(FileSource&&) = default;
};

}  // namespace cifsum
