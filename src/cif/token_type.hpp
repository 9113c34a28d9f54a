// Classes of CIF tokens and item values.
#pragma once

#include <cstdint>
#include <string_view>

namespace cifsum {

enum class TokenType : std::uint8_t {
  kNumber,  // "numb": unquoted, first character one of 0123456789+-.
  kChar,    // "char": any other unquoted token, every quoted string, a failed number
  kText,    // "text": the opening line of a text field (";" in column 1)
  kName,    // "name": a data name (unquoted, first character "_")
  kData,    // "data": a char token beginning with "data_"
  kLoop,    // "loop": a char token beginning with "loop_"
  kFini,    // "fini": no line left before the end line
  kNull,    // "null": no value: the name is absent or its value is "?"
};

// The four-letter word of a type, for messages and tests.
constexpr std::string_view type_word(TokenType type) {
  switch (type) {
    case TokenType::kNumber:
      return "numb";
    case TokenType::kChar:
      return "char";
    case TokenType::kText:
      return "text";
    case TokenType::kName:
      return "name";
    case TokenType::kData:
      return "data";
    case TokenType::kLoop:
      return "loop";
    case TokenType::kFini:
      return "fini";
    case TokenType::kNull:
      return "null";
  }
  return "????";
}

constexpr bool is_value(TokenType type) {
  return type == TokenType::kNumber || type == TokenType::kChar || type == TokenType::kText;
}

}  // namespace cifsum
