// CSV as RFC 4180 has it: a header row of the column names, one row per
// record, fields separated by commas and quoted where they must be (a
// comma, a quote, a carriage return or line feed, or a blank or tab at
// either end, which some readers would trim), a quote inside doubled.
// Lines end in CRLF, as the RFC says and Python's csv module writes;
// every reader that takes LF takes CRLF too. A missing value is an empty
// field; a boolean is true or false.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/text_output.hpp"

namespace cifsum {

class CsvOutput final : public TextOutput {
 public:
  explicit CsvOutput(std::unique_ptr<OutputSink> sink) : TextOutput(std::move(sink)) {}
  void begin() override;
  void write_record(const BlockRecord& record) override;

 private:
  std::string scratch_;  // a text converted to UTF-8
};

// `text` as one field: as it is, or quoted.
void append_csv_field(std::string& out, std::string_view text);

}  // namespace cifsum
