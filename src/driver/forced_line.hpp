// The one line a run that is ended from the signal watcher's thread writes
// to standard error, without the streams another thread may be writing.
#pragma once

#include <chrono>
#include <string_view>

namespace cifsum {

// How long a forced end waits for a write in progress: one that takes
// longer does not return. With the grace a stop is given, well within 2
// seconds.
inline constexpr std::chrono::milliseconds kWaitForWrite{200};

// `line` and a line feed on `descriptor`, as one write where it can. On a
// terminal the progress line, which another thread may have left there, is
// blanked first. Nothing when `descriptor` is negative.
void write_line_to(int descriptor, std::string_view line) noexcept;

}  // namespace cifsum
