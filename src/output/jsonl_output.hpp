// JSON Lines: one JSON object per record and line, its keys the column
// names in order, numbers as JSON numbers, a missing value (or a number
// that is not finite) null, booleans true or false, strings escaped as
// RFC 8259 asks (a quote, a backslash, every control character as \u00XX).
// Lines end in LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/text_output.hpp"

namespace cifsum {

class JsonLinesOutput final : public TextOutput {
 public:
  explicit JsonLinesOutput(std::unique_ptr<OutputSink> sink) : TextOutput(std::move(sink)) {}
  void begin() override {}
  void write_record(const BlockRecord& record) override;

 private:
  std::string scratch_;  // a text converted to UTF-8
};

// `text` (UTF-8) as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace cifsum
