// Data names as the block index keeps them. (The names asked for: item_access_test.)
#include "cif/item_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cifsum {
namespace {

// set_token_name against the plain way: cut or pad, then lower all 32.
TEST(ItemName, TokenNameIsCutPaddedAndLowered) {
  std::string bytes;
  for (int c = 1; c < 256; ++c) {
    if (c != ' ') bytes += static_cast<char>(c);
  }
  for (int length = 0; length <= 40; ++length) {
    for (std::size_t from = 0; from + 80 <= bytes.size(); from += 13) {
      const std::string token = bytes.substr(from, 80);
      NameText expected(std::string_view(token).substr(0, static_cast<std::size_t>(length)));
      lower_case(expected.data(), kNameWidth);
      NameText name;
      name = "stale characters of another name";
      set_token_name(name, token.data(), length);
      ASSERT_EQ(name.view(), expected.view()) << "length " << length << " from byte " << from;
    }
  }
}

}  // namespace
}  // namespace cifsum
