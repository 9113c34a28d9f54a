#include "common/log.hpp"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace cifsum
