// What the record builder gives of one CIF when asked for typed records:
// its records and the lines of its error log, as data. It owns all it
// holds, so that it can travel from a worker thread to the writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.hpp"
#include "record/block_record.hpp"

namespace cifsum {

// One line of the CIF's error log, without its line end.
struct CifMessage {
  std::optional<std::string> block;  // the data block it belongs to; none before the first
  int order = 0;                     // 1, 2, ... in the order of the log
  MessageKind kind = MessageKind::kProblem;
  std::string text;
};

struct CifRecords {
  std::string path;
  std::optional<std::string> number;
  std::vector<BlockRecord> records;
  std::vector<CifMessage> messages;  // unless only their kinds are counted
  int problems = 0;                  // messages that say something was missing or wrong

  // The caller knows where the CIF came from: the path and number of the
  // CIF and of each of its records.
  void set_source(std::string_view cif_path, std::optional<std::string_view> cif_number);
  // Some message says that something was missing or wrong.
  [[nodiscard]] bool has_problems() const;
  // About the memory it holds, for a bound on what a run holds at once.
  [[nodiscard]] std::size_t held_bytes() const;
};

}  // namespace cifsum
