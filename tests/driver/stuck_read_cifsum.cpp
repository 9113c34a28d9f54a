// cifsum with a gate on the reads of its CIFs, for the tests of a stop
// while a read does not return (stuck_stop_test.cpp). When the run is about
// to read CIF NUMBER, the gate makes the file NUMBER.held in the working
// directory and waits: MILLISECONDS, after which it makes NUMBER.released
// and the read goes on, or for ever.
//
//   cifsum_stuck_read NUMBER MILLISECONDS|forever [OPTION]... [FIRST COUNT]
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "driver/tool_main.hpp"

namespace {

void make_file(const std::string& name) { std::ofstream(name).close(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: cifsum_stuck_read NUMBER MILLISECONDS|forever [OPTION]... [FIRST COUNT]\n";
    return 2;
  }
  const long long held = std::stoll(argv[1]);
  const bool forever = std::string(argv[2]) == "forever";
  const std::chrono::milliseconds hold(forever ? 0 : std::stoll(argv[2]));
  const cifsum::ReadGate gate = [=](long long number, std::size_t /*size*/) {
    if (number != held) return;
    const std::string name = std::to_string(number);
    make_file(name + ".held");
    while (forever) std::this_thread::sleep_for(std::chrono::hours(1));
    std::this_thread::sleep_for(hold);
    make_file(name + ".released");
  };
  // The tool's arguments follow ours; it takes the program's name first.
  argv[2] = argv[0];
  return cifsum::tool_main(argc - 2, argv + 2, gate);
}
