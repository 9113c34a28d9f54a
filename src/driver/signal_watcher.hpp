// SIGINT, SIGTERM and SIGHUP, taken in a thread of their own instead of a
// signal handler: the constructor blocks them in the calling thread, and so
// in every thread started after it, and a watcher thread reads them from a
// signalfd. The first one while the run is armed asks it to stop
// (StopRequest); a second one, or one before the run has begun, ends the
// process at once as the signal would have. The watcher is told through a
// pipe when the run is over, so that it ends at once.
#pragma once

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
  int signals_ = -1;        // signalfd of the three signals
  int wake_[2] = {-1, -1};  // pipe: a byte written ends the watcher
  std::thread thread_;
};

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string signal_name(int signal_number);

}  // namespace cifsum
