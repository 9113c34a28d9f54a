#include "driver/signal_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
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

// Waits for a signal, or for the word that the run is over.
void SignalWatcher::watch() {
  for (;;) {
    pollfd waiting[2] = {{signals_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) continue;
    if (waiting[1].revents != 0) return;
    signalfd_siginfo info{};
    if (read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    const auto signal_number = static_cast<int>(info.ssi_signo);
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
