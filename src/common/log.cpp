#include "common/log.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace cifsum {
namespace {

// The parts and the line end in one write: every write to a stream pays
// for the stream's checks, and a CIF's messages are many and short. Longer
// lines (summary records) go part by part rather than through a copy.
void write_line(std::ostream& stream, LineParts parts, std::string_view end) {
  constexpr std::size_t kShortLine = 256;
  std::size_t size = end.size();
  for (const std::string_view part : parts) size += part.size();
  if (size <= kShortLine) {
    char line[kShortLine];
    std::size_t at = 0;
    for (const std::string_view part : parts) {
      if (part.empty()) continue;  // its data may be null
      std::memcpy(line + at, part.data(), part.size());
      at += part.size();
    }
    std::memcpy(line + at, end.data(), end.size());
    stream.write(line, static_cast<std::streamsize>(size));
    return;
  }
  for (const std::string_view part : parts)
    stream.write(part.data(), static_cast<std::streamsize>(part.size()));
  stream.write(end.data(), static_cast<std::streamsize>(end.size()));
}

}  // namespace

void write_console_line(std::ostream& console, std::string_view text) {
  write_line(console, {text}, "\n");
}

void write_console_line(std::ostream& console, LineParts parts) {
  write_line(console, parts, "\n");
}

void write_file_line(std::ostream& file, std::string_view text) {
  write_line(file, {text}, "\r\n");
}

void log_message(const Sinks& sinks, std::string_view text, int length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  log_message(sinks, text.substr(0, n));
}

void log_message(const Sinks& sinks, std::string_view text) { log_message(sinks, {text}); }

namespace {

void log_line(const Sinks& sinks, LineParts parts, MessageKind kind) {
  if (sinks.to_console) write_line(sinks.console, parts, "\n");
  if (sinks.to_error_log) write_line(sinks.error_log, parts, "\r\n");
  if (sinks.listener != nullptr) sinks.listener->message_logged(kind, parts);
}

}  // namespace

void log_message(const Sinks& sinks, LineParts parts) {
  log_line(sinks, parts, MessageKind::kProblem);
}

void log_information(const Sinks& sinks, LineParts parts) {
  log_line(sinks, parts, MessageKind::kInformation);
}

}  // namespace cifsum
