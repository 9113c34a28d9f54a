// Test helpers: a scratch directory removed at the end of the test, small
// file helpers, and a way to run the built tool in a directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cifsum::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& file, std::string_view content);
std::string read_file(const std::filesystem::path& file);

struct RunResult {
  int exit_status = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` (already shell-quoted) in `directory`,
// feeding `input` to its standard input.
RunResult run_program(const std::filesystem::path& program, const std::filesystem::path& directory,
                      std::string_view input, std::string_view arguments = "");

// Quotes `text` for the POSIX shell.
std::string shell_quote(std::string_view text);

}  // namespace cifsum::testing
