// One interface for every output format: the numbered run and the run over
// paths hand each CIF's typed records to whichever format was asked for.
// A format holds a CIF's records until the CIF ends, so that its output
// grows by whole CIFs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "record/block_record.hpp"
#include "record/cif_records.hpp"

namespace cifsum {

// The status of a CIF that was read; any other is the reason it was not.
inline constexpr std::string_view kStatusRead = "read";

// What the run knows of a CIF's file, told with the end of the CIF.
struct CifFileFacts {
  std::string_view path;                 // as given, the bytes of the name
  std::optional<std::int64_t> size;      // bytes, when known
  std::optional<std::int64_t> modified;  // seconds since 1970-01-01 00:00 UTC, when known
  std::string_view status = kStatusRead;
};

class RecordOutput {
 public:
  virtual ~RecordOutput() = default;
  RecordOutput(const RecordOutput&) = delete;
  RecordOutput& operator=(const RecordOutput&) = delete;

  // Before the first CIF: the header row, or the database's tables.
  virtual void begin() = 0;
  // One record of the CIF now being written.
  virtual void write_record(const BlockRecord& record) = 0;
  // The CIF is done: the records given since the last end_cif go out whole,
  // with the CIF's file facts and messages where the format keeps them.
  // FileError on a failed write, which leaves no part of the CIF behind.
  virtual void end_cif(const CifFileFacts& file, std::span<const CifMessage> messages) = 0;
  // After the last CIF: everything written through and the file closed.
  virtual void finish() = 0;

 protected:
  RecordOutput() = default;
};

// The records, facts and messages of one CIF, in the order the interface
// takes them.
inline void write_cif(RecordOutput& output, const CifRecords& cif, const CifFileFacts& file) {
  for (const BlockRecord& record : cif.records) output.write_record(record);
  output.end_cif(file, cif.messages);
}

}  // namespace cifsum
