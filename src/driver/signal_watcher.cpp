#include "driver/signal_watcher.hpp"

#include <pthread.h>
#include <signal.h>

#include <ctime>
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

}  // namespace

SignalWatcher::SignalWatcher(StopRequest& stop) : stop_(stop) {
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    thread_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    // No thread to spare: the signals keep their default action, which
    // ends the run at once, as before there was a watcher.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

SignalWatcher::~SignalWatcher() {
  done_.store(true);
  if (thread_.joinable()) thread_.join();
}

// Waits in short steps, so that the watcher ends soon after the run.
void SignalWatcher::watch() {
  const sigset_t signals = stop_signals();
  const timespec step{0, 50'000'000};
  while (!done_.load()) {
    const int signal_number = sigtimedwait(&signals, nullptr, &step);
    if (signal_number <= 0) continue;
    if (!stop_.armed() || stop_.signal() != 0) die_of(signal_number);
    stop_.request(signal_number);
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
