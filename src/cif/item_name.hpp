// Data names as the reader compares them: the first 32 characters, letters
// lowered up to the first blank, with a 64-bit digest that is compared
// before the characters themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using NameText = FixedText<kNameWidth>;

inline std::uint64_t name_digest(const NameText& name) {
  std::uint64_t words[4];
  static_assert(sizeof words == kNameWidth);
  std::memcpy(words, name.data(), sizeof words);
  return words[0] ^ (words[1] * 0x9e3779b97f4a7c15ULL) ^ (words[2] * 0xc2b2ae3d27d4eb4fULL) ^
         (words[3] * 0x165667b19e3779f9ULL);
}

// A name asked for by the record builder: made once, looked up many times.
class ItemName {
 public:
  explicit ItemName(std::string_view name);
  [[nodiscard]] const NameText& key() const { return key_; }
  [[nodiscard]] std::uint64_t digest() const { return digest_; }

 private:
  NameText key_;
  std::uint64_t digest_;
};

}  // namespace cifsum
