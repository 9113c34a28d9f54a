// SIGINT, SIGTERM and SIGHUP, taken in a thread of their own instead of a
// signal handler: the constructor blocks them in the calling thread, and so
// in every thread started after it, and a watcher thread reads them from a
// signalfd. The first one while the run is armed asks it to stop
// (StopRequest); a second one, or one before the run has begun, ends the
// process at once as the signal would have. A run that has not stopped
// within kStopGrace of the first signal (a read or a write in it does not
// return) is ended by the watcher (StopRequest::end_now). The watcher is
// told through a pipe when the run is over, so that it ends at once.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "driver/stop_request.hpp"

namespace cifsum {

// How long a stop may take before the watcher ends the run itself: long
// enough for any CIF that is read at all to be finished and written, short
// enough that whoever sent the signal has its answer within 2 seconds.
inline constexpr std::chrono::milliseconds kStopGrace{1500};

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
