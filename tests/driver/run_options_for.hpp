// Run options for in-process runs of the driver.
#pragma once

#include <filesystem>

#include "driver/run_options.hpp"

namespace cifsum::testing {

// The dialogue's run, one thread, in `directory`.
inline RunOptions options_in(const std::filesystem::path& directory, int jobs = 1) {
  RunOptions options;
  options.directory = directory;
  options.jobs = jobs;
  return options;
}

}  // namespace cifsum::testing
