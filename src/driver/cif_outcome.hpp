// What reading one numbered CIF gave: everything it would write, held until
// it is its turn to be written.
#pragma once

#include <cstddef>
#include <string>

#include "cif/item_name.hpp"
#include "record/record_builder.hpp"

namespace cifsum {

struct CifOutcome {
  enum class Kind {
    kRead,        // the CIF was read and summarised
    kMissing,     // there is no CIF of that number (or the number is past 9999999)
    kUnreadable,  // it exists but cannot be read: the run ends with it
  };
  long long number = 0;
  Kind kind = Kind::kMissing;
  std::string console;                    // its console lines, when they were held
  std::string summary;                    // its records, for the summary file
  std::string log;                        // its messages, for the error log
  RecordCounters counts;                  // its blocks and records
  std::string failed_file;                // kUnreadable: the file ...
  std::string failure_reason;             // ... and the system's reason
  NameText carried_block_name;            // the block name it was read with
  bool carried_block_name_shown = false;  // a reader error of it showed that name
  bool found_block = false;               // it has a data block of its own
  NameText block_name;                    // then: its last block's name, for the next CIF

  [[nodiscard]] std::size_t held_bytes() const {
    return console.size() + summary.size() + log.size();
  }
};

}  // namespace cifsum
