// A file that exists but cannot be opened, read or written. The run stops
// on it, with a message that names the file and the system's reason.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace cifsum {

// The system's text for an error number, as strerror gives it, but safe to
// call from several threads at once.
inline std::string system_reason(int error_number) {
  return error_number != 0 ? std::generic_category().message(error_number) : "input/output error";
}

class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::string reason)
      : std::runtime_error(file + ": " + reason),
        file_(std::move(file)),
        reason_(std::move(reason)) {}
  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

}  // namespace cifsum
