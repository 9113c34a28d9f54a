#include "driver/stop_request.hpp"

#include <unistd.h>

namespace cifsum {

void StopRequest::arm(StuckRunEnd& run) {
  const std::lock_guard lock(mutex_);
  run_ = &run;
  armed_.store(true);
}

void StopRequest::run_over(int status) {
  const std::lock_guard lock(mutex_);
  run_ = nullptr;
  status_ = status;
}

// The lock is held to the end: the run cannot go while it is being ended,
// and once it is over its status is the one to give.
void StopRequest::end_now() noexcept {
  const std::lock_guard lock(mutex_);
  const int signal_number = signal_.load();
  if (run_ != nullptr) run_->end_stuck_run(signal_number);
  ::_exit(status_.value_or(128 + signal_number));
}

}  // namespace cifsum
