/*
 * Gives tests a private scratch directory and runs programs through the shell with their standard
 * streams tied to files. run_program writes the input to a file, waits for one shell command to
 * finish, then reads both outputs back. Those files sit in a TempDir of their own, which is
 * removed when the call returns or throws.
 */
#include "support/temp_dir.hpp"

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace cifsum::testing {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("cifsum-test-" + std::to_string(random()));
    // False means the directory already exists, so another name is drawn; other errors throw at
    // once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restores owner access in case a test took it away, since entries cannot be removed from an
  // unwritable directory.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream content;
  // An empty file sets failbit on content here, but str() still returns an empty string.
  content << in.rdbuf();
  return content.str();
}

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so close them, add an escaped quote and
      // reopen: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

RunResult run_program(const std::filesystem::path& program, const std::filesystem::path& directory,
                      std::string_view input, std::string_view arguments) {
  static std::atomic<int> counter{0};
  const std::string tag = std::to_string(counter++);
  TempDir io;
  const auto in_file = io / ("in" + tag);
  const auto out_file = io / ("out" + tag);
  const auto err_file = io / ("err" + tag);
  write_file(in_file, input);
  // The redirections belong to the program alone: if cd fails, the output files are not created
  // and read_file throws. A relative program path is resolved after the cd.
  std::string command = "cd " + shell_quote(directory.string()) + " && " +
                        shell_quote(program.string()) + " " + std::string(arguments) + " < " +
                        shell_quote(in_file.string()) + " > " + shell_quote(out_file.string()) +
                        " 2> " + shell_quote(err_file.string());
  const int status = std::system(command.c_str());
  RunResult result;
  if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  return result;
}

}  // namespace cifsum::testing
