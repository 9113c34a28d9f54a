// How the record builder reads a block, as the command line sets it. The
// defaults are the tool's plain behaviour.
#pragma once

#include "cif/reader_options.hpp"

namespace cifsum {

struct RecordOptions {
  // A data name that a block does not hold is looked for under its newer
  // names (data_names.hpp), and the captures take the newer names too.
  // Off, the output is exactly that of the old names alone.
  bool aliases = false;
  // Each record is also kept as typed values, and the CIF's messages as
  // data (RecordBuilder::take_typed_records). The console, the summary file
  // and the error log are the same either way.
  bool typed_records = false;
  // With typed_records: every message is kept as data too (a database
  // keeps them); without, only whether some message is a problem.
  bool typed_messages = true;
  // What the builder writes besides: a run over paths has no console and
  // no summary file, and an error log only when it is asked for one.
  bool console_lines = true;
  bool log_lines = true;
  bool summary_lines = true;
  // How the builder's reader reads (wide lines).
  ReaderOptions reader;
};

}  // namespace cifsum
