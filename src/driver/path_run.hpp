// A run over paths: the files and trees given as operands and in lists,
// read in their order, their records written as a table.
#pragma once

#include "driver/batch_driver.hpp"
#include "driver/cif_processor.hpp"
#include "driver/run_options.hpp"
#include "driver/stop_request.hpp"

#include <string>

namespace cifsum {

// False when -n forbids `file` to be replaced: a file that is there
// already ("-", standard output, is never replaced).
bool may_be_replaced(const RunOptions& options, const std::string& file);
// The same for the table's file: a database is updated, never replaced.
bool table_may_be_written(const RunOptions& options, const std::string& file);

// Whether the names `a` and `b` name one file: the same file where both
// are there, else the same path once made absolute and plain. Two outputs
// of a run in one file would each overwrite the other.
bool names_one_file(const std::string& a, const std::string& b);

// The whole run of `options.path_operands`; the exit status: 0 when every
// file was read, 1 when some file was not (or a file could not be written),
// 128 + N when signal N stopped it.
int run_paths(const BatchStreams& streams, const RunOptions& options, RunObserver* observer,
              StopRequest* stop, const ReadGate& read_gate);

}  // namespace cifsum
