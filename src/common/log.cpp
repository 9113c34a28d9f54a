#include "common/log.hpp"

#include <algorithm>
#include <cstddef>

namespace cifsum {

void write_console_line(std::ostream& console, std::string_view text) {
  console.write(text.data(), static_cast<std::streamsize>(text.size()));
  console.put('\n');
}

void write_file_line(std::ostream& file, std::string_view text) {
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.write("\r\n", 2);
}

void log_message(const Sinks& sinks, std::string_view text, int length) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  log_message(sinks, text.substr(0, n));
}

void log_message(const Sinks& sinks, std::string_view text) {
  write_console_line(sinks.console, text);
  write_file_line(sinks.error_log, text);
}

}  // namespace cifsum
