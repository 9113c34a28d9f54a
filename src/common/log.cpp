#include "common/log.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace cifsum {
namespace {

// The text and its line end in one write: every write to a stream pays for
// the stream's checks, and a CIF's messages are many and short. Longer
// lines (summary records) go in two writes rather than through a copy.
void write_line(std::ostream& stream, std::string_view text, std::string_view end) {
  constexpr std::size_t kShortLine = 256;
  if (text.size() + end.size() <= kShortLine) {
    char line[kShortLine];
    if (!text.empty()) std::memcpy(line, text.data(), text.size());
    std::memcpy(line + text.size(), end.data(), end.size());
    stream.write(line, static_cast<std::streamsize>(text.size() + end.size()));
    return;
  }
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.write(end.data(), static_cast<std::streamsize>(end.size()));
}

}  // namespace

void write_console_line(std::ostream& console, std::string_view text) {
  write_line(console, text, "\n");
}

void write_file_line(std::ostream& file, std::string_view text) { write_line(file, text, "\r\n"); }

void log_message(const Sinks& sinks, std::string_view text, int length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  log_message(sinks, text.substr(0, n));
}

void log_message(const Sinks& sinks, std::string_view text) {
  write_console_line(sinks.console, text);
  write_file_line(sinks.error_log, text);
}

}  // namespace cifsum
