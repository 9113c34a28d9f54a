// A CIF reader over in-memory streams, loaded from inline CIF text.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "cif/cif_reader.hpp"
#include "common/fixed_format.hpp"

namespace cifsum::testing {

inline constexpr std::string_view kCifName = "1234567.cif";

class ReaderFixture : public ::testing::Test {
 protected:
  // Loads `text` as the CIF 1234567.cif, as the record builder's open_ would.
  void load(std::string_view text) { reader.open_text_(kCifName, text); }

  // Loads `text` and opens every line to read_line_, the way next_block_
  // does before its scan, so that the line store and the scanner can be
  // driven on their own.
  void load_for_scan(std::string_view text) {
    load(text);
    ReaderState& s = reader.state();
    s.end_line = reader.store().line_count();
    s.current_line = 0;
    s.held_line = 0;
    s.column_pointer = kLineWidth;
  }

  // The console lines of one reader error: the context line, then the message.
  static std::string context_line(std::string_view block, long long line) {
    std::string text = " CIF reader error in  1234567.cif  data_";
    text.append(block);
    text.append("    line");
    append_integer(text, line, 5);
    return text + "\n";
  }
  static std::string console_error(std::string_view block, long long line,
                                   std::string_view message) {
    return context_line(block, line) + " " + std::string(message) + "\n";
  }
  static std::string log_error(std::string_view message) {
    return " " + std::string(message) + "\r\n";
  }

  void clear_streams() {
    console.str("");
    error_log.str("");
    summary.str("");
  }

  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
  CifReader reader{Sinks{console, error_log}, summary};
};

// `text` blank-padded to N characters, to compare with a FixedText view.
template <std::size_t N>
std::string padded(std::string_view text) {
  std::string out(text.substr(0, std::min(text.size(), N)));
  out.resize(N, ' ');
  return out;
}

}  // namespace cifsum::testing
