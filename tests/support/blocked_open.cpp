/*
 * Makes a FIFO and passes its path, with the name of the file to hold, to a child through
 * environment variables that a preloaded library reads. The other forms build on the same data:
 * the shell prefix quotes the entries of environment(), and both ways of releasing open the FIFO
 * for writing and close it again.
 */
#include "support/blocked_open.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "support/temp_dir.hpp"

namespace cifsum::testing {

BlockedOpen::BlockedOpen(const std::filesystem::path& directory, std::string name)
    : gate_(directory / "open-gate.fifo"), name_(std::move(name)) {
  if (mkfifo(gate_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + gate_.string());
}

std::vector<std::string> BlockedOpen::environment() const {
  std::vector<std::string> entries = {"LD_PRELOAD=" CIFSUM_BLOCKING_OPEN_LIBRARY,
                                      "CIFSUM_TEST_BLOCKED_NAME=" + name_,
                                      "CIFSUM_TEST_GATE=" + gate_.string()};
  // AddressSanitizer wants its runtime first among the libraries loaded;
  // the preloaded one is not instrumented and calls nothing of it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0", while an
  // unset or empty variable gets no leading colon.
  entries.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                    (asan != nullptr && *asan != '\0' ? ":" : "") + "verify_asan_link_order=0");
  return entries;
}

std::string BlockedOpen::shell_prefix() const {
  std::string prefix = "env";
  for (const std::string& entry : environment()) prefix += " " + shell_quote(entry);
  return prefix + " ";
}

std::string BlockedOpen::release_command() const {
  return "dd if=/dev/null of=" + shell_quote(gate_.string()) + " oflag=nonblock 2>/dev/null";
}

void BlockedOpen::release() const {
  // With O_NONBLOCK this open fails at once when no reader holds the FIFO, where a plain one would
  // block the test.
  const int writer = open(gate_.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
}

}  // namespace cifsum::testing
