// The one line a run that is ended from the signal watcher's thread writes
// to standard error, without the streams another thread may be writing.
#pragma once

#include <chrono>
#include <mutex>
#include <string_view>
#include <thread>

namespace cifsum {

// How long a forced end waits for a write in progress: one that takes
// longer does not return. With the grace a stop is given, well within 2
// seconds.
inline constexpr std::chrono::milliseconds kWaitForWrite{200};

// Takes the lock's mutex when it comes free within kWaitForWrite; false
// when it does not. It asks again and again rather than waiting with a
// time-out: ThreadSanitizer does not see a timed wait's hold of the lock,
// and would take the forced end's reads for races.
inline bool lock_soon(std::unique_lock<std::mutex>& lock) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitForWrite;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// `line` and a line feed on `descriptor`, as one write where it can. On a
// terminal the progress line, which another thread may have left there, is
// blanked first. Nothing when `descriptor` is negative.
void write_line_to(int descriptor, std::string_view line) noexcept;

}  // namespace cifsum
