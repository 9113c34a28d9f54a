// The operator dialogue and the run's own lines, spelled exactly as printed.
#pragma once

#include <string_view>

namespace cifsum::driver_messages {

inline constexpr std::string_view kFirstCifPrompt =
    " Enter name of first CIF (extension .CIF assumed) :";
inline constexpr std::string_view kRangeMessage =
    "This should be only a 1000000 < number < 9999999";
inline constexpr std::string_view kCountPrompt = " Enter number of cif files) :";
inline constexpr std::string_view kOverwritePrompt =
    " Target .txt file already exists. Overwrite? Y/N [Y]:";
inline constexpr std::string_view kCifFile = " CIF file ";
inline constexpr std::string_view kDoesNotExist = " does not exist";
inline constexpr std::string_view kClosingStart = " >> KAV txt file ";
inline constexpr std::string_view kClosingEnd = " written.";
// After "cifsum: PATH: ", once for each path whose name is not UTF-8.
inline constexpr std::string_view kNotUtf8Path =
    "name is not valid UTF-8; the table has U+FFFD for each byte that is not";

}  // namespace cifsum::driver_messages
