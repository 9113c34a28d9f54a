#include "driver/parallel_reader.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "driver/cif_processor.hpp"

namespace cifsum {
namespace {

// How often a waiting caller asks whether to give up.
constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

ParallelReader::ParallelReader(std::filesystem::path directory, long long first, long long count,
                               ReadAhead limits, OutcomeSink sink, RecordOptions options,
                               ReadGate gate)
    : ParallelReader(
          std::move(directory),
          [next = first, end = first + std::max(count, 0LL)](CifJob& job) mutable {
            if (next >= end) return false;
            job.number = next++;
            return true;
          },
          limits, std::move(sink), options, std::move(gate)) {}

ParallelReader::ParallelReader(std::filesystem::path directory, JobSource jobs, ReadAhead limits,
                               OutcomeSink sink, RecordOptions options, ReadGate gate)
    : directory_(std::move(directory)),
      jobs_(std::move(jobs)),
      limits_(limits),
      sink_(std::move(sink)),
      options_(options),
      gate_(std::move(gate)) {
  limits_.window = std::max(1LL, limits_.window);
  ready_.resize(static_cast<std::size_t>(limits_.window));
  workers_.reserve(static_cast<std::size_t>(limits_.jobs));
  // A system that refuses more threads (a process limit) leaves the run
  // with the workers it has; with none, there is no run.
  try {
    for (int i = 0; i < limits_.jobs; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    if (workers_.empty()) throw;
  }
}

ParallelReader::~ParallelReader() {
  {
    std::unique_lock lock(mutex_);
    stop(lock);
  }
  for (std::thread& worker : workers_) worker.join();
}

void ParallelReader::stop(std::unique_lock<std::mutex>& lock) {
  stopping_ = true;
  lock.unlock();
  window_open_.notify_all();
  bytes_free_.notify_all();
  over_.notify_all();
  lock.lock();
}

ParallelReader::Ticket ParallelReader::try_take_ticket(std::unique_lock<std::mutex>& lock,
                                                       long long& index, CifJob& job) {
  if (stopping_ || jobs_done_) return Ticket::kNone;
  if (next_ticket_ >= next_out_ + limits_.window) return Ticket::kWait;
  job = CifJob{};
  if (!jobs_(job)) {
    jobs_done_ = true;
    // The last outcome may have been handed on before the source knew it
    // had no job left: then the run is over now.
    if (all_handed_on()) stop(lock);
    return Ticket::kNone;
  }
  index = next_ticket_++;
  peak_cifs_ahead_ = std::max(peak_cifs_ahead_, next_ticket_ - next_out_);
  return Ticket::kTaken;
}

bool ParallelReader::take_ticket(std::unique_lock<std::mutex>& lock, long long& index,
                                 CifJob& job) {
  Ticket ticket = try_take_ticket(lock, index, job);
  if (ticket == Ticket::kWait) {
    ++window_waiters_;
    window_open_.wait(
        lock, [&] { return (ticket = try_take_ticket(lock, index, job)) != Ticket::kWait; });
    --window_waiters_;
  }
  return ticket == Ticket::kTaken;
}

void ParallelReader::reserve_bytes(std::unique_lock<std::mutex>& lock, long long index,
                                   std::size_t bytes) {
  const auto fits = [&] {
    return stopping_ || index == next_out_ || held_bytes_ + bytes <= limits_.byte_budget;
  };
  if (!fits()) {
    ++bytes_waiters_;
    bytes_free_.wait(lock, fits);
    --bytes_waiters_;
  }
  held_bytes_ += bytes;
  peak_held_bytes_ = std::max(peak_held_bytes_, held_bytes_);
}

// Wakes whoever may go on: one worker for each place the window has moved,
// every worker waiting for bytes when bytes have come free or the next
// number in line has changed. Nobody is woken who does not wait; the lock
// is let go first, so that the woken do not wait for it at once.
void ParallelReader::wake_workers(std::unique_lock<std::mutex>& lock, bool window_moved,
                                  bool bytes_freed) {
  const bool window = window_moved && window_waiters_ > 0;
  const bool bytes = (window_moved || bytes_freed) && bytes_waiters_ > 0;
  lock.unlock();
  if (window) window_open_.notify_one();
  if (bytes) bytes_free_.notify_all();
}

void ParallelReader::work() {
  CifProcessor processor(directory_, options_);
  // A worker keeps the memory of CIFs up to its share of the budget, and
  // gives back that of larger ones.
  processor.keep_memory_up_to(limits_.byte_budget / static_cast<std::size_t>(limits_.jobs));
  std::unique_lock lock(mutex_);
  long long index = 0;
  CifJob job;
  std::size_t bytes = 0;  // of the CIF at hand, once it is open
  // The size of a CIF is known once it is open, and its bytes are held from
  // then on: it is read when they fit the budget, or it is next in line.
  processor.set_read_gate([&](long long number, std::size_t size) {
    if (gate_) gate_(number, size);  // without the lock: it may wait
    std::unique_lock gate_lock(mutex_);
    // Told again with a larger count (a compressed CIF), only what is more
    // is held besides.
    reserve_bytes(gate_lock, index, size > bytes ? size - bytes : 0);
    bytes = std::max(bytes, size);
  });
  if (!take_ticket(lock, index, job)) return;
  lock.unlock();
  for (;;) {
    bytes = 0;
    // The block name a CIF starts with is its predecessor's, unknown here:
    // a blank one is assumed, and the rare CIF that shows it is read again
    // in turn with the right one (see run_in_parallel).
    CifOutcome outcome = processor.process(job, index + 1, NameText());
    lock.lock();
    const bool freed = outcome.held_bytes() < bytes;
    held_bytes_ = held_bytes_ - bytes + outcome.held_bytes();
    peak_held_bytes_ = std::max(peak_held_bytes_, held_bytes_);
    slot(index) = std::move(outcome);
    if (index == next_out_) hand_on_ready(lock);
    // The next number is taken in the same hold of the lock when the
    // window has room: the lock is the one thing every thread shares.
    const Ticket next = try_take_ticket(lock, index, job);
    wake_workers(lock, false, freed);
    if (next == Ticket::kNone) return;
    if (next == Ticket::kWait) {
      lock.lock();
      if (!take_ticket(lock, index, job)) return;
      lock.unlock();
    }
  }
}

void ParallelReader::hand_on_ready(std::unique_lock<std::mutex>& lock) {
  if (handing_on_) return;  // that worker will find this outcome too
  handing_on_ = true;
  while (!stopping_ && slot(next_out_).has_value()) {
    bool go_on = false;
    std::exception_ptr error;
    {
      CifOutcome outcome = std::move(*slot(next_out_));
      slot(next_out_).reset();
      held_bytes_ -= outcome.held_bytes();
      ++next_out_;
      wake_workers(lock, true, outcome.held_bytes() > 0);
      try {
        go_on = sink_(outcome);
      } catch (...) {
        error = std::current_exception();
      }
    }  // the outcome is freed before the lock is taken again
    lock.lock();
    if (error) sink_error_ = error;
    if (!go_on || all_handed_on()) stop(lock);
  }
  handing_on_ = false;
  if (stopping_) over_.notify_all();
}

std::size_t ParallelReader::peak_held_bytes() {
  const std::lock_guard lock(mutex_);
  return peak_held_bytes_;
}

long long ParallelReader::peak_cifs_ahead() {
  const std::lock_guard lock(mutex_);
  return peak_cifs_ahead_;
}

void ParallelReader::wait(const std::function<bool()>& give_up) {
  std::unique_lock lock(mutex_);
  while (!stopping_ && !all_handed_on()) {
    if (give_up()) {
      stop(lock);
      break;
    }
    over_.wait_for(lock, kPollInterval);
  }
  // The outcome being handed on, if any, is the last.
  if (!stopping_) stop(lock);
  over_.wait(lock, [this] { return !handing_on_; });
  if (sink_error_) std::rethrow_exception(sink_error_);
}

}  // namespace cifsum
