// Reads and summarises the numbers of a run with several worker threads,
// and hands their outcomes on strictly in number order. Workers run ahead
// of the number written last by at most a window of CIFs and a budget of
// bytes held, so that memory stays bounded whatever the count and the size
// of the CIFs; the next number to be written is always let through.
//
// There is no writing thread: the worker that finds the outcome next in
// line ready hands it on, and the ones after it that are ready too, while
// the others read on. No thread waits to be woken for each CIF, and the
// run needs no core besides those of its workers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "driver/cif_job.hpp"
#include "driver/cif_outcome.hpp"
#include "driver/cif_processor.hpp"
#include "record/record_options.hpp"

namespace cifsum {

struct ReadAhead {
  int jobs = 2;                                      // worker threads
  long long window = 8;                              // CIFs read ahead of the one written last
  std::size_t byte_budget = std::size_t{256} << 20;  // CIF text and outcomes held at once
};

// The read-ahead of a run of `jobs` workers: 16 CIFs per worker, and 256 MiB
// of CIF text and held output in all. While one worker writes a stretch of
// outcomes the others read on: a window of a few CIFs per worker would stall
// them; outcomes are small, the bytes bound memory.
inline ReadAhead read_ahead_for(int jobs) {
  constexpr long long kCifsAheadPerJob = 16;
  return {jobs, kCifsAheadPerJob * jobs, std::size_t{256} << 20};
}

// Takes the outcomes in number order, one at a time, never two at once;
// false ends the run: no outcome is handed on after it.
using OutcomeSink = std::function<bool(CifOutcome&)>;

// The run's CIFs in their order: the next one into the job, false when
// there is none left. Asked by one worker at a time, under the reader's
// lock, so that the order of the jobs is the order of their outcomes.
using JobSource = std::function<bool(CifJob&)>;

class ParallelReader {
 public:
  // The workers start at once and hand each outcome to `sink`, which must
  // stay valid until the reader is gone. `gate`, when given, is asked
  // before each CIF is read, as CifProcessor::set_read_gate says.
  ParallelReader(std::filesystem::path directory, JobSource jobs, ReadAhead limits,
                 OutcomeSink sink, RecordOptions options = {}, ReadGate gate = {});
  // The numbers first, first + 1, ... of a numbered run, `count` of them.
  ParallelReader(std::filesystem::path directory, long long first, long long count,
                 ReadAhead limits, OutcomeSink sink, RecordOptions options = {},
                 ReadGate gate = {});
  // Stops the workers: each finishes the CIF it holds, and all are joined.
  ~ParallelReader();
  ParallelReader(const ParallelReader&) = delete;
  ParallelReader& operator=(const ParallelReader&) = delete;

  // Returns once every outcome has been handed on, the sink has said false,
  // or `give_up` says so (it is asked now and then); from then on the sink
  // is not called again. What the sink threw is thrown here.
  void wait(const std::function<bool()>& give_up);

  // The most bytes and CIFs that were held at once, for tests and tools.
  [[nodiscard]] std::size_t peak_held_bytes();
  [[nodiscard]] long long peak_cifs_ahead();

 private:
  enum class Ticket { kTaken, kWait, kNone };

  void work();
  // Takes the next job to read if the window has room for it (kTaken);
  // kWait when it is full, kNone when no job is left or the reader stops.
  Ticket try_take_ticket(std::unique_lock<std::mutex>& lock, long long& index, CifJob& job);
  // Takes the next job to read, waiting for the window; false when there
  // is none left or the reader stops.
  bool take_ticket(std::unique_lock<std::mutex>& lock, long long& index, CifJob& job);
  // Every job has been taken and its outcome handed on.
  [[nodiscard]] bool all_handed_on() const { return jobs_done_ && next_out_ >= next_ticket_; }
  // Waits until `bytes` more fit the budget, or the number is next in line.
  void reserve_bytes(std::unique_lock<std::mutex>& lock, long long index, std::size_t bytes);
  // Hands on the outcomes ready in number order, unless another worker
  // does already. Called and returns with the lock held; lets it go while
  // the sink works.
  void hand_on_ready(std::unique_lock<std::mutex>& lock);
  void stop(std::unique_lock<std::mutex>& lock);
  void wake_workers(std::unique_lock<std::mutex>& lock, bool window_moved, bool bytes_freed);
  // The place of the outcome of `index`: numbers in flight are fewer than
  // the window, so no two of them share one.
  std::optional<CifOutcome>& slot(long long index) {
    return ready_[static_cast<std::size_t>(index % limits_.window)];
  }

  std::filesystem::path directory_;
  JobSource jobs_;
  ReadAhead limits_;
  OutcomeSink sink_;
  RecordOptions options_;
  ReadGate gate_;

  std::mutex mutex_;
  std::condition_variable window_open_;  // a worker may take a number
  std::condition_variable bytes_free_;   // a worker may hold the bytes of its CIF
  std::condition_variable over_;         // the run is over, or no outcome is being handed on
  long long next_ticket_ = 0;            // index (0-based) of the next number to hand to a worker
  long long next_out_ = 0;               // index of the next outcome to hand on
  std::size_t held_bytes_ = 0;           // CIF text being read and outcomes waiting
  std::size_t peak_held_bytes_ = 0;
  long long peak_cifs_ahead_ = 0;  // tickets handed out past the next outcome
  bool jobs_done_ = false;         // the source has no job left
  bool stopping_ = false;          // no number is taken, and no outcome handed on, any more
  bool handing_on_ = false;        // a worker is handing outcomes on
  int window_waiters_ = 0;         // workers waiting on window_open_
  int bytes_waiters_ = 0;          // workers waiting on bytes_free_
  std::exception_ptr sink_error_;  // what the sink threw
  std::vector<std::optional<CifOutcome>> ready_;  // outcomes waiting for their turn, by slot()
  std::vector<std::thread> workers_;
};

}  // namespace cifsum
