#include "common/log.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cifsum {
namespace {

TEST(LogMessage, ConsoleFirstThenErrorLogWithFileLineEnds) {
  std::ostringstream console;
  std::ostringstream error_log;
  const Sinks sinks{console, error_log};
  log_message(sinks, " CIF file 1234567 does not exist  ", 34);
  log_message(sinks, "abcdef", 3);
  log_message(sinks, "", 0);
  EXPECT_EQ(console.str(), " CIF file 1234567 does not exist  \nabc\n\n");
  EXPECT_EQ(error_log.str(), " CIF file 1234567 does not exist  \r\nabc\r\n\r\n");
}

TEST(LogMessage, LengthBeyondTextIsClipped) {
  std::ostringstream console;
  std::ostringstream error_log;
  log_message(Sinks{console, error_log}, "ab", 10);
  EXPECT_EQ(console.str(), "ab\n");
}

// Lines short enough to be written with their end in one piece, those just
// too long for it, and summary-record lengths: each ends exactly once.
TEST(LogMessage, LinesOfEveryLengthEndOnce) {
  for (const std::size_t length : {0, 1, 253, 254, 255, 256, 257, 2600}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    std::ostringstream console;
    std::ostringstream file;
    write_console_line(console, text);
    write_file_line(file, text);
    EXPECT_EQ(console.str(), text + "\n");
    EXPECT_EQ(file.str(), text + "\r\n");
  }
}

// A line in parts is their concatenation, short or long, with empty parts
// anywhere.
TEST(LogMessage, LineInPartsIsTheirConcatenation) {
  for (const std::size_t length : {0, 1, 253, 254, 255, 256, 257, 2600}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    const std::string_view all(text);
    const std::string_view head = all.substr(0, length / 2);
    const std::string_view tail = all.substr(length / 2);
    std::ostringstream console;
    std::ostringstream error_log;
    write_console_line(console, {head, "", tail});
    log_message(Sinks{console, error_log}, {"", head, tail, ""});
    EXPECT_EQ(console.str(), text + "\n" + text + "\n");
    EXPECT_EQ(error_log.str(), text + "\r\n");
  }
}

// Every line of the error log reaches the listener as it was written, with
// its kind; the console-only lines do not.
class KeptLines final : public MessageListener {
 public:
  void message_logged(MessageKind kind, LineParts parts) override {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    lines.emplace_back(kind, std::move(text));
  }
  std::vector<std::pair<MessageKind, std::string>> lines;
};

TEST(LogMessage, ListenerIsToldOfEveryErrorLogLineWithItsKind) {
  std::ostringstream console;
  std::ostringstream error_log;
  KeptLines kept;
  const Sinks sinks{console, error_log, &kept};
  log_information(sinks, {" Use the data in block ", "x"});
  log_message(sinks, "abcdef", 3);
  write_console_line(console, "console only");
  log_message(sinks, {"", " not found"});
  log_message(sinks, "");
  const std::vector<std::pair<MessageKind, std::string>> expected = {
      {MessageKind::kInformation, " Use the data in block x"},
      {MessageKind::kProblem, "abc"},
      {MessageKind::kProblem, " not found"},
      {MessageKind::kProblem, ""},
  };
  EXPECT_EQ(kept.lines, expected);
  EXPECT_EQ(error_log.str(), " Use the data in block x\r\nabc\r\n not found\r\n\r\n");
}

}  // namespace
}  // namespace cifsum
