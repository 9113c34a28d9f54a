// cifsum: summary lines from a run of consecutively numbered CIF files.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>

#include "driver/batch_driver.hpp"
#include "driver/progress_display.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: cifsum\n"
    "\n"
    "Asks for the seven-digit number of the first CIF (NNNNNNN.cif) and how many\n"
    "consecutively numbered CIFs to read, then writes one summary line per usable\n"
    "data block to NNNNNNN.txt and its messages to NNNNNNN.err, in the working\n"
    "directory. It takes no arguments; answer its questions on standard input.\n"
    "\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "-h" || argument == "--help")) {
      std::cout << kUsage;
      return cifsum::kExitOk;
    }
    if (argc == 2 && argument == "--version") {
      std::cout << "cifsum " CIFSUM_VERSION "\n";
      return cifsum::kExitOk;
    }
    std::cerr << "cifsum: takes no arguments (it asks for the first number and the count)\n"
                 "usage: cifsum    (cifsum --help for more)\n";
    return cifsum::kExitUsage;
  }
  std::ios::sync_with_stdio(false);
  const bool console_is_terminal = isatty(STDOUT_FILENO) != 0;
  if (isatty(STDERR_FILENO) == 0) {
    const cifsum::BatchStreams streams{std::cin, std::cout, std::cerr, console_is_terminal};
    return cifsum::run_batch(streams, {});
  }

  // Standard error is a terminal: a progress line there. The tool's own
  // error lines, and the console when it is on a terminal too, go through
  // buffers that keep them clear of that line (progress_display.hpp).
  cifsum::ProgressDisplay display(std::cerr);
  cifsum::TerminalTextBuffer diagnostics_buffer(*std::cerr.rdbuf(), display);
  std::ostream diagnostics(&diagnostics_buffer);
  diagnostics.setf(std::ios::unitbuf);
  std::optional<cifsum::TerminalTextBuffer> console_buffer;
  if (console_is_terminal) console_buffer.emplace(*std::cout.rdbuf(), display);
  std::ostream console(console_buffer ? &*console_buffer : std::cout.rdbuf());
  const cifsum::BatchStreams streams{std::cin, console, diagnostics, console_is_terminal};
  const int status = cifsum::run_batch(streams, {}, &display);
  console.flush();
  // A run that ended on an error leaves no progress line behind.
  display.clear();
  return status;
}
