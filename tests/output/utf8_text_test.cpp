/*
 * Runs a table of byte strings through the UTF-8 check and the two conversions, which treat
 * invalid input differently. Text is judged as a whole: one bad byte makes every byte be read as
 * Latin-1. A path is judged piece by piece, so its valid sequences survive and each bad byte
 * becomes U+FFFD.
 */
#include "output/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace cifsum {
namespace {

struct Utf8Case {
  std::string_view what;
  std::string_view bytes;
  bool valid;
  std::string_view as_text;  // valid: the bytes; else their Latin-1 reading
  std::string_view as_path;  // each byte outside a valid sequence as U+FFFD
};

TEST(Utf8Text, ValidTextStaysOtherwiseLatin1AndPathsGetReplacements) {
  // The last case shows the difference: in 80 c3 a9 the text reading turns even the valid pair
  // into c3 83 c2 a9, while the path keeps it. Literals are split before an "e" because \xdfe
  // would be read as one escape.
  const std::vector<Utf8Case> cases = {
      {"ASCII", "P 21/c", true, "P 21/c", "P 21/c"},
      {"empty", "", true, "", ""},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true,
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"Latin-1 e acute", "caf\xe9", false, "caf\xc3\xa9", "caf\xef\xbf\xbd"},
      {"Latin-1 beside ASCII of eight bytes and more",
       "Mueller, J\xfcrgen; Stra\xdf"
       "e",
       false,
       "Mueller, J\xc3\xbcrgen; Stra\xc3\x9f"
       "e",
       "Mueller, J\xef\xbf\xbdrgen; Stra\xef\xbf\xbd"
       "e"},
      {"overlong slash", "\xc0\xaf", false, "\xc3\x80\xc2\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong three bytes", "\xe0\x80\xaf", false, "\xc3\xa0\xc2\x80\xc2\xaf",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut at the end", "a\xe2\x82", false, "a\xc3\xa2\xc2\x82", "a\xef\xbf\xbd\xef\xbf\xbd"},
      {"lone continuation byte, then a valid sequence", "\x80\xc3\xa9", false,
       "\xc2\x80\xc3\x83\xc2\xa9", "\xef\xbf\xbd\xc3\xa9"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    // Shared by the calls below, so each result is compared before the next call gets the same
    // scratch.
    std::string scratch;
    EXPECT_EQ(text_as_utf8(c.bytes, scratch), c.as_text);
    EXPECT_EQ(path_as_utf8(c.bytes, scratch), c.as_path);
    EXPECT_TRUE(is_valid_utf8(text_as_utf8(c.bytes, scratch)));
  }
}

}  // namespace
}  // namespace cifsum
