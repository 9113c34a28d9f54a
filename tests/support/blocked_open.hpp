// A child run of the built tool whose open of one file waits until the
// test lets it go (blocking_open.cpp, loaded with LD_PRELOAD): however fast
// the reader, a signal or a kill lands while the run waits at a known CIF.
// The file itself is an ordinary one, and is read once the wait is over.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cifsum::testing {

class BlockedOpen {
 public:
  // The open of any file named `name` waits on a FIFO made in `directory`.
  BlockedOpen(const std::filesystem::path& directory, std::string name);

  // NAME=value entries for the child (ChildSetup::environment).
  [[nodiscard]] std::vector<std::string> environment() const;
  // The same as a prefix of a shell command: "env NAME=value ... ".
  [[nodiscard]] std::string shell_prefix() const;
  // A shell command that lets a waiting open go, and does nothing when
  // none waits.
  [[nodiscard]] std::string release_command() const;
  // Lets a waiting open go; does nothing when none waits.
  void release() const;

 private:
  std::filesystem::path gate_;
  std::string name_;
};

}  // namespace cifsum::testing
