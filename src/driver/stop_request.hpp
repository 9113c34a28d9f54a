// A request to stop the run between two CIFs, made when a signal arrives
// (see signal_watcher.hpp) and read by the run loop.
#pragma once

#include <atomic>

namespace cifsum {

class StopRequest {
 public:
  // The run has begun: from now on a signal asks it to stop between two
  // CIFs. Before, a signal ends the process at once: nothing is open yet.
  void arm() { armed_.store(true); }
  [[nodiscard]] bool armed() const { return armed_.load(); }

  void request(int signal_number) { signal_.store(signal_number); }
  // The signal that asked to stop, 0 while none has.
  [[nodiscard]] int signal() const { return signal_.load(); }

 private:
  std::atomic<bool> armed_{false};
  std::atomic<int> signal_{0};
};

}  // namespace cifsum
