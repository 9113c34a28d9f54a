// What a terminal shows after receiving `bytes`: a carriage return moves
// to the start of the row, a line feed to the start of the next row (as a
// terminal with the usual output settings does), and every other character
// overwrites the one under the cursor. Trailing blanks of each row are
// dropped; rows are joined with line feeds, and a final line feed means
// the cursor stands on an empty last row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cifsum::testing {

inline std::string terminal_screen(std::string_view bytes) {
  std::vector<std::string> rows(1);
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back();
      column = 0;
    } else {
      std::string& row = rows.back();
      if (row.size() <= column) row.resize(column + 1, ' ');
      row[column++] = c;
    }
  }
  std::string screen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto end = rows[i].find_last_not_of(' ');
    screen.append(rows[i], 0, end == std::string::npos ? 0 : end + 1);
    if (i + 1 < rows.size()) screen += '\n';
  }
  return screen;
}

}  // namespace cifsum::testing
