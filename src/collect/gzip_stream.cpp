#include "collect/gzip_stream.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "collect/collect_reasons.hpp"
#include "common/regular_file.hpp"

namespace cifsum {
namespace {

// libdeflate decompresses a member into one buffer that must hold all of
// it. The first room given is the trailer's ISIZE (exact for the usual
// single member), and at least this much; it doubles when too small.
constexpr std::size_t kFirstRoom = std::size_t{1} << 16;
// The shortest member: a 10-byte header, an empty block, an 8-byte trailer.
constexpr std::size_t kShortestMember = 20;
// Deflate gives at most 1032 bytes for one: a trailer of a cut or damaged
// stream that claims more is not believed (nor told to the sink, whose
// gate would hold that many bytes back from other files).
constexpr std::size_t kMaxDeflateRatio = 1032;

bool starts_member(const char* bytes, std::size_t size) {
  return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// The size modulo 2^32 of the last member's content, from its trailer.
std::size_t trailer_size(const char* bytes, std::size_t size) {
  if (size < kShortestMember) return 0;
  std::uint32_t isize = 0;
  for (int i = 1; i <= 4; ++i) {
    isize = (isize << 8) | static_cast<unsigned char>(bytes[size - static_cast<std::size_t>(i)]);
  }
  return isize;
}

}  // namespace

SourceResult gunzip_into(libdeflate_decompressor& decompressor, const char* bytes, std::size_t size,
                         ByteSink& sink, std::size_t limit) {
  if (!starts_member(bytes, size)) return SourceResult::failed(collect_reasons::kNotGzip);
  const std::size_t guess =
      std::min({trailer_size(bytes, size), kMaxDeflateRatio * size + kFirstRoom, limit});
  // The sink is told of what is held: the compressed bytes and the room
  // given to their content, told again before the room grows past it.
  std::size_t told = size + std::min(std::max(guess, kFirstRoom), limit);
  sink.expect(told);
  std::size_t out = 0;  // bytes committed to the sink
  for (std::size_t at = 0; at < size;) {
    // Anything after a member but another member (zeros a tape left, say)
    // is not taken for part of the CIF.
    if (!starts_member(bytes + at, size - at))
      return SourceResult::failed(collect_reasons::kBadGzip);
    std::size_t room = std::min(std::max(guess, kFirstRoom), limit - out);
    for (;;) {
      if (size + out + room > told) {
        told = size + out + room;
        sink.expect(told);
      }
      std::size_t used = 0;
      std::size_t made = 0;
      const libdeflate_result result = libdeflate_gzip_decompress_ex(
          &decompressor, bytes + at, size - at, sink.room(room), room, &used, &made);
      if (result == LIBDEFLATE_SUCCESS) {
        sink.commit(made);
        out += made;
        at += used;
        break;
      }
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
        return SourceResult::failed(collect_reasons::kBadGzip);
      if (room == limit - out) return SourceResult::failed(larger_than_reason(limit));
      room = std::min(std::max(2 * room, kFirstRoom), limit - out);
    }
  }
  return {};
}

}  // namespace cifsum
