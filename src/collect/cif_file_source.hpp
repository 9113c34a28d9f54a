// The files of a collection as the CIF reader gets them: a name ending in
// ".gz" (any case) is decompressed, any other is read as it is; either way
// only a regular file is read, and never more than a limit, in the file or
// out of its decompression.
#pragma once

#include <cstddef>
#include <string>

#include "common/file_source.hpp"
#include "common/limits.hpp"

struct libdeflate_decompressor;

namespace cifsum {

class CifFileSource final : public FileSource {
 public:
  explicit CifFileSource(std::size_t limit = kMaxFileBytes) : limit_(limit) {}
  ~CifFileSource() override;
  CifFileSource(const CifFileSource&) = delete;
  CifFileSource& operator=(const CifFileSource&) = delete;

  using FileSource::read;
  SourceResult read(const std::string& path, ByteSink& sink, int directory) override;

 private:
  std::size_t limit_;
  libdeflate_decompressor* decompressor_ = nullptr;  // made for the first compressed file
};

}  // namespace cifsum
