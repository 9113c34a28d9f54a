// The record builder: turns one CIF into its summary records, one per data
// block that has a space group and a complete cell.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "cif/cif_reader.hpp"
#include "common/directory_path.hpp"
#include "common/file_source.hpp"
#include "common/fixed_text.hpp"
#include "common/log.hpp"
#include "record/bibliography_capture.hpp"
#include "record/block_record.hpp"
#include "record/cif_records.hpp"
#include "record/record_options.hpp"
#include "record/record_state.hpp"
#include "record/requested_names.hpp"

namespace cifsum {

struct RecordCounters {
  long long blocks = 0;           // data blocks met
  long long records_written = 0;  // summary records written
  // Without aliases: blocks skipped for want of a space group that hold a
  // newer name of one, which aliases would read.
  long long blocks_with_newer_names = 0;

  RecordCounters& operator+=(const RecordCounters& more) {
    blocks += more.blocks;
    records_written += more.records_written;
    blocks_with_newer_names += more.blocks_with_newer_names;
    return *this;
  }
  // What was counted since `before`.
  [[nodiscard]] RecordCounters since(const RecordCounters& before) const {
    return {blocks - before.blocks, records_written - before.records_written,
            blocks_with_newer_names - before.blocks_with_newer_names};
  }
};

// The part of the reference text that a field gives, without its blanks:
// none for a field of less than two characters, which gives no text.
template <std::size_t N>
std::optional<std::string> reference_part(const FixedText<N>& field) {
  if (field.length() < 2) return std::nullopt;
  const std::string_view text = field.trimmed();
  return std::string(text.substr(text.find_first_not_of(' ')));
}

// A listener of its own messages, when it keeps typed records.
class RecordBuilder final : private MessageListener {
 public:
  // Records go to `summary`, messages to `sinks`; CIF and PDF names are
  // taken relative to `directory` (the working directory when empty). CIFs
  // are read through `source` when it is given (it must outlive the
  // builder), else as plain files.
  RecordBuilder(Sinks sinks, std::ostream& summary, std::filesystem::path directory = {},
                RecordOptions options = {}, FileSource* source = nullptr);

  // Every block of the CIF `cif_name` (e.g. "1234567.cif"), whose number
  // text is `number_text` (7 characters). Throws FileError when the file
  // exists but cannot be read.
  void process_cif(std::string_view cif_name, std::string_view number_text);
  // The same in two steps, so that the file is looked for only once: false
  // when there is no CIF of that name (nothing written); the CIF opened is
  // then processed by process_opened_cif.
  bool open_cif(std::string_view cif_name);
  // The same for the CIF that is `name_in_directory` in the open
  // `directory` (CifReader::open_).
  bool open_cif(std::string_view cif_name, int directory, const std::string& name_in_directory);
  // The PDF flag is that of `pdf_name` (relative to the directory), or when
  // it is empty of the number text followed by ".pdf"; `pdf_known`, when
  // set, says whether it is there without a look at it (a directory's
  // listing told).
  void process_opened_cif(std::string_view cif_name, std::string_view number_text,
                          std::string_view pdf_name = {}, std::optional<bool> pdf_known = {});
  // The same for a CIF whose content is given in memory.
  void process_cif_text(std::string_view cif_name, std::string_view number_text,
                        std::string_view content);

  // The block name a CIF starts with, kept from the CIF before (it shows in
  // reader errors before the CIF's first block); see CifReader.
  void carry_block_name(const NameText& name) { reader_.carry_block_name_(name); }
  [[nodiscard]] const NameText& block_name() const { return reader_.block_name(); }
  // The CIF just read had a data block: block_name() is then its last one.
  [[nodiscard]] bool found_block() const { return reader_.state().block_found_in_file; }
  // What the system said of the file the CIF was read from, as it was
  // opened: its size in bytes and the time of its last change (seconds
  // since 1970); -1 when not known.
  [[nodiscard]] std::int64_t file_size() const { return reader_.state().file_size; }
  [[nodiscard]] std::int64_t file_modified() const { return reader_.state().modified; }
  [[nodiscard]] bool carried_block_name_shown() const {
    return reader_.carried_block_name_reported();
  }

  // Told the size of each CIF before it is read (see CifReader::set_read_gate).
  void set_read_gate(std::function<void(std::size_t)> gate) {
    reader_.set_read_gate(std::move(gate));
  }

  // Once a CIF is done: memory for CIFs larger than `bytes` is given back.
  void release_memory_above(std::size_t bytes) { reader_.release_memory_above_(bytes); }

  [[nodiscard]] const RecordCounters& counters() const { return counters_; }
  [[nodiscard]] const RecordState& state() const { return state_; }

  // With RecordOptions::typed_records: the records and the messages of the
  // CIF processed last, taken out. Its path and number are the caller's to
  // set (CifRecords::set_source). Without, it is always empty.
  CifRecords take_typed_records() { return std::exchange(typed_, CifRecords{}); }

 private:
  void start_cif_(std::string_view cif_name);
  void process_blocks_(std::string_view number_text);
  // The CIF's first line longer than 2048 characters, with wide lines. Out
  // of the way of the steps that every CIF takes.
  [[gnu::cold]] void report_cut_line_();
  void process_block_(std::string_view number_text);

  // Reference text from the bibliographic items.
  void request_bibliography_();
  void build_reference_text_();
  // Space group and cell; false when the block is skipped.
  bool read_space_group_and_cell_();
  void read_volume_and_z_();
  void read_formula_();
  void read_site_labels_();
  void read_pdf_flag_(std::string_view number_text);
  void compose_from_labels_();
  void write_record_(std::string_view number_text);

  // Typed records (typed_records.cpp).
  void message_logged(MessageKind kind, LineParts parts) override;
  void note_reference_parts_();
  void add_typed_record_();

  bool typed_records_;
  bool typed_messages_;  // each message kept as data, not only counted
  bool summary_lines_;
  Sinks sinks_;  // with this builder as listener when it keeps typed records
  std::ostream& summary_;
  DirectoryPath directory_;
  std::optional<bool> pdf_known_;  // whether that PDF is there, when told
  std::string_view pdf_name_;      // the PDF of the CIF at hand, when not named by its number
  BibliographyCapture capture_;    // told of the lines reader_ reads
  CifReader reader_;
  RequestedNames names_;  // spelled as the block holds them, chosen once per block
  RecordState state_;
  RecordCounters counters_;
  CifRecords typed_;     // of the CIF being processed
  BlockRecord pending_;  // the block's record, as far as it is known
};

}  // namespace cifsum
