// Reads and summarises numbered CIFs one at a time, each into a CifOutcome
// that holds everything the CIF writes, console lines included: whoever
// writes them writes them whole, in turn. Every worker of a run has one of
// its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>

#include "collect/cif_file_source.hpp"
#include "driver/cif_outcome.hpp"
#include "record/record_builder.hpp"

namespace cifsum {

// Told the number and the size of each CIF before it is read, in the thread
// that reads it, and may make it wait (CifReader::set_read_gate).
using ReadGate = std::function<void(long long number, std::size_t size)>;

class CifProcessor {
 public:
  // CIFs are looked for in `directory`.
  CifProcessor(const std::filesystem::path& directory, RecordOptions options);
  CifProcessor(const CifProcessor&) = delete;
  CifProcessor& operator=(const CifProcessor&) = delete;

  // Reads the CIF numbered `number`, which starts with the block name
  // `carried_block_name` (that of the CIF before).
  CifOutcome process(long long number, const NameText& carried_block_name);

  void set_read_gate(ReadGate gate);

  // Memory for a CIF larger than `bytes` is given back once it is done.
  void keep_memory_up_to(std::size_t bytes) { kept_memory_ = bytes; }

 private:
  std::ostringstream console_;
  std::ostringstream summary_;
  std::ostringstream log_;
  CifFileSource source_;  // what the builder's reader reads files through
  RecordBuilder builder_;
  ReadGate read_gate_;
  long long number_ = 0;  // of the CIF being read, for the gate
  std::size_t kept_memory_ = static_cast<std::size_t>(-1);
};

// The number text of `number`: right-justified in seven characters.
std::string number_text_of(long long number);

// The last number that fits the seven characters of a number text.
inline constexpr long long kLastNumber = 9999999;

}  // namespace cifsum
