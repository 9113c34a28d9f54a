// A record builder run against memory: the console, the error log and the
// summary file are string streams, so that tests compare them byte for byte.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "record/record_builder.hpp"

namespace cifsum::testing {

class RecordHarness {
 public:
  explicit RecordHarness(std::filesystem::path directory = {}, RecordOptions options = {})
      : builder_(Sinks{console_, error_log_}, summary_, std::move(directory), options) {}

  // One CIF given in memory, named after its number text.
  void run(std::string_view cif, std::string_view number_text = "1234567") {
    builder_.process_cif_text(std::string(number_text) + ".cif", number_text, cif);
  }
  // One CIF read from the builder's directory.
  void run_file(std::string_view number_text) {
    builder_.process_cif(std::string(number_text) + ".cif", number_text);
  }

  [[nodiscard]] std::string console() const { return console_.str(); }
  [[nodiscard]] std::string error_log() const { return error_log_.str(); }
  [[nodiscard]] std::string summary() const { return summary_.str(); }
  [[nodiscard]] const RecordBuilder& builder() const { return builder_; }
  // With RecordOptions::typed_records: what the CIF run last gave as data.
  CifRecords take_typed_records() { return builder_.take_typed_records(); }

 private:
  std::ostringstream console_;
  std::ostringstream error_log_;
  std::ostringstream summary_;
  RecordBuilder builder_;
};

// All that one CIF run through a fresh builder gives, for comparing runs.
struct RunOutput {
  std::string summary;
  std::string console;
  std::string error_log;
  bool operator==(const RunOutput&) const = default;
};

// For the failure messages: what a run gave.
inline std::ostream& operator<<(std::ostream& out, const RunOutput& output) {
  return out << "summary:\n"
             << output.summary << "console:\n"
             << output.console << "error log:\n"
             << output.error_log;
}

// `cif` as 1234567.cif, read as `options` say.
inline RunOutput run_once(std::string_view cif, RecordOptions options) {
  RecordHarness harness({}, options);
  harness.run(cif);
  return {harness.summary(), harness.console(), harness.error_log()};
}

// `cif` as 1234567.cif, with or without the newer data names.
inline RunOutput run_once(std::string_view cif, bool aliases) {
  return run_once(cif, RecordOptions{.aliases = aliases, .reader = {}});
}

// Lines as the console shows them.
inline std::string console_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text += '\n';
  }
  return text;
}

// Lines as the error log and the summary file hold them.
inline std::string file_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// The console and the error log of a one-block CIF named 1234567 with block
// `case`: the opening lines, then `messages`, on both.
inline void expect_case_log(const RecordHarness& run, const std::vector<std::string>& messages,
                            std::string_view what) {
  constexpr std::string_view kReading = " Reading data from 1234567.cif";
  constexpr std::string_view kBlock = " Use the data in block case";
  std::string console = console_lines({"", kReading, kBlock});
  std::string error_log = file_lines({"", kReading, kBlock});
  for (const std::string& line : messages) {
    console += line + "\n";
    error_log += line + "\r\n";
  }
  EXPECT_EQ(run.console(), console) << what;
  EXPECT_EQ(run.error_log(), error_log) << what;
}

// `text` blank-padded to `width` characters, for messages that carry a
// fixed-length field.
inline std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// A block with everything a record needs and no bibliographic item. Its
// last value is the label H1, so a lookup of a missing name afterwards
// leaves the stray character "H".
inline std::string structure_block(std::string_view name) {
  std::string block = "data_";
  block.append(name);
  block.append(
      "\n"
      "_symmetry_space_group_name_H-M 'P -1'\n"
      "_cell_length_a 5\n"
      "_cell_length_b 6\n"
      "_cell_length_c 7\n"
      "_cell_angle_alpha 90\n"
      "_cell_angle_beta 100\n"
      "_cell_angle_gamma 90\n"
      "_cell_volume 206.81\n"
      "_cell_formula_units_Z 2\n"
      "_chemical_formula_sum 'C6 H6'\n"
      "loop_\n"
      "_atom_site_label\n"
      "C1\n"
      "H1\n");
  return block;
}

// The record of structure_block, given its reference text.
inline std::string structure_record(std::string_view reference,
                                    std::string_view number_text = "1234567",
                                    std::string_view pdf_flag = "0") {
  std::string line = "\"";
  line.append(number_text);
  line.append("\";\"");
  line.append(pdf_flag);
  line.append(
      R"(";"   5.0000";"   6.0000";"   7.0000";" 90.000";"100.000";" 90.000";"      206.81";)"
      R"("  2 ";"P -1";"- C 6.00 H 6.00 -";")");
  line.append(reference);
  line += '"';
  return line;
}

// The same lines on the console and in the error log, each with its own
// line end.
inline void expect_messages(const RecordHarness& run,
                            std::initializer_list<std::string_view> lines) {
  EXPECT_EQ(run.console(), console_lines(lines));
  EXPECT_EQ(run.error_log(), file_lines(lines));
}

// What structure_block adds to the console and the error log after its
// " Use the data in block" line.
inline constexpr std::string_view kStructureFormulaLine = "C    6.00 H    6.00";

// The record of a P -1 block with a = 5, b = 6, c = 7, beta = 100, a
// volume of 206.81 and no bibliography, for its count field (e.g. "  2 ")
// and element list.
inline std::string record_with(std::string_view count, std::string_view element_list) {
  std::string line =
      R"("1234567";"0";"   5.0000";"   6.0000";"   7.0000";" 90.000";"100.000";" 90.000";"      206.81";")";
  line.append(count);
  line.append(R"(";"P -1";")");
  line.append(element_list);
  line.append(R"(";"unknown")");
  return line;
}

}  // namespace cifsum::testing
