#include "driver/signal_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace cifsum {
namespace {

sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

// As if the signal had not been blocked: its default action, which ends the
// process.
[[noreturn]] void die_of(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached
}

// The run did not stop in time. A second signal must still end the process
// at once while the run is ended, which may itself wait for a file system:
// from now on this thread takes the signals, with their default action.
[[noreturn]] void end_stuck_run(StopRequest& stop) {
  const sigset_t signals = stop_signals();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal_number, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  stop.end_now();
}

}  // namespace

SignalWatcher::SignalWatcher(StopRequest& stop) : stop_(stop) {
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signals_ = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signals_ >= 0 && pipe2(wake_, O_CLOEXEC) == 0) {
    try {
      thread_ = std::thread([this] { watch(); });
      return;
    } catch (const std::system_error&) {
      // No thread to spare: as below.
    }
  }
  // Without a watcher the signals keep their default action, which ends
  // the run at once, as before there was one.
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

SignalWatcher::~SignalWatcher() {
  if (thread_.joinable()) {
    const char done = 'x';
    ssize_t written = 0;
    do {
      written = write(wake_[1], &done, 1);
    } while (written < 0 && errno == EINTR);
    thread_.join();
  }
  for (const int descriptor : {signals_, wake_[0], wake_[1]}) {
    if (descriptor >= 0) close(descriptor);
  }
}

// Waits for a signal, for the word that the run is over, or, once a stop
// has been asked for, for the end of its grace.
void SignalWatcher::watch() {
  using std::chrono::steady_clock;
  std::optional<steady_clock::time_point> deadline;
  for (;;) {
    int timeout_ms = -1;
    if (deadline) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*deadline - steady_clock::now()).count();
      if (left <= 0) end_stuck_run(stop_);
      timeout_ms = static_cast<int>(left);
    }
    pollfd waiting[2] = {{signals_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(waiting, 2, timeout_ms) < 0) continue;
    if (waiting[1].revents != 0) return;
    if (waiting[0].revents == 0) continue;  // the deadline, met above
    signalfd_siginfo info{};
    if (read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    const auto signal_number = static_cast<int>(info.ssi_signo);
    if (!stop_.armed() || stop_.signal() != 0) die_of(signal_number);
    stop_.request(signal_number);
    deadline = steady_clock::now() + kStopGrace;
  }
}

std::string signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

}  // namespace cifsum
