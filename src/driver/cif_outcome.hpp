// What reading one CIF gave: everything it would write, held until it is
// its turn to be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cif/item_name.hpp"
#include "record/cif_records.hpp"
#include "record/record_builder.hpp"

namespace cifsum {

struct CifOutcome {
  enum class Kind {
    kRead,        // the CIF was read and summarised
    kMissing,     // there is no CIF of that number (or the number is past 9999999)
    kUnreadable,  // it exists but cannot be read: a numbered run ends with it
  };
  long long number = 0;  // a numbered run's
  std::string path;      // a run over paths': the CIF as the run names it
  Kind kind = Kind::kMissing;
  std::string console;                    // its console lines, when they were held
  std::string summary;                    // its records, for the summary file
  std::string log;                        // its messages, for the error log
  RecordCounters counts;                  // its blocks and records
  std::string failed_file;                // kUnreadable: the file (a numbered run) ...
  std::string failure_reason;             // ... and the system's reason
  NameText carried_block_name;            // the block name it was read with
  bool carried_block_name_shown = false;  // a reader error of it showed that name
  bool found_block = false;               // it has a data block of its own
  NameText block_name;                    // then: its last block's name, for the next CIF
  CifRecords typed;                       // with a table: its records and messages as data
  std::optional<std::int64_t> file_size;  // with a table: the file's, when known
  std::optional<std::int64_t> modified;   // seconds since 1970, when known

  [[nodiscard]] std::size_t held_bytes() const {
    return console.size() + summary.size() + log.size() + typed.held_bytes();
  }
};

}  // namespace cifsum
