#include "record/record_builder.hpp"

#include <string>

#include "common/fixed_format.hpp"
#include "record/record_messages.hpp"
#include "record/summary_record.hpp"

namespace cifsum {

RecordBuilder::RecordBuilder(Sinks sinks, std::ostream& summary, std::filesystem::path directory,
                             RecordOptions options, FileSource* source)
    : typed_records_(options.typed_records),
      typed_messages_(options.typed_messages),
      summary_lines_(options.summary_lines),
      sinks_(Sinks{sinks.console, sinks.error_log,
                   options.typed_records ? static_cast<MessageListener*>(this) : sinks.listener,
                   sinks.to_console && options.console_lines,
                   sinks.to_error_log && options.log_lines}),
      summary_(summary),
      directory_(directory),
      capture_(summary, options.aliases),
      reader_(sinks_, std::move(directory), &capture_, source, options.reader),
      names_(options.aliases) {}

// Nothing of one CIF reaches the next: bibliography, captures and their
// previous-block copies all start blank.
void RecordBuilder::start_cif_(std::string_view cif_name) {
  if (typed_records_) {
    typed_ = CifRecords{};
    // A CIF's messages are mostly a dozen or fewer: one allocation for them.
    if (typed_messages_) typed_.messages.reserve(16);
  }
  state_.bibliography = BibliographyFields{};
  capture_.start_cif();
  BlockValues& block = state_.block;
  block.space_group.blank();
  block.element_count = 0;
  block.element_list.blank();
  block.site_count = 0;
  // The lines that announce the CIF are no messages of it to keep: its
  // path says what they say.
  const Sinks announce{sinks_.console, sinks_.error_log, nullptr, sinks_.to_console,
                       sinks_.to_error_log};
  log_information(announce, {""});
  log_information(announce, {record_messages::kReadingDataFrom, cif_name});
}

void RecordBuilder::process_cif(std::string_view cif_name, std::string_view number_text) {
  start_cif_(cif_name);
  (void)reader_.open_(cif_name);  // the caller has made sure the file exists
  process_blocks_(number_text);
}

// The CIF is announced before it is read; a file that exists but cannot be
// read is announced all the same before the run ends on it.
bool RecordBuilder::open_cif(std::string_view cif_name) {
  try {
    return reader_.open_(cif_name);
  } catch (...) {  // a file that cannot be read, or too large for the memory
    start_cif_(cif_name);
    throw;
  }
}

bool RecordBuilder::open_cif(std::string_view cif_name, int directory,
                             const std::string& name_in_directory) {
  try {
    return reader_.open_(cif_name, directory, name_in_directory);
  } catch (...) {
    start_cif_(cif_name);
    throw;
  }
}

void RecordBuilder::process_opened_cif(std::string_view cif_name, std::string_view number_text,
                                       std::string_view pdf_name, std::optional<bool> pdf_known) {
  start_cif_(cif_name);
  // The name is the caller's, for this CIF only: forgotten however the
  // blocks' processing ends.
  struct ForgetPdf {
    RecordBuilder& builder;
    ~ForgetPdf() {
      builder.pdf_name_ = {};
      builder.pdf_known_.reset();
    }
  } forget{*this};
  pdf_name_ = pdf_name;
  pdf_known_ = pdf_known;
  process_blocks_(number_text);
}

void RecordBuilder::process_cif_text(std::string_view cif_name, std::string_view number_text,
                                     std::string_view content) {
  start_cif_(cif_name);
  reader_.open_text_(cif_name, content);
  process_blocks_(number_text);
}

void RecordBuilder::report_cut_line_() {
  log_message(sinks_,
              {record_messages::kLineCutBefore, format_integer(reader_.store().first_cut_line(), 5),
               record_messages::kLineCutAfter});
}

void RecordBuilder::process_blocks_(std::string_view number_text) {
  // Right after the CIF is announced, whichever way it was opened.
  if (reader_.store().first_cut_line() > 0) report_cut_line_();
  for (;;) {
    capture_.start_next_block();
    if (!reader_.next_block_()) return;
    capture_.end_block_scan();
    names_.choose_for_block(reader_);
    ++counters_.blocks;
    process_block_(number_text);
  }
}

void RecordBuilder::process_block_(std::string_view number_text) {
  log_information(sinks_, {record_messages::kUseDataInBlock, reader_.block_name().trimmed()});
  if (typed_records_) pending_ = BlockRecord{};

  request_bibliography_();
  build_reference_text_();
  if (!read_space_group_and_cell_()) return;
  read_volume_and_z_();
  read_formula_();
  read_site_labels_();
  read_pdf_flag_(number_text);
  state_.block.composed_from_labels = state_.block.element_list.is_blank();
  if (state_.block.composed_from_labels) compose_from_labels_();
  write_record_(number_text);
}

void RecordBuilder::write_record_(std::string_view number_text) {
  const BlockValues& block = state_.block;
  const std::string element_list = tidy_element_list(block.element_list.view());
  SummaryRecord record;
  record.number_text = number_text;
  record.pdf_flag = block.pdf_flag;
  record.cell = block.cell;
  record.volume = block.volume;
  record.element_count = block.element_count;
  record.space_group = block.space_group.view();
  record.element_list = element_list;
  record.reference_text = state_.bibliography.reference_text.view();
  if (summary_lines_) write_file_line(summary_, format_summary_record(record));
  ++counters_.records_written;
  if (typed_records_) add_typed_record_();
}

}  // namespace cifsum
