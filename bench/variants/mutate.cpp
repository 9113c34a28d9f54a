// Small edits of a real CIF: the damage a file picks up by hand editing,
// transfer or truncation, placed where they reach the reader's corners
// (quotes, text fields, comments, line ends).
#include <string>
#include <vector>

#include "variants.hpp"

namespace {

// Offsets at which lines start.
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
  }
  return starts;
}

// The line at `start`, its line feed included.
std::size_t line_length(const std::string& text, std::size_t start) {
  const std::size_t end = text.find('\n', start);
  return end == std::string::npos ? text.size() - start : end - start + 1;
}

void note(std::string& what, const std::string& edit, std::size_t where) {
  what += (what.empty() ? "" : ", ") + edit + "@" + std::to_string(where);
}

}  // namespace

std::string mutate_cif(Random& r, std::string text, std::string& what) {
  const int edits = r.between(1, 4);
  for (int n = 0; n < edits; ++n) {
    if (text.empty()) text = "data_x\n";
    const std::vector<std::size_t> starts = line_starts(text);
    const std::size_t at = r.below(text.size());
    const std::size_t line = starts[r.below(starts.size())];
    switch (r.below(11)) {
      case 0: {  // a byte flipped, to a random byte or one the scanner looks for
        static const char scanner_bytes[] = "'\";#_ \t\n\r\0x.?()";
        text[at] = r.percent(50) ? static_cast<char>(r.below(256))
                                 : scanner_bytes[r.below(sizeof scanner_bytes - 1)];
        note(what, "flip", at);
        break;
      }
      case 1:
        text.erase(line, line_length(text, line));
        note(what, "line deleted", line);
        break;
      case 2:
        text.insert(line, text.substr(line, line_length(text, line)));
        note(what, "line doubled", line);
        break;
      case 3:
        if (n + 1 == edits) {  // a cut is the last edit, else the others mostly miss
          text.resize(at);
          note(what, "cut", at);
        } else {
          text.insert(at, 1, r.percent(50) ? '\'' : '"');
          note(what, "quote", at);
        }
        break;
      case 4:
        text.insert(at, 1, r.percent(50) ? '\'' : '"');
        note(what, "quote", at);
        break;
      case 5:
        text.insert(line, ";");
        note(what, "semicolon in column 1", line);
        break;
      case 6:
        text.insert(at, 1, ';');
        note(what, "semicolon", at);
        break;
      case 7:
        text.insert(at, 1, '#');
        note(what, "hash", at);
        break;
      case 8: {  // two lines joined
        const std::size_t feed = text.find('\n', line);
        if (feed == std::string::npos) break;
        const bool crlf = feed > 0 && text[feed - 1] == '\r';
        text.erase(crlf ? feed - 1 : feed, crlf ? 2 : 1);
        note(what, "lines joined", line);
        break;
      }
      case 9: {  // a line end changed
        const std::size_t feed = text.find('\n', line);
        if (feed == std::string::npos) break;
        text.replace(feed, 1, r.percent(50) ? "\r" : "\r\n");
        note(what, "line end", feed);
        break;
      }
      default: {  // a line swapped with the next
        const std::size_t length = line_length(text, line);
        if (line + length >= text.size()) break;
        const std::size_t next_length = line_length(text, line + length);
        const std::string first = text.substr(line, length);
        const std::string second = text.substr(line + length, next_length);
        text.replace(line, length + next_length, second + first);
        note(what, "lines swapped", line);
        break;
      }
    }
  }
  return text;
}
