// A CIF reader over in-memory streams, loaded from inline CIF text.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cif/cif_reader.hpp"
#include "common/fixed_format.hpp"

namespace cifsum::testing {

inline constexpr std::string_view kCifName = "1234567.cif";

// Notes what the reader tells its line hook.
class RecordingHook final : public LineHook {
 public:
  void data_name_line_read(const LineStore& /*store*/, int number, int end_line) override {
    name_lines.push_back({number, end_line});
  }
  void text_field_line_delivered(std::string_view line) override { text_lines.emplace_back(line); }

  struct NameLine {
    int number;
    int end_line;
    bool operator==(const NameLine&) const = default;
  };
  std::vector<NameLine> name_lines;     // lines read that begin with "_"
  std::vector<std::string> text_lines;  // lines of text fields handed out by get_char_
};

class ReaderFixture : public ::testing::Test {
 protected:
  explicit ReaderFixture(ReaderOptions options = {})
      : reader{Sinks{console, error_log}, {}, &hook, nullptr, options} {}

  // Loads `text` as the CIF 1234567.cif, as the record builder's open_ would.
  void load(std::string_view text) { reader.open_text_(kCifName, text); }

  // Loads `text` and opens every line to read_line_, the way next_block_
  // does before its scan, so that the line store and the scanner can be
  // driven on their own.
  void load_for_scan(std::string_view text) {
    load(text);
    reader.begin_scan_(reader.store().line_count());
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
  }

  std::ostringstream console;
  std::ostringstream error_log;
  RecordingHook hook;
  CifReader reader;
};

// The same reader with wide lines.
class WideReaderFixture : public ReaderFixture {
 protected:
  WideReaderFixture() : ReaderFixture(ReaderOptions{.wide_lines = true}) {}
};

// "type:token" for each token scanned up to the end of the data; a text
// field shows its line number.
inline std::vector<std::string> scan_all(CifReader& reader) {
  std::vector<std::string> tokens;
  for (int guard = 0; guard < 1000; ++guard) {
    reader.scan_token_();
    const ReaderState& s = reader.state();
    if (s.token_type == TokenType::kFini) return tokens;
    std::string word(type_word(s.token_type));
    if (s.token_type == TokenType::kText) {
      tokens.push_back(word + "@" + std::to_string(s.current_line));
    } else {
      tokens.push_back(word + ":" +
                       std::string(s.token.data(), static_cast<std::size_t>(s.token_length)));
    }
  }
  ADD_FAILURE() << "the scanner did not reach the end";
  return tokens;
}

// `text` blank-padded to N characters, to compare with a FixedText view.
template <std::size_t N>
std::string padded(std::string_view text) {
  std::string out(text.substr(0, std::min(text.size(), N)));
  out.resize(N, ' ');
  return out;
}

}  // namespace cifsum::testing
