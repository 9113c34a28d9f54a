// gunzip_speed libdeflate|zlib FILE...: decompresses each gzip FILE whole
// into memory, as the tool reads a .cif.gz, and says how many files and
// bytes came out. "libdeflate" is the tool's own path (CifFileSource:
// the whole file read, then decompressed in one call per member);
// "zlib" does the same with zlib's inflate, into the same kind of buffer,
// grown as it fills. Nothing is written: bench/gunzip.sh times it against
// zcat of the same files to /dev/null.
//
// Built by bench/gunzip.sh with the tool's sources and -ldeflate -lz.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "collect/cif_file_source.hpp"
#include "common/file_source.hpp"

namespace {

// Storage kept from file to file, as the reader's line store is.
class Buffer final : public cifsum::ByteSink {
 public:
  void expect(std::size_t /*bytes*/) override {}
  char* room(std::size_t bytes) override {
    if (size_ + bytes > capacity_) {
      const std::size_t grown = std::max(size_ + bytes, 2 * capacity_);
      auto bigger = std::make_unique_for_overwrite<char[]>(grown);
      if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
      bytes_ = std::move(bigger);
      capacity_ = grown;
    }
    return bytes_.get() + size_;
  }
  void commit(std::size_t bytes) override { size_ += bytes; }
  void clear() { size_ = 0; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

bool read_whole(const char* path, std::vector<unsigned char>& into) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0;
  into.resize(ok ? static_cast<std::size_t>(status.st_size) : 0);
  for (std::size_t at = 0; ok && at < into.size();) {
    const ssize_t got = ::read(fd, into.data() + at, into.size() - at);
    ok = got > 0;
    if (ok) at += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return ok;
}

// zlib's inflate over the whole file, member after member.
bool inflate_whole(const std::vector<unsigned char>& in, Buffer& out, z_stream& stream) {
  stream.next_in = const_cast<unsigned char*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  for (;;) {
    constexpr std::size_t kRoom = std::size_t{1} << 16;
    stream.next_out = reinterpret_cast<unsigned char*>(out.room(kRoom));
    stream.avail_out = static_cast<uInt>(kRoom);
    const int result = ::inflate(&stream, Z_NO_FLUSH);
    out.commit(kRoom - stream.avail_out);
    if (result == Z_STREAM_END) {
      if (stream.avail_in == 0) return true;
      if (::inflateReset(&stream) != Z_OK) return false;
    } else if (result != Z_OK) {
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "libdeflate") != 0 && std::strcmp(argv[1], "zlib") != 0)) {
    std::fprintf(stderr, "usage: gunzip_speed libdeflate|zlib FILE...\n");
    return 2;
  }
  const bool zlib = std::strcmp(argv[1], "zlib") == 0;
  cifsum::CifFileSource source;
  Buffer out;
  std::vector<unsigned char> in;
  z_stream stream{};
  if (zlib && ::inflateInit2(&stream, 15 + 16) != Z_OK) return 1;
  unsigned long long files = 0;
  unsigned long long bytes = 0;
  for (int i = 2; i < argc; ++i) {
    out.clear();
    bool ok = false;
    if (zlib) {
      ok = read_whole(argv[i], in) && ::inflateReset(&stream) == Z_OK &&
           inflate_whole(in, out, stream);
    } else {
      ok = source.read(argv[i], out).kind == cifsum::SourceResult::Kind::kRead;
    }
    if (!ok) {
      std::fprintf(stderr, "gunzip_speed: %s: not decompressed\n", argv[i]);
      return 1;
    }
    ++files;
    bytes += out.size();
  }
  if (zlib) ::inflateEnd(&stream);
  std::printf("%llu files, %llu bytes\n", files, bytes);
  return 0;
}
