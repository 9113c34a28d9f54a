// SIGINT, SIGTERM and SIGHUP, taken in a thread of their own instead of a
// signal handler: the constructor blocks them in the calling thread, and so
// in every thread started after it, and a watcher thread waits for them. The
// first one while the run is armed asks it to stop (StopRequest); a second
// one, or one before the run has begun, ends the process at once as the
// signal would have.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "driver/stop_request.hpp"

namespace cifsum {

class SignalWatcher {
 public:
  explicit SignalWatcher(StopRequest& stop);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  void watch();

  StopRequest& stop_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string signal_name(int signal_number);

}  // namespace cifsum
