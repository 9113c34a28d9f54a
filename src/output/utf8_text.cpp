/*
 * Both converters first run is_valid_utf8 over the whole input and return the caller's own view
 * when it passes. Otherwise they rebuild the text in scratch, so the result lasts only as long as
 * the input or scratch, and the input must not itself view scratch, which is cleared first.
 */
#include "output/utf8_text.hpp"

#include "output/byte_scan.hpp"

namespace cifsum {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the valid sequence `bytes` begins with, 0 when its first
// byte begins none.
std::size_t sequence_length(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Reads without a size check, so bytes must not be empty; the callers' loops ensure it.
  const unsigned char first = at(0);
  if (first < 0x80) return 1;
  // The second byte's range depends on the first (overlongs, surrogates,
  // beyond U+10FFFF); the others are plain continuation bytes.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  std::size_t length = 0;
  if (first >= 0xc2 && first <= 0xdf) {
    length = 2;
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3;
    if (first == 0xe0) low = 0xa0;
    // ED A0 80 would encode the surrogate U+D800, so the second byte stops at 9F.
    if (first == 0xed) high = 0x9f;
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4;
    if (first == 0xf0) low = 0x90;
    if (first == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // The size test comes first: it keeps at(1) and the loop below inside a sequence cut off by the
  // end.
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(at(i))) return 0;
  }
  return length;
}

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = first_non_ascii(bytes, 0);
  while (i < bytes.size()) {
    const std::size_t length = sequence_length(bytes.substr(i));
    if (length == 0) return false;
    i = first_non_ascii(bytes, i + length);
  }
  return true;
}

std::string_view text_as_utf8(std::string_view bytes, std::string& scratch) {
  if (is_valid_utf8(bytes)) return bytes;
  scratch.clear();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      scratch += c;
    } else {
      // Byte E9 becomes C3 A9: its top two bits go into the first byte, its low six into the
      // second.
      scratch += static_cast<char>(0xc0 | (byte >> 6));
      scratch += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  return scratch;
}

std::string_view path_as_utf8(std::string_view bytes, std::string& scratch) {
  if (is_valid_utf8(bytes)) return bytes;
  scratch.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = sequence_length(bytes.substr(i));
    if (length == 0) {
      // Skipping one byte only keeps what follows: E2 82 41 gives two replacements, then A.
      scratch.append(kReplacement);
      ++i;
    } else {
      scratch.append(bytes.substr(i, length));
      i += length;
    }
  }
  return scratch;
}

}  // namespace cifsum
