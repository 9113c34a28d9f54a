/*
 * Reads one file into the caller's sink: a plain one directly, a gzipped one by first gathering
 * all its compressed bytes in memory. The same limit goes to the file read and to the
 * decompression. The decompressor is kept between calls, so one source must not run two reads at
 * once.
 */
#include "collect/cif_file_source.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "collect/cif_names.hpp"
#include "collect/gzip_stream.hpp"
#include "common/regular_file.hpp"

namespace cifsum {
namespace {

// The compressed bytes, held only while they are decompressed; storage
// is not zero-filled, since every byte used is read into it first.
class BufferSink final : public ByteSink {
 public:
  void expect(std::size_t bytes) override { grow(bytes); }
  // The pointer holds until the next growth, which carries over only committed bytes: commit
  // before asking for room again.
  char* room(std::size_t bytes) override {
    grow(size_ + bytes);
    return bytes_.get() + size_;
  }
  void commit(std::size_t bytes) override { size_ += bytes; }
  [[nodiscard]] const char* data() const { return bytes_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  void grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // At least doubling keeps repeated copying cheap: with 100 bytes full, a request for 101 gives
    // 200.
    capacity = std::max(capacity, 2 * capacity_);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace

CifFileSource::~CifFileSource() {
  if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
}

SourceResult CifFileSource::read(const std::string& path, ByteSink& sink, int directory) {
  if (!is_gzip_name(file_name_of(path))) return read_regular_file(path, sink, limit_, directory);
  BufferSink compressed;
  SourceResult result = read_regular_file(path, compressed, limit_, directory);
  // A failed read is returned unchanged, before the caller's sink is touched.
  if (result.kind != SourceResult::Kind::kRead) return result;
  if (decompressor_ == nullptr) {
    decompressor_ = libdeflate_alloc_decompressor();
    if (decompressor_ == nullptr) throw std::bad_alloc();
  }
  SourceResult decompressed =
      gunzip_into(*decompressor_, compressed.data(), compressed.size(), sink, limit_);
  // Size and time describe the compressed file, as gunzip_into is handed only bytes.
  decompressed.file_size = result.file_size;
  decompressed.modified = result.modified;
  return decompressed;
}

}  // namespace cifsum
