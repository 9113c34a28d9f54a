// Why a file is not read, spelled as the run reports it after the file's
// name: "cifsum: 1234567.cif: not a regular file".
#pragma once

#include <string_view>

namespace cifsum::read_reasons {

inline constexpr std::string_view kNotRegularFile = "not a regular file";
// Followed by the limit, as larger_than_reason writes it: "larger than 1 GiB".
inline constexpr std::string_view kLargerThan = "larger than ";

}  // namespace cifsum::read_reasons
