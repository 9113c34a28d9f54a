// cifsum: summary lines from a run of consecutively numbered CIF files.
#include <cstring>
#include <iostream>
#include <string_view>

#include "driver/batch_driver.hpp"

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
  const cifsum::BatchStreams streams{std::cin, std::cout, std::cerr};
  return cifsum::run_batch(streams, {});
}
