// Reads and summarises CIFs one at a time, numbered ones or the items of a
// collection, each into a CifOutcome that holds everything the CIF writes,
// console lines included: whoever writes them writes them whole, in turn.
// Every worker of a run has one of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>

#include "collect/cif_file_source.hpp"
#include "collect/collection_item.hpp"
#include "collect/open_folder.hpp"
#include "driver/cif_job.hpp"
#include "driver/cif_outcome.hpp"
#include "record/record_builder.hpp"

namespace cifsum {

// Told the number and the size of each CIF before it is read, in the thread
// that reads it, and may make it wait (CifReader::set_read_gate). The CIFs
// of a run over paths are numbered 1, 2, ... in the order of the run.
using ReadGate = std::function<void(long long number, std::size_t size)>;

class CifProcessor {
 public:
  // CIFs are looked for in `directory`.
  CifProcessor(const std::filesystem::path& directory, RecordOptions options);
  CifProcessor(const CifProcessor&) = delete;
  CifProcessor& operator=(const CifProcessor&) = delete;

  // Reads the CIF numbered `number`, which starts with the block name
  // `carried_block_name` (that of the CIF before).
  CifOutcome process(long long number, const NameText& carried_block_name);
  // Reads the file of a collection's item, the `index`-th of its run (from
  // 1); an item that is no file to read gives its reason. Only the log and
  // the typed records are kept: a run over paths has no console and no
  // summary file.
  CifOutcome process(const CollectionItem& item, long long index);
  // Either, as the job says.
  CifOutcome process(const CifJob& job, long long index, const NameText& carried_block_name) {
    return job.item ? process(*job.item, index) : process(job.number, carried_block_name);
  }

  void set_read_gate(ReadGate gate);

  // Memory for a CIF larger than `bytes` is given back once it is done.
  void keep_memory_up_to(std::size_t bytes) { kept_memory_ = bytes; }

 private:
  // The size and time of the file just read, for the table.
  void note_file_facts(CifOutcome& outcome) const;

  std::ostringstream console_;
  std::ostringstream summary_;
  std::ostringstream log_;
  CifFileSource source_;  // what the builder's reader reads files through
  OpenFolder folder_;     // of the last file of a run over paths
  RecordBuilder builder_;
  ReadGate read_gate_;
  long long number_ = 0;  // of the CIF being read, for the gate
  std::size_t kept_memory_ = static_cast<std::size_t>(-1);
  bool typed_ = false;  // the run writes a table: the typed records are kept
};

// The number text of `number`: right-justified in seven characters.
std::string number_text_of(long long number);

// The last number that fits the seven characters of a number text.
inline constexpr long long kLastNumber = 9999999;

}  // namespace cifsum
