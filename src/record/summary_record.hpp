// The summary line of one data block: thirteen double-quoted fields
// separated by semicolons. Nothing inside a field is escaped.
#pragma once

#include <string>
#include <string_view>

#include "chem/cell_volume.hpp"

namespace cifsum {

struct SummaryRecord {
  std::string_view number_text;  // 7 characters as they stand
  int pdf_flag = 0;              // 0 or 1
  CellParameters cell{};         // a, b, c, alpha, beta, gamma
  float volume = 0.0f;
  int element_count = 0;
  std::string_view space_group;     // written up to its last non-blank character
  std::string_view element_list;    // already tidied
  std::string_view reference_text;  // written up to its last non-blank character
};

// Every run of blanks of the "- ... -" element list reduced to one blank,
// and the blanks before the closing " -" to its single one.
std::string tidy_element_list(std::string_view element_list);

// The record's characters, without the line end.
std::string format_summary_record(const SummaryRecord& record);

}  // namespace cifsum
