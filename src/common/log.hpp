// The console and the error log, injected as streams so that every part of
// the tool can be run against memory in tests. Console lines end in a line
// feed; lines of the files the tool writes end in carriage return + line feed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>

namespace cifsum {

// A line given in parts is written as their concatenation, without a string
// made of them: most lines are a fixed text and a name or a number.
using LineParts = std::initializer_list<std::string_view>;

// The lines every CIF and block gets (which CIF, which block, the formula
// read) apart from those that say something is missing or wrong.
enum class MessageKind : std::uint8_t { kInformation, kProblem };

// Told of every line of the error log as log_message writes it, so that the
// messages of a CIF can be kept as data without reading the log again.
class MessageListener {
 public:
  virtual ~MessageListener() = default;
  virtual void message_logged(MessageKind kind, LineParts parts) = 0;

 protected:
  MessageListener() = default;
  MessageListener(const MessageListener&) = default;
  MessageListener& operator=(const MessageListener&) = default;
};

struct Sinks {
  std::ostream& console;
  std::ostream& error_log;
  MessageListener* listener = nullptr;  // none: the lines are only written
  // Which of the two the lines are written to: a run over paths has no
  // console, and an error log only when asked for one. The listener is
  // told of every line either way.
  bool to_console = true;
  bool to_error_log = true;
};

void write_console_line(std::ostream& console, std::string_view text);
void write_console_line(std::ostream& console, LineParts parts);
void write_file_line(std::ostream& file, std::string_view text);

// The first `length` characters of `text` (trailing blanks included) as one
// line on the console, then as one line in the error log.
void log_message(const Sinks& sinks, std::string_view text, int length);
void log_message(const Sinks& sinks, std::string_view text);
void log_message(const Sinks& sinks, LineParts parts);
// The same for an informational line (MessageKind::kInformation); the
// others are problems.
void log_information(const Sinks& sinks, LineParts parts);

}  // namespace cifsum
