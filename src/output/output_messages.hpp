// Messages of the record outputs, spelled exactly as printed after
// "cifsum: FILE: ".
#pragma once

#include <string_view>

namespace cifsum::output_messages {

// The file name FileError gives for "-".
inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kSqliteNeedsFile =
    "the sqlite format writes a database file: give its name, not -";
// Before and after a table's name.
inline constexpr std::string_view kOtherColumnsStart = "its table ";
inline constexpr std::string_view kOtherColumnsEnd =
    " has other columns than cifsum writes; name another file";

}  // namespace cifsum::output_messages
