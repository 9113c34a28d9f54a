// The built tool as a child process that a test can watch, signal and
// limit: its standard error read through a pipe, its standard output sent
// where the test says (a file, /dev/full, or closed).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cifsum::testing {

struct ChildSetup {
  std::filesystem::path directory;     // the working directory
  std::vector<std::string> arguments;  // after the program name
  std::string input;                   // standard input
  std::string output = "/dev/null";    // standard output: this file, or "" for a closed one
  long long file_size_limit = -1;      // RLIMIT_FSIZE in bytes, -1 for none
};

struct ChildEnd {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, 0 when it exited
  std::string err;       // its standard error
};

class Child {
 public:
  // `environment`: NAME=value entries added to the test's own environment
  // (see environment_with).
  Child(const std::filesystem::path& program, const ChildSetup& setup,
        const std::vector<std::string>& environment = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void send(int signal) const;
  // Waits for the child to end and reads what is left of its standard error.
  ChildEnd wait();

 private:
  pid_t pid_ = -1;
  int err_ = -1;  // read end of its standard error
  bool waited_ = false;
  std::filesystem::path input_file_;
};

// The test's own environment with `entries` (NAME=value) added, each
// replacing an entry of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& entries);

// Runs the child to its end.
ChildEnd run_child(const std::filesystem::path& program, const ChildSetup& setup);

}  // namespace cifsum::testing
