// Why an item of a collection is not read, spelled as the run reports it
// after the path: "cifsum: a/b.cif.gz: damaged or truncated gzip stream".
// The reasons every file may get (not a regular file, too large) are in
// common/read_reasons.hpp; those of the system come from system_reason.
#pragma once

#include <string_view>

namespace cifsum::collect_reasons {

// A compressed file: what is wrong with its stream. libdeflate does not
// tell a stream cut short from one damaged inside.
inline constexpr std::string_view kNotGzip = "not a gzip stream";
inline constexpr std::string_view kBadGzip = "damaged or truncated gzip stream";

// A list of paths: an entry that cannot name a file.
inline constexpr std::string_view kNameTooLong = "name longer than 4096 bytes";
inline constexpr std::string_view kNameHoldsNul = "name holds a NUL byte";

}  // namespace cifsum::collect_reasons
