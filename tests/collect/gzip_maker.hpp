// gzip streams for tests, made with libdeflate's compressor.
#pragma once

#include <libdeflate.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cifsum::testing {

// One gzip member holding `content`.
inline std::string gzip_of(std::string_view content, int level = 6) {
  // The deleter frees the compressor on the throws below too.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
  if (!compressor) throw std::runtime_error("libdeflate_alloc_compressor");
  // The bound covers the worst case, so bytes that do not compress fit as well.
  std::string out(libdeflate_gzip_compress_bound(compressor.get(), content.size()), '\0');
  const std::size_t size = libdeflate_gzip_compress(compressor.get(), content.data(),
                                                    content.size(), out.data(), out.size());
  if (size == 0) throw std::runtime_error("libdeflate_gzip_compress");
  // Cuts off the unused room, so that the stream ends with its trailer: tests join members end to
  // end and change the last bytes.
  out.resize(size);
  return out;
}

}  // namespace cifsum::testing
