// Reads and summarises the numbers of a run with several worker threads,
// and hands out their outcomes strictly in number order. Workers run ahead
// of the number written last by at most a window of CIFs and a budget of
// bytes held, so that memory stays bounded whatever the count and the size
// of the CIFs; the next number to be written is always let through.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "driver/cif_outcome.hpp"
#include "record/record_options.hpp"

namespace cifsum {

struct ReadAhead {
  int jobs = 2;                                      // worker threads
  long long window = 8;                              // CIFs read ahead of the one written last
  std::size_t byte_budget = std::size_t{256} << 20;  // CIF text and outcomes held at once
};

class ParallelReader {
 public:
  ParallelReader(std::filesystem::path directory, long long first, long long count,
                 ReadAhead limits, RecordOptions options = {});
  // Stops the workers: each finishes the CIF it holds, and all are joined.
  ~ParallelReader();
  ParallelReader(const ParallelReader&) = delete;
  ParallelReader& operator=(const ParallelReader&) = delete;

  // The outcome of the next number, once a worker has it; none when
  // `give_up` says so first (it is asked now and then while waiting).
  std::optional<CifOutcome> next(const std::function<bool()>& give_up);

  // The most bytes and CIFs that were held at once, for tests and tools.
  [[nodiscard]] std::size_t peak_held_bytes();
  [[nodiscard]] long long peak_cifs_ahead();

 private:
  enum class Ticket { kTaken, kWait, kNone };

  void work();
  // Takes the next number to read if the window has room for it (kTaken);
  // kWait when it is full, kNone when no number is left or the reader stops.
  Ticket try_take_ticket(long long& index);
  // Takes the next number to read, waiting for the window; false when
  // there is none left or the reader stops.
  bool take_ticket(std::unique_lock<std::mutex>& lock, long long& index);
  // The place of the outcome of `index`: numbers in flight are fewer than
  // the window, so no two of them share one.
  std::optional<CifOutcome>& slot(long long index) {
    return ready_[static_cast<std::size_t>(index % limits_.window)];
  }
  [[nodiscard]] const std::optional<CifOutcome>& slot(long long index) const {
    return ready_[static_cast<std::size_t>(index % limits_.window)];
  }
  // Waits until `bytes` more fit the budget, or the number is next in line.
  void reserve_bytes(std::unique_lock<std::mutex>& lock, long long index, std::size_t bytes);
  [[nodiscard]] bool worth_waking_writer() const;
  void wake_workers(std::unique_lock<std::mutex>& lock, bool window_moved, bool bytes_freed);

  std::filesystem::path directory_;
  long long first_;
  long long count_;
  ReadAhead limits_;
  RecordOptions options_;

  std::mutex mutex_;
  std::condition_variable window_open_;  // a worker may take a number
  std::condition_variable bytes_free_;   // a worker may hold the bytes of its CIF
  std::condition_variable done_one_;     // an outcome is ready
  long long next_ticket_ = 0;            // index (0-based) of the next number to hand to a worker
  long long next_out_ = 0;               // index of the next outcome to hand out
  std::size_t held_bytes_ = 0;           // CIF text being read and outcomes waiting
  std::size_t peak_held_bytes_ = 0;
  long long peak_cifs_ahead_ = 0;  // tickets handed out past the next outcome
  bool stopping_ = false;
  int window_waiters_ = 0;                        // workers waiting on window_open_
  int bytes_waiters_ = 0;                         // workers waiting on bytes_free_
  bool out_waiting_ = false;                      // next() waits on done_one_
  std::vector<std::optional<CifOutcome>> ready_;  // outcomes waiting for their turn, by slot()
  std::vector<std::thread> workers_;
};

}  // namespace cifsum
