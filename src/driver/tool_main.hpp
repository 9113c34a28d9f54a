// The whole tool behind main(): the command line, the standard streams, the
// signal watcher and the run. A test-only program runs it with a gate on
// the reads of the CIFs (tests/driver/stuck_read_cifsum.cpp).
#pragma once

#include "driver/cif_processor.hpp"

namespace cifsum {

int tool_main(int argc, char** argv, const ReadGate& read_gate = {});

}  // namespace cifsum
