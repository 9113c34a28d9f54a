#include "driver/forced_line.hpp"

#include <unistd.h>

#include <string>

#include "common/descriptor_io.hpp"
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
  (void)write_all(descriptor, text);  // nothing more can be done about a failure here
}

}  // namespace cifsum
