// Writes to file descriptors as every output of the tool makes them: whole,
// through interruptions, and cut back where a failed write left part of
// itself.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace cifsum {

// The mode of a file the tool makes, less the umask, as any editor makes one.
inline constexpr mode_t kNewFileMode = 0666;

// Writes all of `bytes`, again after an interruption: 0, or the errno of
// the write that failed (EIO for one that wrote nothing).
int write_all(int descriptor, std::string_view bytes) noexcept;

// Only a regular file can be emptied or cut back; a device such as
// /dev/null is written as it is.
bool is_regular(int descriptor) noexcept;

// The file cut back to `size` bytes, and its write position with it.
void cut_back_to(int descriptor, long long size) noexcept;

}  // namespace cifsum
