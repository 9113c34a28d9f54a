// A request to stop the run between two CIFs, made when a signal arrives
// (see signal_watcher.hpp) and read by the run loop; and the way to end a
// run that does not stop by itself because a read or a write in it does
// not return (a FIFO, a network file system that does not answer).
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

namespace cifsum {

// A run that another thread may have to end: its files cut back to the
// last whole CIF, the reason told, the process ended with the run's status.
class StuckRunEnd {
 public:
  virtual ~StuckRunEnd() = default;
  [[noreturn]] virtual void end_stuck_run(int signal_number) noexcept = 0;

 protected:
  StuckRunEnd() = default;
  StuckRunEnd(const StuckRunEnd&) = default;
  StuckRunEnd& operator=(const StuckRunEnd&) = default;
};

class StopRequest {
 public:
  // The run has begun: from now on a signal asks it to stop between two
  // CIFs, and `run` is ended from outside when it does not. Before, a
  // signal ends the process at once: nothing is open yet.
  void arm(StuckRunEnd& run);
  // The run is over, its files closed; `status` is its exit status.
  void run_over(int status);
  [[nodiscard]] bool armed() const { return armed_.load(); }

  void request(int signal_number) { signal_.store(signal_number); }
  // The signal that asked to stop, 0 while none has.
  [[nodiscard]] int signal() const { return signal_.load(); }

  // The run has not stopped within its time after the request: ends the
  // process, through the run while it is on (end_stuck_run), else with
  // the status it ended with.
  [[noreturn]] void end_now() noexcept;

 private:
  std::atomic<bool> armed_{false};
  std::atomic<int> signal_{0};
  std::mutex mutex_;            // run_ and status_
  StuckRunEnd* run_ = nullptr;  // from arm to run_over
  std::optional<int> status_;   // from run_over on
};

// From the start of the CIFs to the end of the run, a run that has not
// stopped in time after a signal is ended through the run (see
// StopRequest).
class ArmedStop {
 public:
  ArmedStop(StopRequest* stop, StuckRunEnd& run) : stop_(stop) {
    if (stop_ != nullptr) stop_->arm(run);
  }
  ~ArmedStop() {
    if (stop_ != nullptr) stop_->run_over(status_);
  }
  ArmedStop(const ArmedStop&) = delete;
  ArmedStop& operator=(const ArmedStop&) = delete;

  int over(int status) {
    status_ = status;
    return status;
  }

 private:
  StopRequest* stop_;
  int status_ = 1;  // a failure, unless the run came to its end
};

}  // namespace cifsum
