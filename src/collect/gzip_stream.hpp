// Decompressing a gzip file held in memory into a ByteSink, with libdeflate.
#pragma once

#include <cstddef>

#include "common/file_source.hpp"

struct libdeflate_decompressor;

namespace cifsum {

// Decompresses the gzip stream `bytes` (one member, or several one after
// another, as `cat a.gz b.gz` makes) into `sink`, which is first told the
// size the stream's trailer gives. It fails when the stream is not gzip,
// is damaged or cut short, or is followed by anything but another member;
// and, once `limit` bytes have come out with more to come, with
// larger_than_reason(limit), so that a small file cannot fill the memory.
SourceResult gunzip_into(libdeflate_decompressor& decompressor, const char* bytes, std::size_t size,
                         ByteSink& sink, std::size_t limit);

}  // namespace cifsum
