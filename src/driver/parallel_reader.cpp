#include "driver/parallel_reader.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "driver/cif_processor.hpp"

namespace cifsum {
namespace {

// How often a waiting caller asks whether to give up.
constexpr std::chrono::milliseconds kPollInterval{20};

// The size of the CIF numbered `number` as the file system tells it; 0 for
// none (it is missing, or cannot be read: the worker finds out which).
std::size_t cif_size(const std::filesystem::path& directory, long long number) {
  if (number > kLastNumber) return 0;
  std::error_code unknown;
  const std::uintmax_t size =
      std::filesystem::file_size(directory / (number_text_of(number) + ".cif"), unknown);
  return unknown ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

ParallelReader::ParallelReader(std::filesystem::path directory, long long first, long long count,
                               ReadAhead limits, RecordOptions options)
    : directory_(std::move(directory)),
      first_(first),
      count_(count),
      limits_(limits),
      options_(options) {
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
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  may_read_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Waits on `may_read_` until `ready` holds; the count of waiting workers
// spares the others a wake-up call when none waits.
template <typename Ready>
void ParallelReader::wait_to_read(std::unique_lock<std::mutex>& lock, Ready ready) {
  ++workers_waiting_;
  may_read_.wait(lock, ready);
  --workers_waiting_;
}

bool ParallelReader::take_ticket(std::unique_lock<std::mutex>& lock, long long& index) {
  wait_to_read(lock, [this] {
    return stopping_ || next_ticket_ >= count_ || next_ticket_ < next_out_ + limits_.window;
  });
  if (stopping_ || next_ticket_ >= count_) return false;
  index = next_ticket_++;
  peak_cifs_ahead_ = std::max(peak_cifs_ahead_, next_ticket_ - next_out_);
  return true;
}

void ParallelReader::reserve_bytes(std::unique_lock<std::mutex>& lock, long long index,
                                   std::size_t bytes) {
  wait_to_read(lock, [&] {
    return stopping_ || index == next_out_ || held_bytes_ + bytes <= limits_.byte_budget;
  });
  held_bytes_ += bytes;
  peak_held_bytes_ = std::max(peak_held_bytes_, held_bytes_);
}

void ParallelReader::work() {
  CifProcessor processor(directory_, nullptr, options_);
  // A worker keeps the memory of CIFs up to its share of the budget, and
  // gives back that of larger ones.
  processor.keep_memory_up_to(limits_.byte_budget / static_cast<std::size_t>(limits_.jobs));
  std::unique_lock lock(mutex_);
  long long index = 0;
  while (take_ticket(lock, index)) {
    const long long number = first_ + index;
    lock.unlock();
    const std::size_t bytes = cif_size(directory_, number);
    lock.lock();
    reserve_bytes(lock, index, bytes);
    lock.unlock();
    // The block name a CIF starts with is its predecessor's, unknown here:
    // a blank one is assumed, and the rare CIF that shows it is read again
    // in turn with the right one (see run_in_parallel).
    CifOutcome outcome = processor.process(number, NameText());
    lock.lock();
    held_bytes_ = held_bytes_ - bytes + outcome.held_bytes();
    peak_held_bytes_ = std::max(peak_held_bytes_, held_bytes_);
    ready_.emplace(index, std::move(outcome));
    if (out_waiting_ && worth_waking_writer()) done_one_.notify_one();
    if (workers_waiting_ > 0) may_read_.notify_all();  // bytes may have come free
  }
}

// The writer is woken for a stretch of outcomes in number order, one per
// worker, rather than for each: fewer wake-ups, the same order. It is woken
// sooner when the workers wait for it, or no number is left to hand out.
bool ParallelReader::worth_waking_writer() const {
  if (workers_waiting_ > 0 || next_ticket_ >= count_) return ready_.contains(next_out_);
  for (long long k = next_out_; k < next_out_ + limits_.jobs; ++k) {
    if (!ready_.contains(k)) return false;
  }
  return true;
}

std::size_t ParallelReader::peak_held_bytes() {
  const std::lock_guard lock(mutex_);
  return peak_held_bytes_;
}

long long ParallelReader::peak_cifs_ahead() {
  const std::lock_guard lock(mutex_);
  return peak_cifs_ahead_;
}

std::optional<CifOutcome> ParallelReader::next(const std::function<bool()>& give_up) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto found = ready_.find(next_out_);
    if (found != ready_.end()) {
      CifOutcome outcome = std::move(found->second);
      ready_.erase(found);
      held_bytes_ -= outcome.held_bytes();
      ++next_out_;
      const bool wake = workers_waiting_ > 0;
      lock.unlock();
      if (wake) may_read_.notify_all();
      return outcome;
    }
    if (give_up()) return std::nullopt;
    out_waiting_ = true;
    done_one_.wait_for(lock, kPollInterval);
    out_waiting_ = false;
  }
}

}  // namespace cifsum
