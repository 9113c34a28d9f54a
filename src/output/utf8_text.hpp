// Texts as the outputs write them: UTF-8 throughout. A CIF's text is kept
// as it is when it is valid UTF-8, and is otherwise taken as Latin-1 (each
// byte the character of that number), the other encoding CIFs are found
// in. A path has no such second guess: a byte that is not part of a valid
// UTF-8 sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace cifsum {

// Valid UTF-8 as RFC 3629 has it: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8: `bytes` themselves when they are valid UTF-8, else
// their Latin-1 reading, made in `scratch`.
std::string_view text_as_utf8(std::string_view bytes, std::string& scratch);

// `bytes` with each byte outside a valid sequence replaced by U+FFFD; the
// caller may check is_valid_utf8 first to tell that it happened.
std::string_view path_as_utf8(std::string_view bytes, std::string& scratch);

}  // namespace cifsum
