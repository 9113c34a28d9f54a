#include "driver/forced_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "driver/progress_display.hpp"

namespace cifsum {

void write_line_to(int descriptor, std::string_view line) noexcept {
  if (descriptor < 0) return;
  std::string text;
  if (::isatty(descriptor) != 0) {
    text = "\r" + std::string(ProgressDisplay::kMaxWidth, ' ') + "\r";
  }
  text.append(line);
  text.push_back('\n');
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t n = ::write(descriptor, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace cifsum
